/*
 * Turns clip positions, mix settings and the tempo map into durations and limits. Durations
 * convert a start beat and an end beat to time and subtract, because a beat's length depends on
 * where it lies in the tempo map. The two limit functions outside the namespace gather counts from
 * the arrangement under its lock and pass them to the plain-number versions in mixtiming. The last
 * two functions need only a song record.
 */
#include "mix/MixTiming.h"

#include "mix/ArrangementManager.h"
#include "timebase/Timebase.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double tailBeats = 16.0; // beats kept clear before a song's last bar

template <typename T>
T elementOr (const std::vector<T>& v, int i, T fallback)
{
    return i >= 0 && i < (int) v.size() ? v[(size_t) i] : fallback;
}
} // namespace

// With 50 bar lines and an incoming mix of 16 beats the limit is 200 - 16 - 16 = 168. The result
// is not clamped, so a very short song gives a negative value.
double mixtiming::maxMixPointBeats (int i, int numSongs, int barLineCount, const SynthEngineMixInfo& e)
{
    if (numSongs <= 0)
        return 0.0;
    const double incoming = i > 0 ? elementOr (e.MixLengths, i - 1, 0.0) : 0.0;
    return 4.0 * barLineCount - incoming - tailBeats;
}

double mixtiming::maxMixLengthBeats (int i, int numSongs, int barLineCount, double previousTailBeats,
                                     const SynthEngineMixInfo& e)
{
    if (i < 1)
        return 0.0;
    double a = maxMixPointBeats (i, numSongs, barLineCount, e);
    if (i < e.getNumMixes())
        a -= e.MixPoints[(size_t) i];
    // The limit above already took off this mix's own current length; adding it back keeps the
    // length from restricting itself. With the 168 above and an outgoing mix point of 32, a = 168
    // - 32 + 16 = 152.
    a += elementOr (e.MixLengths, i - 1, 0.0);
    // The earlier song sets the second bound: the mix cannot outlast what that song still has from
    // its mix point to its end.
    const double b = elementOr (e.MixPoints, i - 1, 0.0) + previousTailBeats;
    if (a < 0.0)
        return 0.0;
    return b < a ? b : a;
}

double beatOffsetInSong (int songIndex, double seconds)
{
    return Timebase::getInstance()->timeToBeat (seconds) - ArrangementManager::getInstance()->getSongStartBeat (songIndex);
}

double songDurationSeconds (int songIndex)
{
    auto* arrangement = ArrangementManager::getInstance();
    const double s = arrangement->getSongStartBeat (songIndex);
    const double n = arrangement->getSongBeatCount (songIndex);
    auto* playHead = Timebase::getInstance();
    return playHead->beatToTime (s + n) - playHead->beatToTime (s);
}

double mixDurationSeconds()
{
    const double last = ArrangementManager::getInstance()->getLastBeat();
    // Cut to a whole beat, held inside 32 bits.
    const double whole = std::trunc (juce::jlimit (-2147483648.0, 2147483647.0, std::isfinite (last) ? last : 0.0));
    return Timebase::getInstance()->beatToTime (whole);
}

double transitionDurationSeconds (int mixIndex, const SynthEngineMixInfo& e)
{
    auto* arrangement = ArrangementManager::getInstance();
    if (mixIndex < 0 || mixIndex >= arrangement->getNumSongs() || mixIndex >= e.getNumMixes())
        return 0.0;
    const double length = e.MixLengths[(size_t) mixIndex];
    if (length == 0.0)
        return 0.0;
    const double s = arrangement->getSongStartBeat (mixIndex + 1);
    auto* playHead = Timebase::getInstance();
    return playHead->beatToTime (s + length) - playHead->beatToTime (s);
}

double maxMixPointBeats (int songIndex, const SynthEngineMixInfo& e)
{
    auto* arrangement = ArrangementManager::getInstance();
    // Held over all the reads, so the song count and bar lines describe the same arrangement.
    const juce::ScopedLock sl (ArrangementManager::getLock());
    return mixtiming::maxMixPointBeats (songIndex, arrangement->getNumSongs(), arrangement->getSongBarLineCount (songIndex), e);
}

double maxMixLengthBeats (int songIndex, const SynthEngineMixInfo& e)
{
    auto* arrangement = ArrangementManager::getInstance();
    const juce::ScopedLock sl (ArrangementManager::getLock());
    return mixtiming::maxMixLengthBeats (songIndex, arrangement->getNumSongs(), arrangement->getSongBarLineCount (songIndex),
                                         arrangement->getSongTailBeats (songIndex - 1), e);
}

double secondsAfterBars (const songinfo_t& r, double bars)
{
    // Written as a negation so that a NaN beat time is turned away as well as zero and negative
    // ones.
    if (! (r.beattime > 0.0))
        return 0.0;
    const double total = (double) r.length / (r.beattime * 4.0);
    // Lengths are in microseconds. A beat time of 500000 and a length of 240000000 make 120 bars;
    // after 20 bars, 100 remain at 2 seconds each, so 200.
    return r.beattime * 4.0 * (total - std::min (total, bars)) / 1000000.0;
}

double barsFromBeatOffset (const songinfo_t& r)
{
    if (! (r.beattime > 0.0))
        return 0.0;
    return ((double) r.length - (double) r.beatoffset) / (4.0 * r.beattime);
}
