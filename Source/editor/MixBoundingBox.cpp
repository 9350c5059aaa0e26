#include "editor/MixBoundingBox.h"

MixBoundingBox::MixBoundingBox()
{
    setName ("Transition Box");
    setInterceptsMouseClicks (false, false);
}

MixBoundingBox::~MixBoundingBox() = default;

void MixBoundingBox::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (255, 144, 0).withAlpha (0.6f));
    g.drawRect (getLocalBounds(), 2);
}
