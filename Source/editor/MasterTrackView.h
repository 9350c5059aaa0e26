#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ArrangementView;
class AutomationController;

// The strip under the zoom ruler that shows and edits the master track's
// envelopes (tempo and volume) on the clips' time axis, through its own
// automation controller, with a track menu to show and hide them.
class MasterTrackView : public juce::Component
{
public:
    explicit MasterTrackView (ArrangementView* view);
    ~MasterTrackView() override;

    AutomationController* getAutomationController() const noexcept { return controller.get(); }

    // With "Show All" (9) and "Hide All" (10).
    enum MenuItem
    {
        tempoItem = -1,
        volumeItem = 1
    };

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    void resized() override {}

private:
    void showTrackMenu (const juce::MouseEvent&);

    ArrangementView* const view;
    std::unique_ptr<AutomationController> controller;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterTrackView)
};
