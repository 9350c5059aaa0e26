/*
 * Checks the rules behind the tempo and key editor and the tap-tempo window as plain function
 * calls, with no window or song built. A typed tempo passes through two functions, first into
 * whole microseconds per beat and then through a fold that doubles or halves it. The button rules
 * take a beat time plus a zoom scale, and the tap rule works on a list of taps alone. Table rows
 * stream their input into the failure text, so a failing row can be told apart.
 */
#include "panes/BpmTapWindow.h"
#include "panes/SongMixInfoEditor.h"

#include <gtest/gtest.h>

TEST (SongMixInfoEditorRules, TypedTempoBecomesAFoldedBeatTime)
{
    // Truncation comes before the fold: 45 BPM gives 1,333,333.3, cut to 1,333,333 and then
    // halved, which is why the result keeps a .5.
    const struct
    {
        double bpm;
        double beatTime;
    } cases[] = {
        { 300.0, 400000.0 },   // 200,000 doubled
        { 45.0, 666666.5 },    // 1,333,333 halved
        { 0.0, 1000000.0 },    // no tempo: 60 BPM
        { 120.0, 500000.0 },
        { 180.0, 333333.0 },   // truncated to whole microseconds, still 180
        { 181.0, 662982.0 },   // 331,491 doubled
        { 60.0, 1000000.0 },
        { 1e-9, 1000000.0 },   // a quotient beyond 32 bits counts as none
        { -120.0, 1000000.0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (SongMixInfoEditor::foldBeatTime (SongMixInfoEditor::beatTimeForBpm (c.bpm)), c.beatTime) << c.bpm;
    // A lone full stop reads as 0.
    EXPECT_DOUBLE_EQ (SongMixInfoEditor::foldBeatTime (SongMixInfoEditor::beatTimeForBpm (juce::String (".").getDoubleValue())),
                      1000000.0);
}

TEST (SongMixInfoEditorRules, ButtonsEnableAtTheirBoundaries)
{
    const double spp = 0.25; // zoomed out
    const struct
    {
        double bpm;
        bool halve, doubled, round;
    } cases[] = {
        { 90.0, false, true, false },   // x 2 up to 90 BPM
        { 90.01, false, false, true },
        { 120.0, true, false, false },  // / 2 from 120 BPM
        { 119.99, false, false, true },
        { 128.0, true, false, false },
        { 127.99, true, false, true },
    };
    for (const auto& c : cases)
    {
        const auto e = SongMixInfoEditor::enablingFor (true, 60000000.0 / c.bpm, spp);
        EXPECT_EQ (e.halve, c.halve) << c.bpm;
        EXPECT_EQ (e.doubled, c.doubled) << c.bpm;
        EXPECT_EQ (e.round, c.round) << c.bpm;
        EXPECT_TRUE (e.controls);
    }
    // Nothing while the song is not analysed.
    const auto off = SongMixInfoEditor::enablingFor (false, 500000.0, 0.001);
    // At 0.001 seconds per pixel a half-second beat is 500 pixels wide, so showBeats is off here
    // because of the first argument alone.
    EXPECT_FALSE (off.controls || off.halve || off.doubled || off.round || off.showBeats);
}

TEST (SongMixInfoEditorRules, ShowBeatsNeedsMoreThanFourPixelsBetweenBeats)
{
    // Pixels per beat are beatTime / 1,000,000 / secondsPerPixel. Exactly 4 is not enough.
    const struct
    {
        double beatTime, secondsPerPixel;
        bool enabled;
    } cases[] = {
        { 500000.0, 0.1, true },    // 5 px
        { 500000.0, 0.125, false }, // 4 px: off
        { 500000.0, 0.25, false },  // 2 px
        { 500000.0, 0.0015, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SongMixInfoEditor::enablingFor (true, c.beatTime, c.secondsPerPixel).showBeats, c.enabled)
            << c.secondsPerPixel;
    // Both values fit (1 - zoom) / 2, so a higher zoom factor puts less time in a pixel.
    EXPECT_DOUBLE_EQ (SongMixInfoEditor::secondsPerPixelFor (0.5), 0.25);
    EXPECT_NEAR (SongMixInfoEditor::secondsPerPixelFor (0.997), 0.0015, 1e-12);
}

TEST (SongMixInfoEditorRules, KeyBoxIdsAndTexts)
{
    // A JUCE combo box uses id 0 for "nothing selected", so key index 0 has to travel as -1.
    EXPECT_EQ (SongMixInfoEditor::keyBoxIdFor (0), -1);
    EXPECT_EQ (SongMixInfoEditor::keyBoxIdFor (-1), 0); // unknown key: no choice shown
    EXPECT_EQ (SongMixInfoEditor::keyBoxIdFor (5), 5);
    EXPECT_EQ (SongMixInfoEditor::keyBoxIdFor (23), 23);
    EXPECT_EQ (SongMixInfoEditor::keyBoxIdFor (24), 0);
    EXPECT_EQ (SongMixInfoEditor::keyIndexForBoxId (-1), 0);
    EXPECT_EQ (SongMixInfoEditor::keyIndexForBoxId (12), 12);
    EXPECT_EQ (SongMixInfoEditor::keyNames()[0], "A Maj");
    EXPECT_EQ (SongMixInfoEditor::keyNames()[23], "G# Min");
    EXPECT_EQ (SongMixInfoEditor::bpmText (127.995), "128.00");
    EXPECT_EQ (SongMixInfoEditor::bpmText (60000000.0 / 468750.0), "128.00");
    EXPECT_EQ (SongMixInfoEditor::bpmText (99.5), "99.50");
}

TEST (BpmTapWindowRules, MeanIntervalOfOneRun)
{
    using Tap = BpmTapWindow::Tap;
    // A tap is a time in seconds and a run number, and an interval counts between neighbours of
    // the same run. In the five-tap row that leaves three intervals of 0.5 s, and 60 / 0.5 is 120.
    // Equal times give 0 instead of a division by zero.
    const struct
    {
        std::vector<Tap> taps;
        double bpm;
    } cases[] = {
        { { { 10.0, 1 }, { 10.5, 1 }, { 11.0, 1 }, { 11.5, 1 } }, 120.0 },
        { { { 10.0, 1 } }, 0.0 },
        { {}, 0.0 },
        // A restart of playback: the jump back is no interval.
        { { { 10.0, 1 }, { 10.5, 1 }, { 2.0, 2 }, { 2.5, 2 }, { 3.0, 2 } }, 120.0 },
        // One tap in each of two runs: no interval at all.
        { { { 10.0, 1 }, { 2.0, 2 } }, 0.0 },
        { { { 5.0, 1 }, { 5.0, 1 } }, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (BpmTapWindow::tappedBpmOf (c.taps), c.bpm) << c.taps.size();
}
