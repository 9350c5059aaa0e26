/*
 * Checks the Timebase, the single play head that holds the tempo map, the position and the
 * transport flags. Position is kept as time and beat together: advancing moves the time by samples
 * over the sample rate, and the map gives the beat. The tests cover map edits, the rules between
 * flags, the position handed to plug-ins, held peaks and the notices sent on jumps. The last one
 * runs a reader thread against a writer to show that no half-written state is seen. The instance
 * is global, so the fixture deletes it before and after each test.
 */
#include "timebase/Timebase.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Each test starts from a fresh play head.
class TimebaseTest : public ::testing::Test
{
protected:
    void SetUp() override { Timebase::deleteInstance(); }
    void TearDown() override { Timebase::deleteInstance(); }
    Timebase& tb() { return *Timebase::getInstance(); }
};

// Change messages are delivered later through the message queue, so a test must drain the messages
// before it reads the count.
struct ChangeCounter : juce::ChangeListener
{
    int count = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
};

// Records the index passed on each resync, so both the number of calls and their argument can be
// checked.
struct RecordingGraph : Timebase::ClipSync
{
    std::vector<int> calls;
    void updateClipsFrom (int index) override { calls.push_back (index); }
};
} // namespace

TEST_F (TimebaseTest, OneInstanceCreatedOnFirstUse)
{
    auto* a = Timebase::getInstance();
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (Timebase::getInstance(), a);
    EXPECT_EQ (Timebase::create(), a);
    // Adds a second point to the map, so the size of 1 further down shows that nothing carried
    // over.
    a->setTempoPoint (8.0, 90.0);
    Timebase::deleteInstance();
    auto* b = Timebase::getInstance();
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (b->getTempoPoints().size(), 1u) << "a new instance starts from the default map";
}

TEST_F (TimebaseTest, DefaultMapAndRamp)
{
    EXPECT_DOUBLE_EQ (tb().timeToBeat (1.0), 2.0);
    EXPECT_DOUBLE_EQ (tb().beatToTime (2.0), 1.0);
    EXPECT_EQ (tb().timeToBeat (-3.0), 0.0);
    EXPECT_EQ (tb().beatToTime (-1.0), 0.0);
    EXPECT_EQ (tb().tempoAt (-1.0), 120.0);

    // The beat length grows evenly from 0.5 to 1.0 s, on average 0.75 s, so 4 beats take 3 s. At
    // beat 2 it is 0.75 s, which is 80 BPM. After the ramp 60 BPM holds, so beat 5 comes one
    // second later, at 4 s.
    tb().setTempoRamp (0.0, 120.0, 4.0, 60.0);
    EXPECT_DOUBLE_EQ (tb().beatToTime (4.0), 3.0);
    EXPECT_DOUBLE_EQ (tb().timeToBeat (3.0), 4.0);
    EXPECT_DOUBLE_EQ (tb().tempoAt (2.0), 80.0);
    EXPECT_DOUBLE_EQ (tb().timeToBeat (4.0), 5.0);
    EXPECT_DOUBLE_EQ (tb().beatToTime (5.0), 4.0);
}

TEST_F (TimebaseTest, RampEditsReplacePoints)
{
    tb().setTempoPoint (4.0, 100.0);
    tb().setTempoPoint (6.0, 110.0);
    tb().setTempoPoint (8.0, 90.0);
    // The points at 4 and 8 take the ramp's tempos and the one at 6 is dropped. With the default
    // point at beat 0, three remain.
    tb().setTempoRamp (4.0, 130.0, 8.0, 70.0);
    const auto pts = tb().getTempoPoints();
    ASSERT_EQ (pts.size(), 3u);
    EXPECT_EQ (pts[1].beat, 4.0);
    EXPECT_EQ (pts[1].bpm, 130.0);
    EXPECT_EQ (pts[2].beat, 8.0);
    EXPECT_EQ (pts[2].bpm, 70.0);

    tb().setTempoRamp (8.0, 100.0, 4.0, 100.0); // reversed: nothing
    tb().setTempoPoint (2.0, 0.0);               // not a tempo: nothing
    EXPECT_EQ (tb().getTempoPoints().size(), 3u);
    EXPECT_EQ (tb().getTempoPoints()[2].bpm, 70.0);
}

