#pragma once

#include "mix/Mix.h"
#include "mix/SynthEngineMixInfo.h"

// The base of the arrangement: the mix selected for editing, the settings of
// every mix and their engine form, which it rebuilds after every change.
// Its operations are guarded: an exception is reported and the operation returns.
class MixInfoOwner : public SynthEngineUtil
{
public:
    MixInfoOwner() = default;
    ~MixInfoOwner() override = default;

    // Rebuilds the engine form from the settings.
    void syncMixInfo();
    // Stores the new index, or -1 when it is not below songs - 1.
    void setSelectedMix (int senderId, int previousIndex, int newIndex);
    // After a song's data changed: resync, then clamp every mix (recalculating when one changed).
    void songReplaced (int songIndex);

protected:
    int selectedMix = -1;
    Mix mix;
    SynthEngineMixInfo mixInfo;

    JUCE_DECLARE_NON_COPYABLE (MixInfoOwner)
};
