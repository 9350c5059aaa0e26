#pragma once

#include "mix/ArrangementManagerListener.h"
#include "panes/ListView.h"
#include "shell/AppViewChangeListener.h"
#include "shell/AppViewUpdater.h"

// The playlist table (list type 0): the arrangement's songs in order; its row
// count is 0 exactly when the playlist is empty. It follows the main view state.
class PlaylistView : public ListView, public ArrangementManagerListener, public AppViewChangeListener, public AppViewUpdater
{
public:
    PlaylistView();
    ~PlaylistView() override;

    void songsAdded (int, const juce::Array<int>&) override;
    void songsRemoved (const juce::Array<int>&) override;
    void arrangementReloaded() override;

private:
    void refreshFromArrangement();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaylistView)
};
