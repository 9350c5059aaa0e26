#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "panes/PlaylistView.h"

// The playlist table under a strip with the record button. The button's action
// belongs to the main component, which gets it through getRecordButton.
class PlaylistViewHolder : public juce::Component, private juce::Button::Listener
{
public:
    PlaylistViewHolder();
    ~PlaylistViewHolder() override;

    PlaylistView* getPlaylistView() noexcept { return &playlistView; }
    juce::ImageButton* getRecordButton() noexcept { return &recordButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override {}

    PlaylistView playlistView;
    juce::ImageButton recordButton { "new button" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaylistViewHolder)
};
