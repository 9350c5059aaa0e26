#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Sets up an image button of the containers: images rescaled with the button,
// proportions kept, full opacity in every state, no overlay; without a
// mouse-over image the normal one serves.
inline void setButtonArt (juce::ImageButton& button, const juce::Image& normal, const juce::Image& over, const juce::Image& down)
{
    const auto none = juce::Colours::transparentBlack;
    button.setImages (false, true, true, normal, 1.0f, none, over.isValid() ? over : normal, 1.0f, none, down, 1.0f, none, 0.0f);
}
