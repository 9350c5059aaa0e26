/*
 * Turns a fade code into a gain curve and applies such curves to the two ends of a clip. A table
 * gives each code its label and shape, which crossfadeCurveGain evaluates at a position within a
 * window. createCrossfader wraps a code in an object that calls that function, and setRange must
 * then give it its window. ClipFades holds one such object per end and turns a clip beat into a
 * position in the matching window.
 */
#include "timebase/Crossfader.h"

#include <cmath>

namespace
{
enum class Shape
{
    quarterSine,
    linear,
    noDip,
    sCurve,
    cut,
    noClick
};

struct CurveInfo
{
    int code;
    const char* label;
    Shape shape;
    float cutBeats; // for the cut curves: the beats over which the sound comes in
};

// Constant Power must stay the first row, because curveFor falls back to curves[0] for a code it
// does not find.
constexpr CurveInfo curves[] = {
    { CrossfadeType::constantPower, "Constant Power", Shape::quarterSine, 0.0f },
    { CrossfadeType::constantGain, "Constant Gain", Shape::linear, 0.0f },
    { CrossfadeType::noDip, "No Dip", Shape::noDip, 0.0f },
    { CrossfadeType::sCurve, "S-Curve", Shape::sCurve, 0.0f },
    { CrossfadeType::fastCut, "Fast Cut", Shape::cut, 0.03125f },
    { CrossfadeType::mediumCut, "Medium Cut", Shape::cut, 1.0f },
    { CrossfadeType::slowCut, "Slow Cut", Shape::cut, 4.0f },
    { CrossfadeType::none, "None", Shape::noClick, 0.0f },
};

constexpr float pi = 3.1415927f;
constexpr float noClickBeats = 0.001f;
// A zero-length window is widened by this much so the switch does not click.
constexpr double zeroWindowBeats = 0.001;

const CurveInfo& curveFor (int code)
{
    for (const auto& c : curves)
        if (c.code == code)
            return c;
    return curves[0];
}

// Rises from 0 at x = 0 to 1 at x = len, with 0.707 halfway, so a fade-in and a fade-out over the
// same window keep the sum of their squared gains at 1. len must not be 0.
float quarterSine (float x, float len) { return std::sin (x / len * pi / 2.0f); }
} // namespace

juce::String CrossfadeType::getLabel (int code) { return curveFor (code).label; }
int CrossfadeType::normalise (int code) { return curveFor (code).code; }

float crossfadeCurveGain (int code, bool fadeOut, float t, float len)
{
    // A NaN position counts as before the window, so it never reaches the output.
    if (! (t >= 0.0f))
        return fadeOut ? 1.0f : 0.0f;
    // This also catches a zero or negative len before the divisions below.
    if (t >= len)
        return fadeOut ? 0.0f : 1.0f;

    // x: distance from the window's silent end.
    const float x = fadeOut ? len - t : t;
    const auto& curve = curveFor (code);
    switch (curve.shape)
    {
        case Shape::quarterSine:
            return quarterSine (x, len);
        case Shape::linear:
            return fadeOut ? (float) (1.0 - (double) t / (double) len) : x / len;
        case Shape::noDip:
            // Full gain is reached at mid-window: with len 8, x = 2 gives 0.5 and x = 4 gives 1.
            return x > len / 2.0f ? 1.0f : x / (len / 2.0f);
        case Shape::sCurve:
        {
            // Half a cosine from 1 down to 0: a quarter into the window it gives 0.854, and the
            // fade-in takes the complement, 0.146.
            const auto c = (float) (0.5 + 0.5 * std::cos ((double) pi * (double) t / (double) len));
            return fadeOut ? c : 1.0f - c;
        }
        case Shape::cut:
        {
            // The ramp takes at most half the window: a 4-beat cut ramps over 3 beats in a 6-beat
            // window and over 4 in a 16-beat one.
            const float r = len < 2.0f * curve.cutBeats ? len / 2.0f : curve.cutBeats;
            return x > r ? 1.0f : quarterSine (x, r);
        }
        case Shape::noClick:
            return x > noClickBeats ? 1.0f : x / noClickBeats;
    }
    return 0.0f;
}

