/*
 * Stacks a ruler of constant height over a master track that takes the rest, and reports a minimum
 * and a preferred height, the latter following the lane height of the clips above.
 */
#include "editor/ArrangementViewBottomContainer.h"

#include "editor/ArrangementView.h"
#include "editor/ArrangementViewTopContainer.h"
#include "editor/MasterTrackView.h"
#include "editor/WaveformHorizontalRuler.h"

namespace
{
constexpr int zoomRulerHeight = 30;
constexpr int largestTrackHeight = 80;
} // namespace

ArrangementViewBottomContainer::ArrangementViewBottomContainer (ArrangementView* owner) : view (owner)
{
    zoomRuler = std::make_unique<WaveformHorizontalRuler> (view, true, true, 5.0);
    addAndMakeVisible (*zoomRuler);
    masterTrack = std::make_unique<MasterTrackView> (view);
    masterTrack->setName ("masterTrack");
    addAndMakeVisible (*masterTrack);
    // Comes last because it triggers resized(), which dereferences both children.
    setSize (840, 60);
}

ArrangementViewBottomContainer::~ArrangementViewBottomContainer()
{
    masterTrack.reset();
    zoomRuler.reset();
}

int ArrangementViewBottomContainer::getMinimumHeight() const
{
    return zoomRuler->getHeight() - 1;
}

int ArrangementViewBottomContainer::getPreferredHeight() const
{
    auto* top = view != nullptr ? view->getTopContainer() : nullptr;
    // With a top container 150 high and two lanes this gives 75, so 105 with the 30 pixel ruler; a
    // lane of 200 is capped at 80, giving 110.
    const int lane = top != nullptr ? top->getHeight() / top->getNumLanes() : largestTrackHeight;
    return juce::jmin (lane, largestTrackHeight) + zoomRuler->getHeight();
}

void ArrangementViewBottomContainer::resized()
{
    zoomRuler->setBounds (0, 0, getWidth(), zoomRulerHeight);
    masterTrack->setBounds (0, zoomRulerHeight, getWidth(), getHeight() - zoomRulerHeight);
}
