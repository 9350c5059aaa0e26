/*
 * Computes where clips lie on the timeline and what follows from that: fades, tempo pieces,
 * preview range and scratch offset. Starts come first: placeFrom chains each clip to the one
 * before it, and the fade and tempo functions then read those starts together with the mix lists.
 * Mix j joins clips j and j + 1, so a clip's incoming mix has index j - 1 and its outgoing mix
 * index j.
 */
#include "mix/DerivedArrangement.h"

#include "library/SongItem.h"
#include "timebase/TempoArithmetic.h"

#include <algorithm>
#include <cmath>

namespace derived
{
namespace
{
// Mix lists may be shorter than the clip list, so an index outside them yields the fallback.
template <typename T>
T at (const std::vector<T>& v, int i, T fallback)
{
    return i >= 0 && i < (int) v.size() ? v[(size_t) i] : fallback;
}
} // namespace

Clip Clip::of (const SongItem& s)
{
    return { s.getArrangementStart(), s.getOneBeatIndex(), s.getLastBarIndex(), (int) s.getBeatVector().size(), s.getBpm() };
}

// The clips before `from` must already be placed, since each start builds on the previous one.
// With a first clip whose last bar is at beat 128 and a mix point of 16 beats, the second starts
// at 0 + 128 - 16 = 112.
void placeFrom (std::vector<Clip>& clips, const SynthEngineMixInfo& e, int from)
{
    for (int j = std::max (from, 0); j < (int) clips.size(); ++j)
    {
        if (j == 0)
            clips[0].start = 0.0;
        else
            clips[(size_t) j].start = clips[(size_t) j - 1].start + lastBarBeat (clips[(size_t) j - 1], j - 1)
                                    - at (e.MixPoints, j - 1, 0.0);
    }
}

FadeWindow fadeIn (const std::vector<Clip>&, const SynthEngineMixInfo& e, int j)
{
    if (j <= 0)
        return { 0.0, shortestFade, noFade };
    return { 0.0, at (e.MixLengths, j - 1, 0.0), at (e.FadeInTypes, j - 1, noFade) };
}

FadeWindow fadeOut (const std::vector<Clip>& clips, const SynthEngineMixInfo& e, int j)
{
    const int n = (int) clips.size();
    if (j < 0 || j >= n)
        return {};
    const auto& c = clips[(size_t) j];
    if (j == n - 1)
        return { lastBeat (c, j) - shortestFade, lastBeat (c, j), noFade };
    // The fade-out begins where the next clip starts, so it covers the same stretch of timeline as
    // that clip's fade-in: clip start 0, next start 112 and length 32 give 112 to 144.
    const double from = clips[(size_t) j + 1].start - c.start;
    return { from, from + at (e.MixLengths, j, 0.0), at (e.FadeOutTypes, j, noFade) };
}

int fadeType (int numSongs, const SynthEngineMixInfo& e, int j, bool isFadeOut)
{
    if (isFadeOut)
        return j >= 0 && j < (int) e.FadeOutTypes.size() && j < numSongs ? e.FadeOutTypes[(size_t) j] : noFade;
    return j <= 0 ? noFade : at (e.FadeInTypes, j - 1, noFade);
}

double rampStart (const std::vector<Clip>& clips, const SynthEngineMixInfo& e, int j)
{
    return clips[(size_t) j].start + at (e.MixLengths, j - 1, 0.0);
}

double rampEnd (const std::vector<Clip>& clips, const SynthEngineMixInfo& e, int j)
{
    const double from = rampStart (clips, e, j);
    if (j == (int) clips.size() - 1)
        return from + maxTempoRampBeats;
    // The ramp stops at the next clip's start if that comes within 32 beats: a ramp from 144 with
    // the next clip at 160 ends at 160.
    return from + std::min (maxTempoRampBeats, clips[(size_t) j + 1].start - from);
}

double copiedTempoEnd (const std::vector<Clip>& clips, const SynthEngineMixInfo& e, int j, double a)
{
    if (j == (int) clips.size() - 1)
        return a + lastBeat (clips[(size_t) j], j);
    return clips[(size_t) j + 1].start + at (e.MixLengths, j, 0.0);
}

std::vector<TempoSegment> automaticTempo (const std::vector<Clip>& clips, const SynthEngineMixInfo& e, int from)
{
    const int n = (int) clips.size();
    // A song without a tempo keeps the one before it, so the map stays finite.
    std::vector<double> bpm ((size_t) n);
    // Runs over all clips, even those before `from`, because the first ramp needs the preceding
    // tempo, which may itself be inherited.
    for (int j = 0; j < n; ++j)
    {
        const double own = clips[(size_t) j].bpm;
        bpm[(size_t) j] = own > 0.0 && std::isfinite (own) ? own : (j > 0 ? bpm[(size_t) j - 1] : tempo::defaultBpm);
    }

    std::vector<TempoSegment> segments;
    for (int j = std::max (from, 0); j < n; ++j)
    {
        const bool last = j == n - 1;
        double a = 0.0, b = 0.0;
        if (j == 0)
            b = lastBeat (clips[0], 0);
        else
        {
            const double r0 = rampStart (clips, e, j), r1 = rampEnd (clips, e, j);
            segments.push_back ({ r0, bpm[(size_t) j - 1], r1, bpm[(size_t) j] });
            a = r1;
            b = last ? r1 + lastBeat (clips[(size_t) j], j) : clips[(size_t) j + 1].start + at (e.MixLengths, j, 0.0);
        }
        // Pieces of no length are left out.
        if (a != b)
            segments.push_back ({ a, bpm[(size_t) j], b, bpm[(size_t) j] });
    }
    return segments;
}

int songBarAt (double d, int& fineOut, bool barsOnly)
{
    // Held inside int, so a time far off the song cannot overflow the conversion.
    const auto toInt = [] (double v) { return std::isfinite (v) ? (int) juce::jlimit (-1.0e9, 1.0e9, std::trunc (v)) : 0; };
    // Adding 2 beats before dividing by 4 picks the nearest bar, and the rest is given in 1/32
    // beats: d = 17 gives 4 bars and fine 32, d = 15 gives 4 bars and fine -32. With barsOnly,
    // fineOut is left untouched.
    const int bars = toInt ((d + 2.0) * 0.25);
    if (! barsOnly)
        fineOut = toInt ((d - bars * 4.0) * 32.0);
    return bars;
}

bool previewBeats (const std::vector<Clip>& clips, const SynthEngineMixInfo& e, int s, double& start, double& end)
{
    if (s < 0 || s + 1 >= (int) clips.size())
        return false;
    const double next = clips[(size_t) s + 1].start;
    // From 16 beats before the next song to 8 beats after the mix: a start of 112 and a length of
    // 32 give 96 to 152.
    start = next - 16.0;
    end = next + at (e.MixLengths, s, 0.0) + 8.0;
    return true;
}

int scratchSkip (double beatOffsetMicros, double beatTimeMicros)
{
    // Written as a negated comparison so that a NaN beat time is rejected too.
    if (! (beatTimeMicros > 0.0) || ! std::isfinite (beatOffsetMicros))
        return -1;
    return (int) juce::jlimit (-100000.0, 100000.0, std::trunc (beatOffsetMicros / beatTimeMicros));
}
} // namespace derived
