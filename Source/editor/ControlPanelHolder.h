#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/MixControls.h"
#include "mix/ArrangementManagerListener.h"
#include "shell/AppViewChangeListener.h"
#include "shell/AppViewUpdater.h"
#include "shell/MainPanes.h"

class Timebase;

// The bottom strip of the main window: the transition editor and the
// "Preview Selected Mix" toggle, which is enabled only while the arrangement
// has a transition (two songs or more) and shows the play head's previewing flag.
// The button's action belongs to the main component (getPreviewButton).
class ControlPanelHolder : public juce::Component,
                           public AppViewChangeListener,
                           public juce::ChangeListener,
                           public ArrangementManagerListener,
                           public AppViewUpdater,
                           public MainPanes::ControlPanelPane,
                           private juce::Button::Listener
{
public:
    ControlPanelHolder();
    ~ControlPanelHolder() override;

    MixControls* getMixControls() noexcept { return &mixControls; }
    juce::ImageButton* getPreviewButton() noexcept override { return &previewButton; }
    void showScratchFxOptions (int transitionIndex) override { mixControls.showScratchFxOptions (transitionIndex); }
    MixControlMessageBroadcaster* getTransitionEditorMessages() noexcept override { return &mixControls; }

    // Enables the preview button exactly when the arrangement has more than one song.
    void updatePreviewButton();
    void updatePreviewButton (int numSongs);

    void paint (juce::Graphics&) override;
    void resized() override;

    // A play head change: the button shows the previewing flag.
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void viewModeChanged (int) override {}
    void masterTrackVisibilityChanged (int) override {}
    // The arrangement's songs changed: the button follows.
    void songsAdded (int, const juce::Array<int>&) override;
    void songsRemoved (const juce::Array<int>&) override;
    void arrangementReloaded() override;

private:
    void buttonClicked (juce::Button*) override {}

    juce::ImageButton previewButton { "preview button" };
    MixControls mixControls;
    Timebase* timebase = nullptr; // registered with; outlives this (shutdown order)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlPanelHolder)
};
