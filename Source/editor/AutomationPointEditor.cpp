/*
 * Shows the first selected point of an envelope as editable text and posts the typed value when
 * editing ends. refresh() takes a snapshot of the point's beat, text and decimals, and commit()
 * compares the input with it, so a newly selected point needs a refresh() first. Return and a loss
 * of focus lead to commit(), which hides the component; Escape hides it without posting.
 */
#include "editor/AutomationPointEditor.h"

#include "mix/AutomationMessageBroadcaster.h"

#include <cmath>
#include <cstdlib>

namespace
{
constexpr juce::uint32 backgroundArgb = 0xBFFFFFFF;
constexpr int maxCharacters = 10;
constexpr auto allowedCharacters = "1234567890.-+\n";
} // namespace

AutomationPointEditor::AutomationPointEditor (int song, AutomationPath::Ptr p, AutomationMessageBroadcaster* b)
    : songIndex (song), path (std::move (p)), broadcaster (b)
{
    setName ("AutomationPointEditor");
    addAndMakeVisible (editor);
    editor.setMultiLine (false);
    editor.setReturnKeyStartsNewLine (false);
    editor.setReadOnly (false);
    editor.setScrollbarsShown (false);
    editor.setCaretVisible (true);
    editor.setPopupMenuEnabled (true);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00FFFFFF));
    editor.setText ("0.0");

    addAndMakeVisible (caption);
    caption.setFont (juce::Font (12.0f, juce::Font::plain));
    caption.setJustificationType (juce::Justification::centredRight);
    caption.setEditable (false, false, false);
    caption.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    caption.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));

    editor.addListener (this);
    // Stays hidden: refresh() and getContentWidth() use it to measure the caption's text.
    addChildComponent (measure);
    setSize (100, 20);
    editor.setFont (juce::Font (11.5f, juce::Font::plain));
    editor.setInputRestrictions (maxCharacters, allowedCharacters);
    refresh();
}

AutomationPointEditor::~AutomationPointEditor()
{
    editor.removeListener (this);
}

int AutomationPointEditor::decimalsFor (int unit)
{
    switch (unit)
    {
        case AutomationPath::decibels: return 1;
        case AutomationPath::hertz: return 0;
        default: return 2;
    }
}

bool AutomationPointEditor::parseNumber (const juce::String& text, double& result)
{
    const auto trimmed = text.trim().toStdString();
    // Without a digit the text is rejected here, which also stops "inf" and "nan", words that
    // strtod would accept. On failure the result is left untouched.
    if (trimmed.empty() || trimmed.find_first_of ("0123456789") == std::string::npos)
        return false;
    char* end = nullptr;
    // The whole text has to be used up: "1-2" stops at the "-" and is rejected.
    const double v = std::strtod (trimmed.c_str(), &end);
    if (end == trimmed.c_str() || *end != '\0' || ! std::isfinite (v))
        return false;
    result = v;
    return true;
}

void AutomationPointEditor::refresh()
{
    if (path == nullptr)
        return;
    const auto point = path->getFirstSelectedPoint();
    beat = point.beat;
    value = point.value;
    int unit = AutomationPath::noUnit;
    const double display = path->toDisplayValue (value, unit);
    decimals = decimalsFor (unit);
    shownText = juce::String (display, decimals);
    editor.setText (shownText, false);
    editor.setSelectAllWhenFocused (true);

    measure.setFont (caption.getFont());
    measure.setText (AutomationPath::getShortTypeName (path->getControlType()) + ":", false);
    caption.setText (measure.getText(), juce::dontSendNotification);

    // Both texts must be set by now, as the width comes from them. With a caption 40 wide and a
    // value 25 wide, the component gets 75 and the editor the remaining 35.
    setSize (getContentWidth(), getHeight());
    const int captionWidth = measure.getTextWidth();
    caption.setBounds (0, 0, captionWidth, getHeight());
    editor.setBounds (captionWidth, 0, getWidth() - captionWidth, getHeight());
}

int AutomationPointEditor::getContentWidth() const
{
    return measure.getTextWidth() + editor.getTextWidth() + 10;
}

void AutomationPointEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundArgb));
}

void AutomationPointEditor::visibilityChanged()
{
    // Holding the focus from the start is what lets a later click elsewhere commit the value.
    if (isVisible())
        editor.grabKeyboardFocus();
}

void AutomationPointEditor::focusLost (FocusChangeType)
{
    // The check includes children, so focus moving between this component and its editor does not
    // end the edit.
    if (! hasKeyboardFocus (true))
        commit();
}

void AutomationPointEditor::focusOfChildComponentChanged (FocusChangeType)
{
    if (! hasKeyboardFocus (true))
        commit();
}

void AutomationPointEditor::textEditorReturnKeyPressed (juce::TextEditor&)
{
    commit();
}

void AutomationPointEditor::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    setVisible (false);
}

void AutomationPointEditor::commit()
{
    // Hiding takes the focus away and can lead back here; this check stops a second post, and any
    // post after Escape.
    if (! isVisible())
        return;
    double typed = 0.0;
    // Text that reads as no number leaves the point as it is (it is not taken as 0).
    if (isEnabled() && path != nullptr && parseNumber (editor.getText(), typed))
    {
        // Compares at the shown precision: with "-6.0" shown at one decimal, typing "-6" or
        // "-6.04" posts nothing, while "-6.14" posts the unrounded -6.14.
        const auto text = juce::String (typed, decimals);
        if (text != shownText && broadcaster != nullptr)
            broadcaster->postPointChanged (songIndex, path->getControlType(), beat,
                                           path->fromDisplayValue (typed));
    }
    setVisible (false);
}
