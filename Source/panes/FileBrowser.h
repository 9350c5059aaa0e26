#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A field with a browse button for one uncompressed audio file (WAV or AIFF).
// Whoever holds it reads the chosen file from the chooser.
class FileBrowser : public juce::Component
{
public:
    FileBrowser();
    ~FileBrowser() override;

    juce::FilenameComponent& getChooser() noexcept { return *chooser; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    // The framework's field, whose browse button asks through the dialog
    // service as every file chooser of the application does.
    class Field;

    juce::String wildcard;
    std::unique_ptr<juce::FilenameComponent> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileBrowser)
};
