#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

// The round "i" beside an option: a click shows its text in a bubble pointing
// at the button, gone after 8 s or at the next mouse click.
class InfoButton : public juce::Button
{
public:
    explicit InfoButton (const juce::String& infoText);
    ~InfoButton() override;

    void clicked() override;
    void paintButton (juce::Graphics&, bool mouseOver, bool buttonDown) override;

    const juce::String& getInfoText() const noexcept { return infoText; }

    static constexpr int bubbleLifetimeMs = 8000;
    static constexpr int bubbleFadeOutMs = 150;

private:
    juce::String infoText;
    // Bubbles still showing; a bubble deletes itself when it goes, so only
    // those outliving the button are deleted here.
    juce::Array<juce::Component::SafePointer<juce::Component>> bubbles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoButton)
};
