#pragma once

#include "timebase/CrossfadesPath.h"

#include <juce_core/juce_core.h>

#include <memory>

// Fade curve codes of a transition (stored in sessions and settings).
namespace CrossfadeType
{
enum : int
{
    constantPower = 1, // also every code not listed
    constantGain = 2,
    noDip = 3,
    sCurve = 4,
    fastCut = 5,
    mediumCut = 6,
    slowCut = 7,
    none = 8
};

// The label shown for a code ("Constant Power" for an unknown one).
juce::String getLabel (int code);
// The code itself, or constantPower for one that is not listed.
int normalise (int code);
} // namespace CrossfadeType

// Gain of a curve at t beats into a window of len beats, single precision:
// 0 -> 1 for a fade-in, 1 -> 0 for a fade-out, stepping at the window's start
// when len is not positive.
float crossfadeCurveGain (int code, bool fadeOut, float t, float len);

// A fade curve over a window of clip beats.
class Crossfader
{
public:
    explicit Crossfader (bool isFadeOut) : fadeOut (isFadeOut) {}
    virtual ~Crossfader() = default;

    virtual float gain (float t, float len) const { return 0.0f; }

    void setRange (float newStart, float newEnd)
    {
        start = newStart;
        end = newEnd;
    }
    // Both ends belong to the window.
    bool contains (float x) const { return start <= x && x <= end; }
    // Never for an empty window (start == end).
    bool overlaps (float a, float b) const;
    bool isAfter (float x) const { return x > end; }

    float getStart() const { return start; }
    float getEnd() const { return end; }
    float getLength() const { return end - start; }
    bool isFadeOut() const { return fadeOut; }

protected:
    float start = 0.0f, end = 0.0f;
    bool fadeOut;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Crossfader)
};

// One class per curve code, each a thin face of crossfadeCurveGain.
template <int code>
class CodedCrossfade : public Crossfader
{
public:
    using Crossfader::Crossfader;
    float gain (float t, float len) const override { return crossfadeCurveGain (code, fadeOut, t, len); }
};

using ConstantPowerCrossfade = CodedCrossfade<CrossfadeType::constantPower>;
using LinearCrossfade = CodedCrossfade<CrossfadeType::constantGain>;
using NoDipCrossfade = CodedCrossfade<CrossfadeType::noDip>;
using SCurveCrossfade = CodedCrossfade<CrossfadeType::sCurve>;
using FastCutCrossfade = CodedCrossfade<CrossfadeType::fastCut>;
using MediumCutCrossfade = CodedCrossfade<CrossfadeType::mediumCut>;
using SlowCutCrossfade = CodedCrossfade<CrossfadeType::slowCut>;
using NoClickFade = CodedCrossfade<CrossfadeType::none>;

// The curve of a code (Constant Power for an unknown one), window not yet set.
std::unique_ptr<Crossfader> createCrossfader (int code, bool fadeOut);

// A clip's fade curve over [start, end] clip beats. A zero-length window becomes a
// 0.001-beat Constant Power fade widened away from the clip's sounding part.
std::unique_ptr<Crossfader> createClipFadeCurve (double start, double end, int code, bool fadeOut);

// A clip's fade-in and fade-out curves and the gain they give together. Not
// locked: the clip player that owns it guards it with its own lock.
class ClipFades : public CrossfadeGainSource
{
public:
    ClipFades() = default;

    void setFadeInCurve (double start, double end, int code);
    void setFadeOutCurve (double start, double end, int code);
    // Hands in ready-made curves, so that an owner can build them outside its lock;
    // the replaced curve is handed back for deletion there too.
    std::unique_ptr<Crossfader> swapFadeIn (std::unique_ptr<Crossfader> curve);
    std::unique_ptr<Crossfader> swapFadeOut (std::unique_ptr<Crossfader> curve);

    const Crossfader* getFadeIn() const { return fadeIn.get(); }
    const Crossfader* getFadeOut() const { return fadeOut.get(); }

    // Gain at a beat counted from the clip's start: inside a window its curve;
    // after the fade-out 0; anywhere else 1.
    float crossfadeGainAt (double clipBeat) const override;
    bool isInFadeIn (double clipBeat) const override;
    bool isInFadeOut (double clipBeat) const override;

private:
    std::unique_ptr<Crossfader> fadeIn, fadeOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipFades)
};
