#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The padlock that links fade-in and fade-out curves: closed when linked. It
// only shows and toggles its state; the owner decides what the link does.
class CrossfadeLinkButton : public juce::Button
{
public:
    CrossfadeLinkButton();
    ~CrossfadeLinkButton() override = default;

    void resized() override {}
    void paintButton (juce::Graphics&, bool mouseOver, bool buttonDown) override;

private:
    juce::Image unlinked, unlinkedDown, linked, linkedDown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossfadeLinkButton)
};
