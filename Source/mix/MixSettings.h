#pragma once

// The settings of one mix (the transition from song i to song i + 1) as the
// views and the undo steps edit them: bars, a cue adjust in 1/32 beat and the
// fade curve codes. Copied by value.
struct MixSettings
{
    int scratchId = 1;          // 1 none, 2-19 the scratch effects
    double scratchBars = 2.0;   // bars of the scratch sample, ending where the next song starts
    double scratchVolume = 1.0; // linear gain of the scratch clip
    double mixPoint = 8.0;      // bars back from the first beat of the earlier song's last bar
    double mixLength = 4.0;     // bars during which both songs sound; 0 is an instant change
    int cueAdjust = 0;          // 1/32 beat; positive starts the later song earlier
    int fadeInType = 1;         // CrossfadeType codes
    int fadeOutType = 1;
    bool crossfadeLink = true;

    bool operator== (const MixSettings& o) const
    {
        return scratchId == o.scratchId && scratchBars == o.scratchBars && scratchVolume == o.scratchVolume
            && mixPoint == o.mixPoint && mixLength == o.mixLength && cueAdjust == o.cueAdjust
            && fadeInType == o.fadeInType && fadeOutType == o.fadeOutType && crossfadeLink == o.crossfadeLink;
    }
    bool operator!= (const MixSettings& o) const { return ! operator== (o); }
};
