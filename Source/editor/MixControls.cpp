#include "editor/MixControls.h"

#include "panes/PanePlaceholder.h"

MixControls::MixControls() : ArrangementManagerListener (true)
{
    setName ("Transition");
}

MixControls::~MixControls() = default;

void MixControls::showScratchFxOptions (int) {}

void MixControls::paint (juce::Graphics& g)
{
    paintPanePlaceholder (g, getLocalBounds().reduced (6), getName());
}
