#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MixControlMessageBroadcaster;

// The box of a mix's scratch effect on the timeline, ending just inside the
// incoming song: a turntable and the effect's sound name. A double-click opens
// the effect's options, a pop-up click its volume slider.
class ScratchFXBox : public juce::Component
{
public:
    // `broadcaster` (may be null) carries the box's volume changes.
    ScratchFXBox (int mixIndex, int scratchId, MixControlMessageBroadcaster* broadcaster);
    ~ScratchFXBox() override;

    int getScratchId() const noexcept { return scratchId; }
    int getMixIndex() const noexcept { return mixIndex; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    const int mixIndex;
    const int scratchId;
    MixControlMessageBroadcaster* const broadcaster;
    juce::Image turntable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScratchFXBox)
};
