#pragma once

#include "shell/LabelFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <initializer_list>
#include <memory>

// What the preference pages share: their fixed size, label styles and the
// separator lines their section headings sit on.
namespace PreferencePageLook
{
constexpr int pageWidth = 600;
constexpr int pageHeight = 425;

inline std::unique_ptr<juce::Label> label (const juce::String& name, const juce::String& text,
                                           juce::Rectangle<int> bounds,
                                           juce::Justification justification = juce::Justification::centredLeft)
{
    auto l = std::make_unique<juce::Label> (name, text);
    l->setFont (juce::Font (15.0f, juce::Font::plain));
    l->setJustificationType (justification);
    l->setEditable (false, false, false);
    l->setColour (juce::Label::textColourId, juce::Colours::black);
    l->setBounds (bounds);
    return l;
}

// The given width was measured with another platform's font: a wider font
// would wrap the heading (a text with a line break is word-wrapped, not
// squeezed) and clip it, so the label grows to hold its text on one line.
inline std::unique_ptr<juce::Label> heading (const juce::String& text, juce::Rectangle<int> bounds)
{
    auto l = label ("new label", text, bounds);
    l->setFont (juce::Font (16.0f, juce::Font::bold));
    l->setColour (juce::Label::backgroundColourId, juce::Colours::white);
    l->setSize (std::max (bounds.getWidth(), widthOnOneLine (*l, text.trim())), bounds.getHeight());
    return l;
}

// Choices that are not editable, with their items as (text, id) pairs.
inline std::unique_ptr<juce::ComboBox> choice (const juce::String& name, juce::Rectangle<int> bounds,
                                               std::initializer_list<std::pair<const char*, int>> items,
                                               const juce::String& textWhenNothingSelected = {})
{
    auto c = std::make_unique<juce::ComboBox> (name);
    c->setEditableText (false);
    c->setJustificationType (juce::Justification::centredLeft);
    c->setTextWhenNothingSelected (textWhenNothingSelected);
    c->setTextWhenNoChoicesAvailable (textWhenNothingSelected.isEmpty() ? juce::String() : juce::String ("(no choices)"));
    for (const auto& [text, id] : items)
        c->addItem (text, id);
    c->setBounds (bounds);
    return c;
}

// White, then 540-pixel separator lines from x 30 at the given heights.
inline void paintBackground (juce::Graphics& g, std::initializer_list<int> lineYs)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colour (0xb2808080));
    for (const int y : lineYs)
        g.drawRect (30, y, 540, 1, 1);
}
} // namespace PreferencePageLook
