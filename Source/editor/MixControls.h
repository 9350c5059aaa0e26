#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "mix/ArrangementManagerListener.h"
#include "mix/MixControlMessageBroadcaster.h"

// The transition editor panel: follows the arrangement (with immediate delivery)
// and posts the settings edited in it as mix-control messages.
class MixControls : public juce::Component, public ArrangementManagerListener, public MixControlMessageBroadcaster
{
public:
    MixControls();
    ~MixControls() override;

    // Runs the scratch-effect options of that transition; to be built with its dialog.
    void showScratchFxOptions (int transitionIndex);

    void paint (juce::Graphics&) override;
    void arrangementReloaded() override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixControls)
};
