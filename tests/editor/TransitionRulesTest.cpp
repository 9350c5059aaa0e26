#include "editor/TransitionRules.h"

#include <gtest/gtest.h>

using namespace transition;

TEST (TransitionRules, MixPointClamps)
{
    struct Case { int bars, fine; double maxBeats, wantBars; int wantFine; };
    const Case cases[] = {
        { 12, 0, 48.0, 12.0, 0 },   // pinned at the maximum with cue 0
        { 12, 5, 48.0, 12.0, 0 },   // a positive cue at the maximum becomes 0
        { 12, -5, 48.0, 12.0, -5 }, // a negative one at the maximum stays
        { 13, 7, 50.0, 12.5, 0 },   // past the maximum: the maximum, fractional bars
        { 0, -9, 48.0, 0.0, 0 },    // a negative cue at 0 bars becomes 0
        { 0, 9, 48.0, 0.0, 9 },
        { -1, 9, 48.0, 0.0, 0 },    // below 0 bars
        { 5, -3, 48.0, 5.0, -3 },
    };
    for (const auto& c : cases)
    {
        const auto s = clampMixPoint (c.bars, c.fine, c.maxBeats);
        EXPECT_EQ (s.bars, c.wantBars) << c.bars << " " << c.fine;
        EXPECT_EQ (s.fine, c.wantFine) << c.bars << " " << c.fine;
    }
}

TEST (TransitionRules, MixPointValueIsComparedInSinglePrecision)
{
    const double v = mixPointBeats ({ 8.0, 3 });
    EXPECT_EQ (v, (double) (float) (32.0 + 3 * 0.03125));
    // A stored value that differs below single precision counts as unchanged.
    EXPECT_EQ (mixPointBeats ({ 8.0, 3 }), (double) (float) (32.09375 + 1.0e-9));
    EXPECT_NE (mixPointBeats ({ 8.0, 4 }), v);
}

TEST (TransitionRules, LengthAfterAPointStepStaysInsideTheOutgoingSong)
{
    EXPECT_EQ (lengthAfterPointStep (8.0, 2.0, 32.0), 4.0); // 2 bars of tail + 2 bars
    EXPECT_EQ (lengthAfterPointStep (8.0, 12.0, 32.0), 8.0); // back to the length at the press
}

TEST (TransitionRules, LengthSteps)
{
    struct Case { double beats, maxBeats, current; bool coarse, apply; double bars; };
    const Case cases[] = {
        { 70.0, 50.0, 16.0, true, true, 12.5 },  // past the maximum: exactly the maximum
        { 50.0, 50.0, 16.0, true, true, 12.5 },
        { -3.0, 50.0, 16.0, false, true, 0.0 },  // before the incoming song: 0
        { -3.0, 50.0, 0.0, true, false, 0.0 },   // unchanged: nothing applied
        { 16.0, 50.0, 16.0, true, false, 0.0 },
        { 10.0, 50.0, 16.0, true, true, 2.0 },   // 2.5 bars rounds half to even
        { 14.0, 50.0, 16.0, true, true, 4.0 },   // 3.5 bars rounds half to even
        { 13.0, 50.0, 16.0, true, true, 3.0 },
        { 13.0, 50.0, 16.0, false, true, 3.25 }, // fine: as dragged
        { 49.0, 50.0, 16.0, true, true, 12.0 },  // 12.25 rounds to 12, under the maximum 12.5
        { 49.0, 49.5, 16.0, true, true, 12.0 },
    };
    for (const auto& c : cases)
    {
        const auto s = mixLengthStep (c.beats, c.maxBeats, c.current, c.coarse);
        EXPECT_EQ (s.apply, c.apply) << c.beats;
        if (c.apply)
        {
            EXPECT_EQ (s.bars, c.bars) << c.beats;
        }
    }
    EXPECT_EQ (mixLengthStep (70.0, 50.0, 16.0, true).lengthBeats, 50.0);
}

TEST (TransitionRules, ALengthDragNeverMovesAWholeBarMixPoint)
{
    EXPECT_EQ (wholeBarsOfMixPoint (32.0, 0), 8);
    EXPECT_EQ (wholeBarsOfMixPoint (31.999998, 0), 8);               // stored representation error
    EXPECT_EQ (wholeBarsOfMixPoint ((double) (float) 127.99999, 0), 32);
    EXPECT_EQ (wholeBarsOfMixPoint (32.0 - 5 * 0.03125, -5), 8);     // negative cue: no bar lost
    EXPECT_EQ (wholeBarsOfMixPoint (32.0 + 40 * 0.03125, 40), 8);
    EXPECT_EQ (wholeBarsOfMixPoint (34.5, 0), 8);                    // a fractional bar is dropped
    EXPECT_EQ (wholeBarsOfMixPoint (0.0, 0), 0);
}

TEST (TransitionRules, EdgeZones)
{
    EXPECT_EQ (edgeWidth (6), 3);
    EXPECT_EQ (edgeWidth (7), 6);
    EXPECT_EQ (edgeWidth (200), 6);
}

TEST (TransitionRules, CueReadout)
{
    const std::pair<int, const char*> cases[] = {
        { 0, "0" }, { 1, "+1/32 Beat" }, { -8, "-1/4 Beat" }, { 16, "+1/2 Beat" }, { 32, "+1 Beat" },
        { -32, "-1 Beat" }, { 48, "+1 1/2 Beats" }, { -33, "-1 1/32 Beats" }, { -40, "-1 1/4 Beats" },
        { 64, "+2 Beats" }, { -64, "-2 Beats" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (cueAdjustText (value), juce::String (text)) << value;
}

TEST (TransitionRules, ScratchReadouts)
{
    const std::pair<double, const char*> lengths[] = {
        { 0.25, "1 Beat" }, { 0.75, "3 Beats" }, { 1.0, "1 Bar" }, { 1.25, "1 Bar, 1 Beat" },
        { 2.0, "2 Bars" }, { 2.5, "2 Bars, 2 Beats" }, { 4.0, "4 Bars" },
    };
    for (const auto& [bars, text] : lengths)
        EXPECT_EQ (scratchLengthText (bars), juce::String (text)) << bars;
    const std::pair<double, const char*> volumes[] = {
        { 0.0, "Off" }, { 2.0, "+6.0 dB" }, { 1.0, "0.0 dB" }, { 0.5, "-6.0 dB" }, { 0.99999, "0.0 dB" },
    };
    for (const auto& [gain, text] : volumes)
        EXPECT_EQ (scratchVolumeText (gain), juce::String (text)) << gain;
}

TEST (TransitionRules, EndOfSong)
{
    EXPECT_EQ (endOfSongBars (8.0, 0, 7.0), 9.75);
    EXPECT_EQ (endOfSongBars (8.0, 32, 7.0), 10.0);
}
