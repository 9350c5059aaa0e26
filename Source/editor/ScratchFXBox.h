#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MixControlMessageBroadcaster;

// The box of a mix's scratch effect on the timeline, just before the incoming song.
class ScratchFXBox : public juce::Component
{
public:
    // `broadcaster` (may be null) carries the box's volume changes.
    ScratchFXBox (int mixIndex, int scratchId, MixControlMessageBroadcaster* broadcaster);

    int getScratchId() const noexcept { return scratchId; }
    int getMixIndex() const noexcept { return mixIndex; }

    void paint (juce::Graphics&) override;

private:
    const int mixIndex;
    const int scratchId;
    MixControlMessageBroadcaster* const broadcaster;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScratchFXBox)
};
