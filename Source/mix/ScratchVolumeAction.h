#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The undo step of a scratch clip's volume changed.
class ScratchVolumeAction : public juce::UndoableAction
{
public:
    ScratchVolumeAction (int mix, float oldVolume, float newVolume);
    ~ScratchVolumeAction() override;

    bool perform() override;
    bool undo() override;
    // A fixed count, not a byte estimate.
    int getSizeInUnits() override { return 12; }

private:
    const int mix;
    const float oldVolume, newVolume;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScratchVolumeAction)
};
