#include "library/analysis/BpmDetector.h"
#include "support/FakeBeatTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using testing_support::FakeBeatTracker;

TEST (TempoRules, FoldIntoSixtyToOneEighty)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::pair<float, double> cases[] = {
        { 200.0f, 600000.0 },   { 45.0f, 666666.6666666666 }, { 180.0f, 333333.3333333333 },
        { 60.0f, 1000000.0 },   { 0.0f, 1000000.0 },          { 124.0f, 483870.9677419355 },
        { 400.0f, 600000.0 },   { 25.0f, 600000.0 },          { 30.0f, 1000000.0 },
        { 181.0f, 662983.4254143646 },
        // Not a usable tempo: taken as 60 BPM, and no endless folding.
        { -120.0f, 1000000.0 }, { nan, 1000000.0 },          { inf, 1000000.0 },
    };
    for (auto [bpm, expected] : cases)
        EXPECT_NEAR (TempoRules::foldBeatTime (TempoRules::beatTimeFromTempo (bpm)), expected, 1.0e-6) << bpm;

    EXPECT_EQ (TempoRules::foldBeatTime (0.0), 1000000.0);
    EXPECT_EQ (TempoRules::foldBeatTime (std::numeric_limits<double>::infinity()), 1000000.0);
    EXPECT_EQ (TempoRules::framesToMicros (44100), 1000000);
    EXPECT_EQ (TempoRules::framesToMicros (1), 22);
}

namespace
{
// Half-beat marks 11025 frames apart: 120 BPM.
FakeBeatTracker quarterSecondMarks (int count, float bpm = 120.0f)
{
    FakeBeatTracker t;
    t.marks = FakeBeatTracker::evenMarks (count, 0, 11025, bpm);
    return t;
}
} // namespace

TEST (GridRules, StartMarkIsTheNearestToTheAnchor)
{
    auto t = quarterSecondMarks (40);
    t.downbeatMark = 6;
    struct Case { int anchor; int start; };
    const Case cases[] = {
        { 16000, 1 },                    // midpoint 16537 lies after the anchor
        { 16537, 2 },                    // exactly on the midpoint: the later mark
        { 16536, 1 },
        { 0, 0 },   { -5, 0 },           // before the first mark
        { 11025, 1 },                    // on a mark
        { 40 * 11025, 40 },              // after every mark
        { -1, 6 },                       // no anchor: the tracker's downbeat
    };
    for (auto c : cases)
        EXPECT_EQ (GridRules::findStartMark (t, 0, c.anchor), c.start) << c.anchor;
}

TEST (GridRules, BeatsFromTheStartMarksParityBarsFromTheStartMark)
{
    auto t = quarterSecondMarks (40);
    BeatGrid grid;
    // 40 marks = 20 beats = 10 s; the song is exactly as long as the last beat.
    ASSERT_TRUE (GridRules::buildBeatGrid (t, 0, 16000, true, TempoRules::framesToMicros (39 * 11025), grid));

    ASSERT_EQ (grid.beatVector.size(), 20u);
    for (size_t i = 0; i < grid.beatVector.size(); ++i)
        EXPECT_EQ (grid.beatVector[i], (int) (11025 + i * 22050)) << i;
    EXPECT_EQ (grid.bpmVector, std::vector<float> (20, 120.0f));
    EXPECT_EQ (grid.oneBeatIndex, 0);
    // Bar lines at marks 1, 9, 17, 25, 33.
    EXPECT_EQ (grid.barVector, (std::vector<int32_t> { 250000, 2250000, 4250000, 6250000, 8250000 }));
    EXPECT_EQ (grid.beatoffset, 250000);
    EXPECT_EQ (grid.lastBarIndex, 16);
}

// A tracker tempo folded into 60-180 BPM takes the grid with it: a bar is four
// beats of the tempo the song shows, whichever octave the marks were laid at.
TEST (GridRules, TheGridFoldsWithTheTempo)
{
    struct Case
    {
        double fold;          // folded beat time over the tracker's
        int beatFrames;       // expected beat spacing
        int beatsBeforeStart; // beats kept before the start mark (mark 5)
    };
    // Marks 11025 frames apart: the tracker's beat is 22050 frames (120 BPM).
    const Case cases[] = { { 1.0, 22050, 2 }, { 2.0, 44100, 1 }, { 0.5, 11025, 5 }, { 0.25, 5512, 10 } };
    for (const auto& c : cases)
    {
        auto t = quarterSecondMarks (64);
        BeatGrid grid;
        const auto end = TempoRules::framesToMicros (63 * 11025);
        ASSERT_TRUE (GridRules::buildBeatGrid (t, 0, 5 * 11025, true, end, grid, c.fold)) << c.fold;
        ASSERT_GE (grid.beatVector.size(), 8u);
        EXPECT_NEAR (grid.beatVector[1] - grid.beatVector[0], c.beatFrames, 1) << c.fold;
        EXPECT_NEAR (grid.bpmVector[0], 120.0 / c.fold, 1.0e-3) << c.fold;
        EXPECT_EQ (grid.oneBeatIndex, c.beatsBeforeStart) << c.fold;
        EXPECT_EQ (grid.beatVector[(size_t) grid.oneBeatIndex], 5 * 11025) << c.fold;
        ASSERT_GE (grid.barVector.size(), 2u);
        EXPECT_NEAR ((grid.barVector[1] - grid.barVector[0]) * 44100.0 / 1.0e6, 4.0 * c.beatFrames, 4.0) << c.fold;
        EXPECT_EQ (grid.lastBarIndex, grid.oneBeatIndex + 4 * (int) grid.barVector.size() - 4) << c.fold;
    }
}