TEST_F (TimebaseTest, FlagRules)
{
    // Previewing implies playing. Scrubbing or plain playing ends the preview, and scrubbing
    // leaves the playing flag set.
    tb().setPreviewing (true);
    EXPECT_TRUE (tb().isPlaying());
    EXPECT_TRUE (tb().isPreviewing());
    tb().setScrubbing (true);
    EXPECT_FALSE (tb().isPreviewing());
    EXPECT_TRUE (tb().isScrubbing());
    EXPECT_TRUE (tb().isPlaying());
    tb().setPreviewing (true);
    tb().setPlaying (true);
    EXPECT_FALSE (tb().isPreviewing());

    // Exporting clears the other three flags and keeps them from being set until it ends.
    tb().setExporting (true);
    EXPECT_TRUE (tb().isExporting());
    EXPECT_FALSE (tb().isPlaying());
    EXPECT_FALSE (tb().isScrubbing());
    tb().setPlaying (true);
    tb().setPreviewing (true);
    tb().setScrubbing (true);
    EXPECT_FALSE (tb().isPlaying() || tb().isPreviewing() || tb().isScrubbing()) << "flags are ignored while exporting";
    tb().scrubTo (3.0);
    EXPECT_FALSE (tb().isScrubbing());
    tb().setExporting (false);
    EXPECT_FALSE (tb().isPlaying()) << "the end of an export does not start playback";
}

TEST_F (TimebaseTest, PositionAndAdvance)
{
    tb().setPosition (-5.0, false, false);
    EXPECT_EQ (tb().getTime(), 0.0);
    EXPECT_EQ (tb().getBeat(), 0.0);

    tb().advance (44100);
    EXPECT_EQ (tb().getTime(), 0.0) << "stopped: no advance";
    tb().setPlaying (true);
    tb().setScrubbing (true);
    tb().advance (44100);
    EXPECT_EQ (tb().getTime(), 0.0) << "scrubbing: no advance";
    tb().setScrubbing (false);

    tb().setTempoRamp (0.0, 120.0, 4.0, 60.0);
    // 300 blocks of 441 samples, 0.01 s each, add up to 3 s. The tolerances allow for the rounding
    // that builds up over the blocks.
    for (int i = 0; i < 3 * 44100 / 441; ++i)
        tb().advance (441);
    EXPECT_NEAR (tb().getTime(), 3.0, 1e-9);
    EXPECT_NEAR (tb().getBeat(), 4.0, 1e-9);
    EXPECT_NEAR (tb().getBpm(), 60.0, 1e-6);

    // Playback is stopped here, so it is the export flag alone that lets time advance. 48000
    // samples at 48000 Hz are exactly one second, from 3 to 4 s; at the former rate they would
    // come to about 1.088 s.
    tb().setPlaying (false);
    tb().setExporting (true);
    tb().setSampleRate (48000.0);
    tb().advance (48000);
    EXPECT_NEAR (tb().getTime(), 4.0, 1e-9) << "recording advances at its own rate";
    EXPECT_NEAR (tb().getBeat(), 5.0, 1e-9);
    // A rate of 0 is ignored and the previous one stays in force.
    tb().setSampleRate (0.0);
    EXPECT_EQ (tb().getSampleRate(), 48000.0) << "a rate of 0 would stop time dead";

    // A jump updates beat and tempo from the map at once: 1.25 s into the ramp is beat 2, at 80
    // BPM.
    tb().setPosition (1.25, false, false);
    EXPECT_NEAR (tb().getBeat(), 2.0, 1e-12);
    EXPECT_NEAR (tb().getBpm(), 80.0, 1e-9);
    tb().nudge (-0.25);
    EXPECT_NEAR (tb().getTime(), 1.0, 1e-12);
}

TEST_F (TimebaseTest, PlayHeadPosition)
{
    // One second at 120 BPM is beat 2. That is inside the first bar of four, so the last bar start
    // is still 0.
    tb().setPosition (1.0, false, false);
    // An export is reported to plug-ins as recording, not as playing.
    tb().setExporting (true);
    const auto pos = tb().getPosition();
    ASSERT_TRUE (pos.hasValue());
    EXPECT_EQ (*pos->getBpm(), 120.0);
    EXPECT_EQ (*pos->getTimeInSeconds(), 1.0);
    EXPECT_EQ (*pos->getPpqPosition(), 2.0);
    EXPECT_EQ (*pos->getPpqPositionOfLastBarStart(), 0.0);
    EXPECT_EQ (*pos->getEditOriginTime(), 0.0);
    EXPECT_EQ (pos->getTimeSignature()->numerator, 4);
    EXPECT_EQ (pos->getTimeSignature()->denominator, 4);
    EXPECT_TRUE (pos->getIsRecording());
    EXPECT_FALSE (pos->getIsPlaying());
    EXPECT_FALSE (pos->getFrameRate().hasValue());
}