bool Crossfader::overlaps (float a, float b) const
{
    if (start == end)
        return false;
    // True when either end of the window lies in [a, b] or the window encloses it. Touching
    // counts, so 4 to 8 overlaps 8 to 10. Expects a <= b.
    return (a <= start && start <= b) || (a <= end && end <= b) || (a >= start && end >= b);
}

std::unique_ptr<Crossfader> createCrossfader (int code, bool fadeOut)
{
    switch (CrossfadeType::normalise (code))
    {
        case CrossfadeType::constantGain: return std::make_unique<LinearCrossfade> (fadeOut);
        case CrossfadeType::noDip: return std::make_unique<NoDipCrossfade> (fadeOut);
        case CrossfadeType::sCurve: return std::make_unique<SCurveCrossfade> (fadeOut);
        case CrossfadeType::fastCut: return std::make_unique<FastCutCrossfade> (fadeOut);
        case CrossfadeType::mediumCut: return std::make_unique<MediumCutCrossfade> (fadeOut);
        case CrossfadeType::slowCut: return std::make_unique<SlowCutCrossfade> (fadeOut);
        case CrossfadeType::none: return std::make_unique<NoClickFade> (fadeOut);
        default: return std::make_unique<ConstantPowerCrossfade> (fadeOut);
    }
}

std::unique_ptr<Crossfader> createClipFadeCurve (double start, double end, int code, bool fadeOut)
{
    if (start == end)
    {
        // The requested code is not used here. A fade-out at beat 16 covers 15.999 to 16, a
        // fade-in there 16 to 16.001.
        auto curve = createCrossfader (CrossfadeType::constantPower, fadeOut);
        if (fadeOut)
            curve->setRange ((float) (start - zeroWindowBeats), (float) end);
        else
            curve->setRange ((float) start, (float) (end + zeroWindowBeats));
        return curve;
    }
    auto curve = createCrossfader (code, fadeOut);
    curve->setRange ((float) start, (float) end);
    return curve;
}

void ClipFades::setFadeInCurve (double start, double end, int code)
{
    fadeIn = createClipFadeCurve (start, end, code, false);
}

void ClipFades::setFadeOutCurve (double start, double end, int code)
{
    fadeOut = createClipFadeCurve (start, end, code, true);
}

std::unique_ptr<Crossfader> ClipFades::swapFadeIn (std::unique_ptr<Crossfader> curve)
{
    // After the swap the parameter holds the former curve, or null if there was none. Passing null
    // removes the fade-in.
    std::swap (fadeIn, curve);
    return curve;
}

std::unique_ptr<Crossfader> ClipFades::swapFadeOut (std::unique_ptr<Crossfader> curve)
{
    std::swap (fadeOut, curve);
    return curve;
}

float ClipFades::crossfadeGainAt (double clipBeat) const
{
    const auto b = (float) clipBeat;
    // The fade-in is asked first, so where the windows overlap it alone sets the gain; the two are
    // not multiplied.
    if (fadeIn != nullptr && fadeIn->contains (b))
        return fadeIn->gain (b - fadeIn->getStart(), fadeIn->getLength());
    if (fadeOut != nullptr && fadeOut->contains (b))
        return fadeOut->gain (b - fadeOut->getStart(), fadeOut->getLength());
    return fadeOut != nullptr && fadeOut->isAfter (b) ? 0.0f : 1.0f;
}

bool ClipFades::isInFadeIn (double clipBeat) const { return fadeIn != nullptr && fadeIn->contains ((float) clipBeat); }
bool ClipFades::isInFadeOut (double clipBeat) const { return fadeOut != nullptr && fadeOut->contains ((float) clipBeat); }
