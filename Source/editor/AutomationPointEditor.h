#pragma once

#include "timebase/AutomationPath.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AutomationMessageBroadcaster;

// A small pop-up field for the value of the selected control point in display
// units (dB, Hz, BPM). Return or a loss of focus posts the value typed as an
// automation edit; Escape leaves the point as it was.
class AutomationPointEditor : public juce::Component, public juce::TextEditor::Listener
{
public:
    AutomationPointEditor (int songIndex, AutomationPath::Ptr path, AutomationMessageBroadcaster* broadcaster);
    ~AutomationPointEditor() override;

    // Re-reads the first selected point of the path.
    void refresh();
    // Width of the caption plus the value text.
    int getContentWidth() const;

    juce::TextEditor& getEditor() noexcept { return editor; }
    const juce::Label& getCaption() const noexcept { return caption; }
    const juce::String& getShownText() const noexcept { return shownText; }
    int getDecimals() const noexcept { return decimals; }

    void paint (juce::Graphics&) override;
    void resized() override {}
    void visibilityChanged() override;
    void focusLost (FocusChangeType) override;
    void focusOfChildComponentChanged (FocusChangeType) override;

    void textEditorTextChanged (juce::TextEditor&) override {}
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override {}

    // The typed text as a number; false for text that is none ("", "-", ".").
    static bool parseNumber (const juce::String& text, double& value);
    // Decimal places shown for a display unit.
    static int decimalsFor (int unit);

private:
    void commit();

    int songIndex;
    AutomationPath::Ptr path;
    AutomationMessageBroadcaster* broadcaster;
    double beat = 0.0, value = 0.0;
    juce::String shownText;
    int decimals = 2;
    juce::TextEditor measure { "hidden" };
    juce::TextEditor editor { "editor" };
    juce::Label caption { "type", "Volume:" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationPointEditor)
};
