/*
 * Reports drags, releases and double-clicks on the bar to the enclosing ArrangementView, which is
 * looked up at each event. The dragging flag is set before the base class moves the layout and
 * cleared on release, when the collapsed state is taken from whether the bottom part sits at its
 * minimum.
 */
#include "editor/ArrangementResizerBar.h"

#include "common/ExceptionReporting.h"
#include "editor/ArrangementView.h"

// The bar itself is item 1 of the layout; false makes it a horizontal bar, dragged up and down.
ArrangementResizerBar::ArrangementResizerBar (juce::StretchableLayoutManager* layout)
    : juce::StretchableLayoutResizerBar (layout, 1, false)
{
}

void ArrangementResizerBar::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* view = findParentComponentOfClass<ArrangementView>())
        view->setResizerDragging (true);
    juce::StretchableLayoutResizerBar::mouseDrag (e);
}

void ArrangementResizerBar::mouseUp (const juce::MouseEvent&)
{
    if (auto* view = findParentComponentOfClass<ArrangementView>())
    {
        view->setResizerDragging (false);
        view->setMasterTrackCollapsed (view->isBottomAtMinimum(), false, true);
    }
}

void ArrangementResizerBar::mouseDoubleClick (const juce::MouseEvent&)
{
    if (auto* view = findParentComponentOfClass<ArrangementView>())
        view->setMasterTrackCollapsed (! view->isMasterTrackCollapsed(), true, true);
}
