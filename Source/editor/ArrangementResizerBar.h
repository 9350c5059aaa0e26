#pragma once

#include "shell/AppViewUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The bar between the timeline's clips and its master track: a drag sizes the
// master track, a double-click shows or hides it.
class ArrangementResizerBar : public juce::StretchableLayoutResizerBar, public AppViewUpdater
{
public:
    explicit ArrangementResizerBar (juce::StretchableLayoutManager* layout);

    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
};