TEST (GridRules, BeatsBeforeTheStartMarkAreKept)
{
    auto t = quarterSecondMarks (40);
    BeatGrid grid;
    // Anchor near mark 6 (1.5 s): beats at marks 0, 2, 4 come before the first bar line.
    ASSERT_TRUE (GridRules::buildBeatGrid (t, 0, 66150, true, TempoRules::framesToMicros (38 * 11025), grid));
    EXPECT_EQ (grid.beatVector.front(), 0);
    EXPECT_EQ (grid.oneBeatIndex, 3);
    EXPECT_EQ (grid.beatVector[(size_t) grid.oneBeatIndex], 66150);
    EXPECT_EQ (grid.beatoffset, 1500000);
    EXPECT_EQ (grid.lastBarIndex, grid.oneBeatIndex + 4 * (int) grid.barVector.size() - 4);
}

TEST (GridRules, BeatsExtendToTheEndOfTheSong)
{
    // Start mark at 100 BPM locally, last mark at 120 BPM: extra beats use the last tempo for the
    // count and the start mark's tempo for their entries.
    auto t = quarterSecondMarks (20);
    t.marks[0].bpm = 100.0f;
    BeatGrid grid;
    const int64_t lastBeatMicros = TempoRules::framesToMicros (18 * 11025); // 4.5 s
    const int64_t length = lastBeatMicros + 750000;                         // 1.5 beats later
    ASSERT_TRUE (GridRules::buildBeatGrid (t, 0, 0, true, length, grid));

    ASSERT_EQ (grid.beatVector.size(), 12u);
    EXPECT_EQ (grid.beatVector[10], 5 * 44100);                  // one beat after the last mark's beat
    EXPECT_EQ (grid.beatVector[11], (int) (5.5 * 44100));        // half a beat past the end
    EXPECT_EQ (grid.bpmVector[10], 100.0f);
    EXPECT_EQ (grid.bpmVector[11], 100.0f);

    // A song that ends on its last tracked beat gets none.
    ASSERT_TRUE (GridRules::buildBeatGrid (t, 0, 0, true, lastBeatMicros, grid));
    EXPECT_EQ (grid.beatVector.size(), 10u);
}

TEST (GridRules, AnchorNotOnlyMovesTheWholeGrid)
{
    auto t = quarterSecondMarks (40);
    BeatGrid plain, shifted;
    const int64_t length = TempoRules::framesToMicros (39 * 11025);
    ASSERT_TRUE (GridRules::buildBeatGrid (t, 0, 22050 + 300, true, length, plain));
    ASSERT_TRUE (GridRules::buildBeatGrid (t, 0, 22050 + 300, false, length, shifted));

    ASSERT_EQ (plain.beatVector.size(), shifted.beatVector.size());
    for (size_t i = 0; i < plain.beatVector.size() - 1; ++i)
        EXPECT_EQ (shifted.beatVector[i], plain.beatVector[i] + 300) << i;
    ASSERT_EQ (plain.barVector.size(), shifted.barVector.size());
    for (size_t i = 0; i < plain.barVector.size(); ++i)
        EXPECT_NEAR (shifted.barVector[i], plain.barVector[i] + 6802, 1) << i; // 300 frames
    EXPECT_EQ (shifted.beatoffset, TempoRules::framesToMicros (22050 + 300));
}

TEST (GridRules, NoMarksOrAnchorPastThemLeaveTheGridAlone)
{
    BeatGrid before;
    before.beatVector = { 1, 2, 3 };
    before.bpmVector = { 90.0f, 90.0f, 90.0f };
    before.barVector = { 7 };
    before.oneBeatIndex = 1;
    before.lastBarIndex = 1;
    before.beatoffset = 7;

    FakeBeatTracker empty;
    auto grid = before;
    EXPECT_FALSE (GridRules::buildBeatGrid (empty, 0, 0, true, 10000000, grid));
    EXPECT_EQ (grid.beatVector, before.beatVector);
    EXPECT_EQ (grid.bpmVector, before.bpmVector);
    EXPECT_EQ (grid.barVector, before.barVector);

    auto t = quarterSecondMarks (8);
    EXPECT_FALSE (GridRules::buildBeatGrid (t, 0, 8 * 11025, true, 10000000, grid));
    EXPECT_EQ (grid.beatVector, before.beatVector);
    EXPECT_EQ (grid.beatoffset, 7);
}

