#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// How a pane draws itself until its content is built: a light panel with its name.
inline void paintPanePlaceholder (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& name)
{
    g.setColour (juce::Colour (0xfff4f4f6));
    g.fillRect (area);
    g.setColour (juce::Colour (0xffb0b0b8));
    g.drawRect (area, 1);
    g.setColour (juce::Colour (0xff606068));
    g.setFont (juce::Font (15.0f));
    g.drawText (name, area, juce::Justification::centred, true);
}