TEST_F (TimebaseTest, HeldPeaks)
{
    EXPECT_EQ (tb().takeLeftPeak(), 0.0f);
    // Each channel keeps its own maximum between reads: 0.5 outlasts the later 0.3 on the left,
    // while 1.4 replaces 0.2 on the right and is not limited to 1. Taking a peak resets that
    // channel to 0.
    tb().holdPeaks (0.5f, 0.2f);
    tb().holdPeaks (0.3f, 1.4f);
    EXPECT_EQ (tb().takeLeftPeak(), 0.5f);
    EXPECT_EQ (tb().takeRightPeak(), 1.4f);
    EXPECT_EQ (tb().takeLeftPeak(), 0.0f);
    EXPECT_EQ (tb().takeRightPeak(), 0.0f);
}

TEST_F (TimebaseTest, JumpsResyncClipsAndNotify)
{
    RecordingGraph graph;
    ChangeCounter changes;
    tb().setGraph (&graph);
    tb().addChangeListener (&changes);
    int tempoNotices = 0;
    tb().setTempoChangedCallback ([&] { ++tempoNotices; });

    // The last argument asks for the clip resync: true gives one call from index 0, and the later
    // jumps that pass false add none.
    tb().setPosition (2.0, true, true);
    testing_support::drainMessages();
    EXPECT_EQ (graph.calls, std::vector<int> { 0 });
    EXPECT_EQ (changes.count, 1);

    tb().setPlaying (true);
    testing_support::drainMessages();
    // Starting playback may broadcast by itself, so its messages are drained and the count zeroed
    // before the jump under test.
    changes.count = 0;
    tb().setPosition (3.0, true, false);
    testing_support::drainMessages();
    EXPECT_EQ (changes.count, 0) << "no position broadcasts while playing";
    tb().setPlaying (false);

    // After a tempo edit the play head keeps its beat; its time moves.
    tb().setPosition (2.0, false, false);
    // 2 s at 120 BPM is beat 4. Once the map runs at 60 BPM, the same beat lies at 4 s.
    const double beat = tb().getBeat();
    tb().setTempoRamp (0.0, 60.0, 100.0, 60.0);
    tb().setBeatPosition (beat);
    EXPECT_NEAR (tb().getBeat(), beat, 1e-12);
    EXPECT_NEAR (tb().getTime(), 4.0, 1e-12);
    EXPECT_EQ (tempoNotices, 1);
    EXPECT_EQ (graph.calls.size(), 1u) << "setBeatPosition does not resync";

    // Scrubbing sets its flag and jumps with a resync, which makes the second call.
    tb().scrubTo (1.0);
    EXPECT_TRUE (tb().isScrubbing());
    EXPECT_EQ (graph.calls.size(), 2u);
    // The listener and the graph are locals, while the play head lives on until TearDown, so both
    // are detached first.
    tb().removeChangeListener (&changes);
    tb().setGraph (nullptr);
}

// The audio thread advances and converts while the message thread moves the
// position and rewrites the map: every reading is one of the states written.
TEST_F (TimebaseTest, ReadersSeeWholeStates)
{
    // Advancing needs the playing flag. This call also creates the instance before the second
    // thread starts.
    tb().setPlaying (true);
    std::atomic<bool> stop { false };
    std::atomic<int> bad { 0 }, reads { 0 };
    std::thread audio ([&] {
        while (! stop.load())
        {
            tb().advance (64);
            // Time and beat are taken in one call. Two separate calls could fall on either side of
            // a write and disagree without any fault in the play head.
            const auto p = tb().getPlayPosition();
            // every map written runs at 120 or at 60 BPM throughout
            if (! (std::abs (p.beat - p.time * 2.0) < 1e-9 || std::abs (p.beat - p.time) < 1e-9))
                ++bad;
            // 10 s is beat 20 at 120 BPM and beat 10 at 60 BPM. Both are exact here, so any other
            // value means a mixture of two maps.
            const double b = tb().timeToBeat (10.0);
            if (b != 20.0 && b != 10.0)
                ++bad;
            ++reads;
        }
    });
    // Runs at least 3000 rounds and goes on until 1000 readings are in, so a reader thread that
    // starts late still overlaps with the writes.
    for (int i = 0; i < 3000 || reads.load() < 1000; ++i)
    {
        const double bpm = (i % 2) ? 60.0 : 120.0;
        // Equal tempos at both ends make the map constant, which is what lets the reader check a
        // position without knowing which map it met.
        tb().setTempoRamp (0.0, bpm, 1000.0, bpm);
        tb().setPosition ((i % 7) * 0.5, false, false);
        if (i % 100 == 0)
            std::this_thread::yield();
    }
    // The reader uses these locals by reference, so it must be stopped and joined before they go
    // out of scope and before the totals are read.
    stop = true;
    audio.join();
    EXPECT_EQ (bad.load(), 0);
    EXPECT_GT (reads.load(), 0);
}
