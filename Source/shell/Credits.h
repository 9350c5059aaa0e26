#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The about box's credits list: twelve centred lines on white, scrolled by the
// about box.
class Credits : public juce::Component
{
public:
    Credits();
    ~Credits() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    const juce::OwnedArray<juce::Label>& getLabels() const noexcept { return labels; }

private:
    juce::OwnedArray<juce::Label> labels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Credits)
};
