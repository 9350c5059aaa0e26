#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PlaylistView;

// The upper part of the timeline, where songs dragged from the tables are
// dropped; the playlist table performs those drops.
class ArrangementViewTopContainer : public juce::Component
{
public:
    ArrangementViewTopContainer();
    ~ArrangementViewTopContainer() override;

    void setPlaylistView (PlaylistView* view) { playlistView = view; }
    PlaylistView* getPlaylistView() const noexcept { return playlistView; }

private:
    PlaylistView* playlistView = nullptr; // owned by the top container; outlives the timeline

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangementViewTopContainer)
};
