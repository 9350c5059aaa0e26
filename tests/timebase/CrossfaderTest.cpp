/*
 * Checks crossfade gains on three levels: the plain gain function, the curve objects made from a
 * type code, and the pair of curves a clip holds. A curve's gain depends on the beats since its
 * window's start and on the window's length, and a flag turns a fade-in into a fade-out. The clip
 * level works in beats along the clip and picks the curve that applies there.
 */
#include "timebase/Crossfader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// About 0.7071, whose square is 0.5, so a fade-in and a fade-out that both stand here add up to
// full power.
const float quarter = (float) std::sin (M_PI / 4.0); // sin (pi / 4)
} // namespace

TEST (Crossfader, CurveGains)
{
    using namespace CrossfadeType;
    // Here t counts beats from the window's start and len is its length, so t equal to len is the
    // end.
    struct Case { int code; bool fadeOut; float t, len, gain; const char* what; };
    // No dip rises linearly over half its window: 1 of 4 beats gives 0.5. The cuts rise along a
    // sine over R beats and then hold, so they pass 0.7071 at R / 2. For the medium cut R is 0.5
    // in a 1-beat window but 1 in an 8-beat one; for the slow cut it is 2 in 4 beats and 4 in 16.
    // The s-curve is 0.5 - 0.5 * cos (pi * t / len).
    const Case cases[] = {
        // the ends every curve shares
        { constantPower, false, -0.5f, 4.0f, 0.0f, "before a fade-in" },
        { constantPower, true, -0.5f, 4.0f, 1.0f, "before a fade-out" },
        { constantPower, false, 4.0f, 4.0f, 1.0f, "fade-in at its end" },
        { constantPower, true, 4.0f, 4.0f, 0.0f, "fade-out at its end" },
        { sCurve, false, 9.0f, 4.0f, 1.0f, "fade-in after its end" },
        { noDip, true, 9.0f, 4.0f, 0.0f, "fade-out after its end" },
        { constantGain, false, 0.0f, 0.0f, 1.0f, "zero-length fade-in" },
        { fastCut, true, 0.0f, 0.0f, 0.0f, "zero-length fade-out" },
        // inside
        { constantPower, false, 2.0f, 4.0f, quarter, "constant power fade-in half way" },
        { constantPower, true, 2.0f, 4.0f, quarter, "constant power fade-out half way (sums in power)" },
        { constantPower, false, 0.0f, 4.0f, 0.0f, "constant power fade-in start" },
        { constantGain, false, 1.0f, 4.0f, 0.25f, "linear fade-in" },
        { constantGain, true, 1.0f, 4.0f, 0.75f, "linear fade-out" },
        { noDip, false, 1.0f, 4.0f, 0.5f, "no dip fade-in quarter" },
        { noDip, false, 2.0f, 4.0f, 1.0f, "no dip fade-in half" },
        { noDip, false, 3.0f, 4.0f, 1.0f, "no dip fade-in three quarters" },
        { noDip, true, 3.0f, 4.0f, 0.5f, "no dip fade-out mirrored" },
        { noDip, true, 1.0f, 4.0f, 1.0f, "no dip fade-out holds" },
        { sCurve, false, 0.0f, 4.0f, 0.0f, "s-curve fade-in start" },
        { sCurve, false, 2.0f, 4.0f, 0.5f, "s-curve fade-in half way" },
        { sCurve, false, 3.96f, 4.0f, (float) (1.0 - (0.5 + 0.5 * std::cos (M_PI * 0.99))), "s-curve near its end" },
        { sCurve, true, 0.0f, 4.0f, 1.0f, "s-curve fade-out start" },
        { fastCut, false, 0.0f, 4.0f, 0.0f, "fast cut silent at start" },
        { fastCut, false, 0.015625f, 4.0f, quarter, "fast cut half of its 1/32 beat" },
        { fastCut, false, 0.03125f, 4.0f, 1.0f, "fast cut full after 1/32 beat" },
        { fastCut, false, 2.0f, 4.0f, 1.0f, "fast cut stays full" },
        { fastCut, true, 4.0f - 0.03125f, 4.0f, 1.0f, "fast cut fade-out holds until 1/32 before its end" },
        { fastCut, true, 4.0f - 0.015625f, 4.0f, quarter, "fast cut fade-out falls at its end" },
        { mediumCut, false, 0.25f, 1.0f, quarter, "medium cut over a 1-beat window: R = 0.5" },
        { mediumCut, false, 0.5f, 1.0f, 1.0f, "medium cut full from 0.5" },
        { mediumCut, false, 0.5f, 8.0f, quarter, "medium cut R = 1 in a long window" },
        { slowCut, false, 1.0f, 4.0f, quarter, "slow cut in a 4-beat window: R = 2" },
        { slowCut, false, 2.0f, 16.0f, quarter, "slow cut R = 4" },
        { slowCut, false, 5.0f, 16.0f, 1.0f, "slow cut full after 4 beats" },
        { none, false, 0.0005f, 4.0f, 0.5f, "no-click fade-in" },
        { none, false, 0.002f, 4.0f, 1.0f, "no-click full after 0.001 beat" },
        { none, true, 0.0015f, 0.002f, 0.5f, "no-click fade-out" },
        // a window whose end lies before its start steps at its start
        { constantPower, false, -0.1f, -2.0f, 0.0f, "reversed fade-in before its start" },
        { constantPower, false, 0.0f, -2.0f, 1.0f, "reversed fade-in from its start" },
        { sCurve, true, -0.1f, -2.0f, 1.0f, "reversed fade-out before its start" },
        { sCurve, true, 0.0f, -2.0f, 0.0f, "reversed fade-out from its start" },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (crossfadeCurveGain (c.code, c.fadeOut, c.t, c.len), c.gain, 2e-6f) << c.what;
        // The same row goes through the curve object too, so the function and the classes cannot
        // drift apart unnoticed.
        const auto curve = createCrossfader (c.code, c.fadeOut);
        EXPECT_NEAR (curve->gain (c.t, c.len), c.gain, 2e-6f) << c.what << " (curve object)";
    }

    // A position that is not a number never reaches the output as one.
    EXPECT_EQ (crossfadeCurveGain (constantPower, false, std::nanf (""), 4.0f), 0.0f);
    // NaN gives the gain from before the window: 0 for a fade-in, 1 for a fade-out.
    EXPECT_EQ (crossfadeCurveGain (constantPower, true, std::nanf (""), 4.0f), 1.0f);
}

