#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A text field that shows each typed character as a black circle.
class PasswordTextEditor : public juce::TextEditor
{
public:
    explicit PasswordTextEditor (const juce::String& componentName)
        : juce::TextEditor (componentName, (juce::juce_wchar) 0x25cf)
    {
    }
};
