#pragma once

#include "mix/SynthEngineMixInfo.h"

#include <vector>

class SongItem;

// What the arrangement derives from its clips and the engine form of the mixes:
// clip starts, fade windows, the automatic master tempo and the scratch clips'
// geometry. Pure functions over plain numbers, so tables can test them. All
// positions are timeline beats; a clip's own beats start at 0 at its start.
namespace derived
{
// What the derivations read of one song clip.
struct Clip
{
    double start = 0.0;     // arrangement start
    int firstBeatIndex = 0; // beat of the first bar line
    int lastBarIndex = 0;   // beat of the last bar line
    int beatCount = 0;
    double bpm = 0.0;       // the song's own tempo; 0 when unknown

    static Clip of (const SongItem&);
};

// The song beat at the clip's beat 0: the first song plays from its start,
// every later one from its first bar line.
inline double offset (const Clip& c, int j) { return j >= 1 ? (double) c.firstBeatIndex : 0.0; }
// Clip beat of the first beat of the song's last bar (L).
inline double lastBarBeat (const Clip& c, int j) { return (double) c.lastBarIndex - offset (c, j); }
// Clip beat of the song's last beat (E).
inline double lastBeat (const Clip& c, int j) { return (double) c.beatCount - 1.0 - offset (c, j); }

// Sets the start of every clip from index `from` on.
void placeFrom (std::vector<Clip>& clips, const SynthEngineMixInfo& e, int from);

struct FadeWindow
{
    double start = 0.0, end = 0.0;
    int type = 8;
    bool operator== (const FadeWindow& o) const { return start == o.start && end == o.end && type == o.type; }
};
constexpr int noFade = 8;             // CrossfadeType "None"
constexpr double shortestFade = 0.001; // beats: the ends of the mix

FadeWindow fadeIn (const std::vector<Clip>& clips, const SynthEngineMixInfo& e, int j);
FadeWindow fadeOut (const std::vector<Clip>& clips, const SynthEngineMixInfo& e, int j);
int fadeType (int numSongs, const SynthEngineMixInfo& e, int j, bool isFadeOut);

// One straight piece of the master tempo, in BPM.
struct TempoSegment
{
    double beatA = 0.0, bpmA = 0.0, beatB = 0.0, bpmB = 0.0;
};
constexpr double maxTempoRampBeats = 32.0;

// The automatic tempo from clip `from` on (the path is erased from its start
// first). A song without a tempo keeps the tempo before it (120 BPM for the first).
std::vector<TempoSegment> automaticTempo (const std::vector<Clip>& clips, const SynthEngineMixInfo& e, int from);
// Where the mix into song j ends and where the ramp to its tempo ends.
double rampStart (const std::vector<Clip>& clips, const SynthEngineMixInfo& e, int j);
double rampEnd (const std::vector<Clip>& clips, const SynthEngineMixInfo& e, int j);
// The flat part of song j after an edited map's ramp: from a to b.
double copiedTempoEnd (const std::vector<Clip>& clips, const SynthEngineMixInfo& e, int j, double a);

// The mix point under a time: d = beats from that time to the song's last bar line.
int songBarAt (double d, int& fineOut, bool barsOnly);

// Beats of "Preview Selected Mix"; false when there is nothing to preview.
bool previewBeats (const std::vector<Clip>& clips, const SynthEngineMixInfo& e, int selectedMix, double& start,
                   double& end);

// Whole beats of a scratch sample before the part that plays; -1 when the
// sample has no tempo (no scratch clip then).
int scratchSkip (double beatOffsetMicros, double beatTimeMicros);
constexpr double scratchSampleBeats = 16.0; // scratch samples are four bars long
// Start of mix m's scratch clip: it ends where song m + 1 starts.
inline double scratchStart (double nextSongStart, int skip) { return nextSongStart - (scratchSampleBeats - skip); }
} // namespace derived