TEST (Crossfader, UnknownCodesAreConstantPower)
{
    for (int code : { 0, 9, -1, 1000 })
    {
        EXPECT_EQ (CrossfadeType::normalise (code), CrossfadeType::constantPower);
        EXPECT_EQ (CrossfadeType::getLabel (code), "Constant Power");
        // The temporary that owns the curve lives until the end of the full expression, so the
        // cast still sees a live object.
        EXPECT_NE (dynamic_cast<ConstantPowerCrossfade*> (createCrossfader (code, true).get()), nullptr);
        // Compared with code 1 before, inside and at the end of a 4-beat window.
        for (float t : { -1.0f, 0.3f, 1.0f, 2.5f, 4.0f })
            EXPECT_EQ (crossfadeCurveGain (code, false, t, 4.0f), crossfadeCurveGain (1, false, t, 4.0f));
    }
    EXPECT_EQ (CrossfadeType::getLabel (5), "Fast Cut");
    EXPECT_EQ (CrossfadeType::getLabel (8), "None");
    EXPECT_NE (dynamic_cast<SCurveCrossfade*> (createCrossfader (4, false).get()), nullptr);
    EXPECT_NE (dynamic_cast<NoClickFade*> (createCrossfader (8, false).get()), nullptr);
    EXPECT_TRUE (createCrossfader (7, true)->isFadeOut());
}

