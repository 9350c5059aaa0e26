#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The dialog "ReAnalyzer Options": offers to update the tempo, the key or both
// of every library song after the analysis was improved.
class ReAnalyzeOptions : public juce::Component, public juce::Button::Listener
{
public:
    ReAnalyzeOptions();
    ~ReAnalyzeOptions() override;

    // Shows the dialog modally; true when the user chose "Update Library".
    bool runModal();

    bool getUpdateBpm() const { return updateBpm; }
    bool getUpdateKey() const { return updateKey; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    bool updateBpm = true;
    bool updateKey = true;
    std::unique_ptr<juce::TextButton> cancelButton, updateButton;
    std::unique_ptr<juce::Label> label;
    std::unique_ptr<juce::ToggleButton> bpmToggle, keyToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReAnalyzeOptions)
};
