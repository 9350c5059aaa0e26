#include "editor/ScratchFXBox.h"

ScratchFXBox::ScratchFXBox (int mix, int id, MixControlMessageBroadcaster* messages)
    : mixIndex (mix), scratchId (id), broadcaster (messages)
{
    setSize (25, 25);
}

void ScratchFXBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::yellow.withAlpha (0.5f));
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);
}
