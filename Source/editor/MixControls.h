#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The transition editor panel. It will follow the arrangement (with immediate
// delivery) and post the settings edited in it as mix-control messages once the
// arrangement and its messages exist.
class MixControls : public juce::Component
{
public:
    MixControls();
    ~MixControls() override;

    // Runs the scratch-effect options of that transition; to be built with its dialog.
    void showScratchFxOptions (int transitionIndex);

    void paint (juce::Graphics&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixControls)
};
