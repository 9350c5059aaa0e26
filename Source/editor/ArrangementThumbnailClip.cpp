#include "editor/ArrangementThumbnailClip.h"

#include "common/TextBridge.h"
#include "mix/ArrangementManager.h"
#include "shell/brevandLookAndFeel.h"

ArrangementThumbnailClip::ArrangementThumbnailClip (ArrangementView* owner, ArrangementViewTopContainer* container)
    : view (owner), topContainer (container)
{
    setSize (100, 60);
}

ArrangementThumbnailClip::~ArrangementThumbnailClip() = default;

void ArrangementThumbnailClip::setSongId (int clipId)
{
    songId = clipId;
    title.clear();
    if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating())
    {
        const int index = arrangement->getSongIndexByClipId (clipId);
        if (index >= 0)
            title = arrangement->getSongTitle (index);
    }
    setName (title);
    repaint();
}

void ArrangementThumbnailClip::paint (juce::Graphics& g)
{
    const auto& blue = getAccentBlueColour();
    g.setGradientFill (juce::ColourGradient::vertical (blue.brighter (0.5f), 0.0f, blue.darker (0.5f), (float) getHeight()));
    g.fillAll();
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (12.0f));
    g.drawText (title, getLocalBounds().reduced (4, 2).removeFromTop (14), juce::Justification::centredLeft, true);
}
