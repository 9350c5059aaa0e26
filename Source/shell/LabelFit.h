#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

// The width a label needs to show `text` on one line in its own font. Layouts
// measured with another platform's font use it to grow rather than clip.
inline int widthOnOneLine (const juce::Label& label, const juce::String& text)
{
    return (int) std::ceil (label.getFont().getStringWidthFloat (text)) + label.getBorderSize().getLeftAndRight() + 1;
}
