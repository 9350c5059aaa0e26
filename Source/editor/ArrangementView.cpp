#include "editor/ArrangementView.h"

#include "common/ExceptionReporting.h"
#include "editor/ArrangementViewTopContainer.h"
#include "editor/MixBoundingBox.h"
#include "mix/ArrangementManager.h"
#include "panes/PanePlaceholder.h"

ArrangementView::ArrangementView (juce::Viewport&, juce::Slider& slider, bool)
    : ArrangementManagerListener (true),
      zoomSlider (slider),
      topContainer (std::make_unique<ArrangementViewTopContainer>()),
      mixBoundingBox (std::make_unique<MixBoundingBox>())
{
    setName ("Arrangement");
    addAndMakeVisible (*topContainer);
    addChildComponent (*mixBoundingBox);
    zoomSlider.addListener (this);
    zoom = zoomSlider.getValue();
    countClips();
}

ArrangementView::~ArrangementView()
{
    zoomSlider.removeListener (this);
}

void ArrangementView::refreshClip (int)
{
    repaint();
}

void ArrangementView::paint (juce::Graphics& g)
{
    paintPanePlaceholder (g, getLocalBounds(), getName());
}

void ArrangementView::resized()
{
    topContainer->setBounds (getLocalBounds().removeFromTop (juce::jmin (getHeight(), 40)));
}

void ArrangementView::songsAdded (int, const juce::Array<int>&)
{
    guarded ("ArrangementView", __LINE__, [this] { countClips(); });
}

void ArrangementView::songsRemoved (const juce::Array<int>&)
{
    guarded ("ArrangementView", __LINE__, [this] { countClips(); });
}

void ArrangementView::arrangementReloaded()
{
    guarded ("ArrangementView", __LINE__, [this] { countClips(); });
}

void ArrangementView::sliderValueChanged (juce::Slider* slider)
{
    zoom = slider->getValue();
    repaint();
}

void ArrangementView::countClips()
{
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    numClips = arrangement != nullptr ? arrangement->getPlaylistLength() : 0;
    repaint();
}
