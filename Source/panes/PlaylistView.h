#pragma once

#include "panes/ListView.h"
#include "shell/AppViewChangeListener.h"
#include "shell/AppViewUpdater.h"

// The playlist table (list type 0): the arrangement's songs in order. It
// follows the main view state; it will copy the arrangement's clips (as an
// ArrangementManagerListener without immediate delivery) once the arrangement exists.
class PlaylistView : public ListView, public AppViewChangeListener, public AppViewUpdater
{
public:
    PlaylistView();
    ~PlaylistView() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaylistView)
};
