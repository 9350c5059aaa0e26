#pragma once

#include "quicktypes.h"

#include <map>
#include <vector>

// Empty marker base of the classes that hold the engine form of the mixes.
class SynthEngineUtil
{
public:
    virtual ~SynthEngineUtil() = default;
};

// The settings of every mix in the units the timeline and the renderer use: one
// element per mix, beats instead of bars, the cue adjust folded into the mix
// point and each scratch effect resolved to its sample's record.
class SynthEngineMixInfo
{
public:
    virtual ~SynthEngineMixInfo() = default;

    std::vector<double> MixLengths;  // mix length x 4
    std::vector<double> MixPoints;   // mix point x 4 + cue adjust / 32
    std::vector<int> CueAdjusts;
    std::vector<int> FadeInTypes;
    std::vector<int> FadeOutTypes;
    std::vector<bool> CrossfadeLinks;
    std::vector<double> ScratchVolumes;
    // Only mixes with a scratch effect: the sample's record, `index` = sample
    // number, `beatoffset` = microseconds before the part that plays.
    std::map<int, songinfo_t> Scratches;

    int getNumMixes() const { return (int) MixLengths.size(); }
};

// The same as assignment: all eight sequences, so a copy never keeps stale scratch volumes.
void copySynthEngineMixInfo (SynthEngineMixInfo& destination, const SynthEngineMixInfo& source);
