#include "editor/MixBoundingBox.h"

#include "editor/ArrangementView.h"
#include "mix/ArrangementManager.h"
#include "mix/MixTiming.h"
#include "timebase/Timebase.h"

MixBoundingBox::MixBoundingBox (ArrangementView* owner, ArrangementViewTopContainer* container)
    : view (owner), topContainer (container)
{
    setName ("Transition Box");
    setSize (20, 128);
    setWantsKeyboardFocus (true);
}

MixBoundingBox::~MixBoundingBox() = default;

void MixBoundingBox::setMixIndex (int i)
{
    mixIndex = i;
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    auto* timebase = Timebase::getInstance();
    if (i < 0 || arrangement == nullptr || timebase == nullptr || view == nullptr)
        return;

    {
        const juce::ScopedLock sl (ArrangementManager::getLock());
        copySynthEngineMixInfo (mixInfo, arrangement->getMixInfo());
    }
    const double spp = view->getSecondsPerPixel();
    const int x = (int) (timebase->beatToTime (arrangement->getSongStartBeat (i + 1)) / spp);
    int w = (int) (transitionDurationSeconds (i, mixInfo) / spp);
    if (w <= 5)
        w = 6;
    setBounds (x, getY(), w, getHeight());
}

void MixBoundingBox::selectMix (int i)
{
    if (i == mixIndex)
        return;
    const int previous = mixIndex;
    setMixIndex (i);
    postMixSelected (previous, i);
}

bool MixBoundingBox::setAutomationEditing (bool editing)
{
    if (editing == automationEditing)
        return false;
    automationEditing = editing;
    repaint();
    return true;
}

void MixBoundingBox::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffff0000));
    g.drawRect (getLocalBounds(), automationEditing ? 1 : 3);
}
