#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The transport bars' shared art and button settings.
namespace TransportArt
{
enum class Symbol { play, stop, forward, rewind, volume, follow };

// Normal and down images, scaled into the bounds keeping their proportions,
// the whole bounds reacting to the mouse.
void setUpButton (juce::ImageButton&, Symbol, const juce::String& tooltip);
juce::Image background();
juce::Image display();
} // namespace TransportArt
