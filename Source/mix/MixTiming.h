#pragma once

#include "mix/SynthEngineMixInfo.h"
#include "quicktypes.h"

// Questions about the mix's timeline answered from the arrangement's clip
// positions, the engine form of the mixes and the play head's tempo map.
// Beats are timeline beats; mix i is the transition from song i to song i + 1.

double beatOffsetInSong (int songIndex, double seconds);
double songDurationSeconds (int songIndex);
// The time of the last beat cut to a whole beat; 0 for an empty arrangement.
double mixDurationSeconds();
double transitionDurationSeconds (int mixIndex, const SynthEngineMixInfo&);
// The largest mix point (beats back from song i's last bar) the mix from song i may take.
double maxMixPointBeats (int songIndex, const SynthEngineMixInfo&);
// The largest length of the mix from song i - 1 into song i; 0 for i < 1.
double maxMixLengthBeats (int songIndex, const SynthEngineMixInfo&);
// Seconds of the song that remain after its first `bars` bars (never negative).
double secondsAfterBars (const songinfo_t&, double bars);
// The bars from a scratch record's beat offset to its end; 0 without a tempo.
double barsFromBeatOffset (const songinfo_t&);

// The same limits over plain numbers, for the functions above and for tables.
namespace mixtiming
{
double maxMixPointBeats (int songIndex, int numSongs, int barLineCount, const SynthEngineMixInfo&);
double maxMixLengthBeats (int songIndex, int numSongs, int barLineCount, double previousTailBeats,
                          const SynthEngineMixInfo&);
} // namespace mixtiming
