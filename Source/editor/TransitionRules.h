#pragma once

#include <juce_core/juce_core.h>

// The arithmetic of transition editing (the box's drag steps and the panel's
// readouts) as plain functions, so the rules can be checked with tables.
// Units: mix point and length in bars, cue adjust in 1/32 beat, beats on the
// timeline.
namespace transition
{
//==============================================================================
// Transition box

// Width of the box's edge zones: 6 pixels, 3 when the box is at its minimum.
int edgeWidth (int boxWidth);

struct MixPointStep
{
    double bars = 0.0;
    int fine = 0;
};

// Keeps a dragged mix point inside 0 .. the largest mix point (in beats).
MixPointStep clampMixPoint (int bars, int fine, double maxMixPointBeats);

// The mix point's beat value as the box compares it: in single precision, so a
// pointer move below that resolution applies nothing.
double mixPointBeats (const MixPointStep&);

// The length a step of the mix point leaves: the overlap never runs past the
// end of the outgoing song and grows back to its length at drag start.
double lengthAfterPointStep (double outgoingTailBeats, double bars, double lengthAtStartBeats);

struct LengthStep
{
    bool apply = false;
    double lengthBeats = 0.0; // remembered for the next step's "no change" test
    double bars = 0.0;        // what is applied
};

// One step of a length drag, `beats` being the pointer's beat offset into the
// incoming song. Whole bars in coarse mode, except at the maximum.
LengthStep mixLengthStep (double beats, double maxLengthBeats, double currentLengthBeats, bool coarse);

// Whole bars of a stored mix point (beats, cue adjust folded in) without the
// cue adjust: representation error is rounded off first, so a whole-bar mix
// point never drops to the bar below.
int wholeBarsOfMixPoint (double mixPointBeats, int cueAdjust);

double roundHalfToEven (double);

//==============================================================================
// Transition panel and scratch options

// The mix length in bars that reaches exactly to the end of the outgoing song.
double endOfSongBars (double mixPointBars, int cueAdjust, double outgoingTailBeats);

// "0", "+1/32 Beat", "-1 1/4 Beats", "+2 Beats"...
juce::String cueAdjustText (int cueAdjust);
// "1 Beat", "1 Bar, 1 Beat", "4 Bars"...
juce::String scratchLengthText (double bars);
// "Off", "+6.0 dB", "0.0 dB", "-6.0 dB".
juce::String scratchVolumeText (double gain);

//==============================================================================
// Scratch effect box

// The turntable shows once the box is wider than a quarter of the picture.
bool scratchBoxShowsPicture (int boxWidth, int pictureWidth);
// Width of the name's text starting at x0, -1 when the box is too narrow for
// any text (not wider than 1.5 x its height).
int scratchBoxTextWidth (int boxWidth, int boxHeight, int x0);
} // namespace transition
