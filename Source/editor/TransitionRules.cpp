/*
 * Holds the arithmetic and wording for editing transitions: limits for mix points and lengths,
 * conversion between bars, beats and cue steps, and the texts and sizes of scratch boxes. The
 * functions keep no state. Bars count four beats and cue steps 1/32 beat throughout, so callers
 * must pass the unit each parameter names.
 */
#include "editor/TransitionRules.h"

#include <cmath>

namespace transition
{
namespace
{
constexpr int edgeZone = 6;
constexpr int minimumBoxWidth = 6;
constexpr double finePerBeat = 0.03125; // one cue step is 1/32 beat
constexpr double beatsPerBar = 4.0;
// A stored beat value this close to a whole beat is that beat: far below one
// cue step, above single precision's error for mix points of a few hundred beats.
constexpr double representationError = 1.0e-4;
} // namespace

int edgeWidth (int boxWidth)
{
    // At the minimum width a full edge zone would cover the whole box, so it is halved to 3.
    return boxWidth == minimumBoxWidth ? edgeZone / 2 : edgeZone;
}

MixPointStep clampMixPoint (int bars, int fine, double maxBeats)
{
    const double b = bars;
    // On the maximum the cue may only pull back, and at bar 0 only push forward. With 16 beats,
    // bar 4 and fine 3 give fine 0, fine -3 stays, and bar 5 becomes bar 4.
    if (beatsPerBar * b == maxBeats)
        return { b, juce::jmin (fine, 0) };
    if (beatsPerBar * b > maxBeats)
        return { maxBeats / beatsPerBar, 0 };
    if (b == 0.0)
        return { b, juce::jmax (fine, 0) };
    if (b < 0.0)
        return { 0.0, 0 };
    return { b, fine };
}

double mixPointBeats (const MixPointStep& s)
{
    // The result is rounded to single precision; 2 bars and fine -3 give 7.90625 beats.
    return (double) (float) (beatsPerBar * s.bars + s.fine * finePerBeat);
}

double lengthAfterPointStep (double tailBeats, double bars, double lengthAtStartBeats)
{
    // The result is in bars: a tail of 8 beats plus 3 bars is 5, cut to 4 when the length at the
    // start was 16 beats.
    return juce::jmin (tailBeats / beatsPerBar + bars, lengthAtStartBeats / beatsPerBar);
}

LengthStep mixLengthStep (double beats, double maxBeats, double currentBeats, bool coarse)
{
    LengthStep s;
    const bool atMax = beats >= maxBeats;
    const double length = atMax ? maxBeats : juce::jmax (beats, 0.0);
    if (length == currentBeats)
        return s;
    s.apply = true;
    s.lengthBeats = length;
    // Only bars is rounded, lengthBeats stays exact. With a maximum of 30.5 beats, a coarse 30.2
    // rounds to 8 bars and is capped at 7.625.
    s.bars = coarse && ! atMax ? juce::jmin (roundHalfToEven (length / beatsPerBar), maxBeats / beatsPerBar)
                               : length / beatsPerBar;
    return s;
}

int wholeBarsOfMixPoint (double mixPointBeats, int cueAdjust)
{
    double beats = mixPointBeats - cueAdjust * finePerBeat;
    const double nearest = std::round (beats);
    // Without this snap 7.99999 beats would truncate to 7 and count as 1 bar instead of 2.
    if (std::abs (beats - nearest) < representationError)
        beats = nearest;
    if (! std::isfinite (beats))
        return 0;
    // The limit keeps the value within int before the cast; the integer division then drops the
    // part bar.
    return (int) std::trunc (juce::jlimit (-1.0e9, 1.0e9, beats)) / 4;
}

double roundHalfToEven (double v)
{
    return std::nearbyint (v); // the default rounding mode rounds halves to even
}

double endOfSongBars (double mixPointBars, int cueAdjust, double tailBeats)
{
    return mixPointBars + cueAdjust * finePerBeat * 0.25 + tailBeats * 0.25;
}

juce::String cueAdjustText (int n)
{
    if (n == 0)
        return "0";
    int d = 32;
    // Reduces the fraction, at most down to a denominator of 1: 48 becomes 3/2 and reads "+1 1/2
    // Beats", 32 reads "+1 Beat".
    for (int k = 0; k < 5 && n % 2 == 0; ++k)
    {
        n /= 2;
        d /= 2;
    }
    juce::String text (n > 0 ? "+" : "");
    const int magnitude = std::abs (n);
    if (d == 1)
        text << n;
    else if (magnitude > d)
        text << (n < 0 ? "-" : "") << "1 " << (magnitude - d) << "/" << d;
    else
        text << n << "/" << d;
    return text + (magnitude > d ? " Beats" : " Beat");
}

juce::String scratchLengthText (double bars)
{
    // Parts of a beat are dropped: 1.5 bars reads "1 Bar, 2 Beats", and less than a beat gives an
    // empty text.
    const int whole = (int) std::trunc (bars);
    const int beats = (int) std::trunc ((bars - whole) * 4.0);
    juce::String text;
    if (whole != 0)
        text << whole << (whole < 2 ? " Bar" : " Bars");
    if (beats != 0)
        text << (whole != 0 ? ", " : "") << beats << (beats < 2 ? " Beat" : " Beats");
    return text;
}

juce::String scratchVolumeText (double gain)
{
    if (gain <= 0.0)
        return "Off";
    const double db = 20.0 * std::log10 (gain);
    auto number = juce::String (db, 1);
    // A gain just below 1, such as 0.999, rounds to "-0.0", so the sign is removed.
    if (number == "-0.0")
        number = "0.0";
    return (db > 0.0 && number != "0.0" ? "+" : "") + number + " dB";
}
bool scratchBoxShowsPicture (int boxWidth, int pictureWidth)
{
    return boxWidth > 0.25 * pictureWidth;
}

int scratchBoxTextWidth (int w, int h, int x0)
{
    // -1 marks a box too narrow for its height, distinct from 0, no room left. A 100 by 20 box
    // with x0 at 10 leaves 60.
    if (! (w > 1.5 * h))
        return -1;
    return juce::jmax (0, (int) ((w - x0) - 1.5 * h));
}
} // namespace transition