TEST (Crossfader, WindowTests)
{
    ConstantPowerCrossfade fade (false);
    // Both ends belong to the window, so a range that merely touches 4 or 8 overlaps it.
    fade.setRange (4.0f, 8.0f);
    EXPECT_TRUE (fade.contains (4.0f));
    EXPECT_TRUE (fade.contains (8.0f));
    EXPECT_FALSE (fade.contains (8.01f));
    EXPECT_TRUE (fade.isAfter (8.01f));
    EXPECT_FALSE (fade.isAfter (8.0f));
    EXPECT_TRUE (fade.overlaps (0.0f, 4.0f));  // holds its start
    EXPECT_TRUE (fade.overlaps (8.0f, 9.0f));  // holds its end
    EXPECT_TRUE (fade.overlaps (5.0f, 6.0f));  // covers the range
    EXPECT_FALSE (fade.overlaps (8.5f, 9.0f));

    fade.setRange (4.0f, 4.0f);
    EXPECT_FALSE (fade.overlaps (0.0f, 10.0f)) << "an empty window overlaps nothing";

    // Nothing can lie between 10 and 8, but overlaps also asks whether the range holds either end:
    // 9.5 to 11 holds 10, and 7 to 8.5 holds 8.
    fade.setRange (10.0f, 8.0f); // end before start: contains no beat
    EXPECT_FALSE (fade.contains (9.0f));
    EXPECT_TRUE (fade.overlaps (9.5f, 11.0f));
    EXPECT_TRUE (fade.overlaps (7.0f, 8.5f));
}

TEST (Crossfader, ClipFadeCurves)
{
    // A zero-length window becomes a 0.001-beat Constant Power fade away from the sound.
    auto in = createClipFadeCurve (0.0, 0.0, CrossfadeType::slowCut, false);
    // The slow cut that was asked for is dropped along with the empty window.
    EXPECT_NE (dynamic_cast<ConstantPowerCrossfade*> (in.get()), nullptr);
    EXPECT_EQ (in->getStart(), 0.0f);
    EXPECT_EQ (in->getEnd(), 0.001f);
    auto out = createClipFadeCurve (100.0, 100.0, CrossfadeType::none, true);
    EXPECT_NE (dynamic_cast<ConstantPowerCrossfade*> (out.get()), nullptr);
    // A fade-out keeps its end at 100 and moves its start back, where the fade-in kept its start.
    // The cast rounds 99.999 to the float that the curve holds.
    EXPECT_EQ (out->getStart(), (float) 99.999);
    EXPECT_EQ (out->getEnd(), 100.0f);
    EXPECT_NE (dynamic_cast<SlowCutCrossfade*> (createClipFadeCurve (0.0, 16.0, CrossfadeType::slowCut, false).get()),
               nullptr);

    ClipFades fades;
    EXPECT_EQ (fades.crossfadeGainAt (5.0), 1.0f) << "no curves yet";
    fades.setFadeInCurve (0.0, 16.0, CrossfadeType::constantPower);
    fades.setFadeOutCurve (64.0, 80.0, CrossfadeType::constantGain);
    struct Case { double beat; float gain; };
    // Beat 68 is 4 of 16 beats into the linear fade-out, which leaves 0.75. Between the two
    // windows the gain is 1, and after the fade-out it stays 0. Before the fade-in the clip
    // answers 1, although the bare curve would give 0 there.
    const Case cases[] = {
        { -1.0, 1.0f },   // before the fade-in (the clip is not rendered there)
        { 0.0, 0.0f },    { 8.0, quarter }, { 16.0, 1.0f }, { 40.0, 1.0f },
        { 64.0, 1.0f },   { 68.0, 0.75f },  { 80.0, 0.0f }, { 80.5, 0.0f }, { 1000.0, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (fades.crossfadeGainAt (c.beat), c.gain, 2e-6f) << c.beat;
    EXPECT_TRUE (fades.isInFadeIn (16.0));
    EXPECT_FALSE (fades.isInFadeIn (16.5));
    EXPECT_TRUE (fades.isInFadeOut (64.0));
    EXPECT_FALSE (fades.isInFadeOut (63.0));

    // Ready-made curves go in whole; the old one comes back.
    auto old = fades.swapFadeIn (createClipFadeCurve (0.0, 4.0, CrossfadeType::noDip, false));
    ASSERT_NE (old, nullptr);
    // An end at 16 identifies the curve that was set first.
    EXPECT_EQ (old->getEnd(), 16.0f);
    // The new curve is in use: 1 of 4 beats in no dip gives 0.5, where the old 16-beat curve would
    // give about 0.1.
    EXPECT_NEAR (fades.crossfadeGainAt (1.0), 0.5f, 1e-6f);
}
