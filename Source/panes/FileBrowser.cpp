#include "panes/FileBrowser.h"

FileBrowser::FileBrowser() : wildcard ("*.wav;*.aif;*.aiff")
{
    chooser = std::make_unique<juce::FilenameComponent> ("song", juce::File(), true, false, false, wildcard, juce::String(),
                                                         "(choose an audio file)");
    addAndMakeVisible (*chooser);
    chooser->setName ("file browser");
    setSize (280, 100);
}

FileBrowser::~FileBrowser() = default;

void FileBrowser::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void FileBrowser::resized()
{
    const double w = getWidth(), h = getHeight();
    chooser->setBounds (juce::roundToInt (w * 0.0286), juce::roundToInt (h * 0.4), juce::roundToInt (w * 0.9429), 24);
}
