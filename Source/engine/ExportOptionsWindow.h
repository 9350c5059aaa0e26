#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The "Record Mix Options" dialog: the file type of a recording.
class ExportOptionsWindow : public juce::Component,
                            public juce::ComboBox::Listener,
                            public juce::Button::Listener
{
public:
    ExportOptionsWindow();
    ~ExportOptionsWindow() override;

    // Runs the dialog; true when it was closed with OK.
    bool showModal();
    // ".mp3" or ".wav".
    juce::String getFileExtension() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override {}
    void buttonClicked (juce::Button*) override;

private:
    std::unique_ptr<juce::ComboBox> fileType;
    std::unique_ptr<juce::TextButton> okButton;
    std::unique_ptr<juce::Label> label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportOptionsWindow)
};