TEST (GridRules, LoudFrameBelongsToItsBar)
{
    auto t = quarterSecondMarks (80);
    t.downbeatMark = 2; // bar lines at marks 2, 10, 18 ...: frames 22050 + k * 88200
    struct Case { int frame; int barLine; };
    const Case cases[] = {
        { 22050, 22050 },            // on beat 1
        { 22050 + 22050, 22050 },    // beat 2
        { 22050 + 44100, 22050 },    // beat 3
        { 22050 + 66150, 110250 },   // beat 4 leads into the next bar
        { 22050 + 55125, 110250 },   // after the middle of beat 3
        { 0, 22050 },                // before the first bar line
        { 110250 - 20, 110250 },     // just before a bar line
    };
    for (auto c : cases)
        EXPECT_EQ (GridRules::barLineFor (t, 0, c.frame), c.barLine) << c.frame;

    FakeBeatTracker empty;
    EXPECT_EQ (GridRules::barLineFor (empty, 0, 12345), 12345);
}

TEST (BpmDetector, GrooveModes)
{
    struct Case { int groove; float parameter; int list; };
    const Case cases[] = { { 1, 40.0f, 1 }, { 2, 0.0f, 0 }, { 3, 1.0f, 0 }, { 0, 0.0f, 0 }, { 7, 0.0f, 0 } };
    for (auto c : cases)
    {
        BpmDetector d (std::make_unique<FakeBeatTracker>());
        d.setGrooveMode (c.groove);
        EXPECT_EQ (d.getGrooveParameter(), c.parameter) << c.groove;
        EXPECT_EQ (d.getMarkList(), c.list) << c.groove;
    }
}

TEST (BpmDetector, PassesItsParametersToTheTracker)
{
    auto owned = std::make_unique<FakeBeatTracker>();
    auto* t = owned.get();
    t->marks = FakeBeatTracker::evenMarks (16, 1000, 11025, 120.0f);
    t->downbeatMark = 2;
    t->estimate = 127.5f;
    BpmDetector::Ptr d = new BpmDetector (std::move (owned));

    EXPECT_EQ (d->getAnchorFrame(), -1);
    EXPECT_FALSE (d->isFed());
    d->reapplyTempoEstimate();                 // nothing estimated yet
    EXPECT_TRUE (t->temposSet.empty());

    t->finishResult = 3;
    EXPECT_EQ (d->finish(), 3);
    EXPECT_FALSE (d->isFed());
    EXPECT_EQ (d->getTempoEstimate(), 0.0f);
    t->finishResult = 0;
    EXPECT_EQ (d->finish(), 0);
    EXPECT_TRUE (d->isFed());
    d->reapplyTempoEstimate();
    EXPECT_EQ (t->temposSet, std::vector<float> { 127.5f });

    d->setGrooveMode (3);
    EXPECT_EQ (d->retrack(), 0);               // anchor -1 goes to the tracker as 0
    d->setAnchorFrame (5000);
    d->retrack();
    ASSERT_EQ (t->retracks.size(), 2u);
    EXPECT_EQ (t->retracks[0].anchor, 0);
    EXPECT_EQ (t->retracks[1].anchor, 5000);
    EXPECT_EQ (t->retracks[1].groove, 1.0f);

    EXPECT_EQ (d->getFirstBarTime(), TempoRules::framesToMicros (5000));
    d->setAnchorFrame (-1);
    EXPECT_EQ (d->getFirstBarTime(), TempoRules::framesToMicros (1000 + 2 * 11025));

    d->setAnchorOnly (true);
    d->setAnchorFrame (77);
    EXPECT_TRUE (d->resetParameters());
    EXPECT_EQ (d->getAnchorFrame(), -1);
    EXPECT_FALSE (d->isAnchorOnly());
}

TEST (BpmDetector, WithoutATrackerNothingIsFed)
{
    BpmDetector d (6); // the tracker takes at most two channels
    EXPECT_EQ (d.getTracker(), nullptr);
    const float* none[] = { nullptr };
    EXPECT_NE (d.process (none, 10), 0);
    EXPECT_NE (d.finish(), 0);
    EXPECT_FALSE (d.isFed());
    EXPECT_NE (d.retrack(), 0);
    EXPECT_EQ (d.getTempo(), 0.0f);
    BeatGrid grid;
    grid.beatoffset = 42;
    EXPECT_FALSE (d.buildBeatGrid (grid, 1000000));
    EXPECT_EQ (grid.beatoffset, 42);
}
