/*
 * Feeds generated songs, whose tempo and beat times are known in advance, to the beat tracker and
 * measures how far its marks lie from that truth. Audio goes in through process, finish closes the
 * feed, and retrack or setTempo then lays the marks again from what the tracker has kept. Marks
 * come two to a beat, so every check first takes the downbeat's mark index and uses its parity to
 * tell beats from half beats. List 0 may follow a changing tempo, while list 1 is expected to hold
 * a single one.
 */
#include "library/analysis/SpectralBeatTracker.h"
#include "support/SongGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace testing_support;

namespace
{
// A failed ASSERT leaves only this function, which must return void for it; the calling test
// carries on. The last block is whatever remains: 40000 samples go in as 16384, 16384 and 7232.
void feed (BeatTracker& tracker, const GeneratedSong& song)
{
    const int total = song.audio.getNumSamples();
    std::vector<const float*> channels ((size_t) song.audio.getNumChannels());
    for (int pos = 0; pos < total; pos += 16384)
    {
        for (int c = 0; c < song.audio.getNumChannels(); ++c)
            channels[(size_t) c] = song.audio.getReadPointer (c, pos);
        ASSERT_EQ (tracker.process (channels.data(), std::min (16384, total - pos)), 0);
    }
}

struct Tracked
{
    double bpm = 0.0;
    // The huge default fails any upper limit until judge has overwritten it.
    double worstBeatErrorMs = 1.0e9;  // largest distance of a beat mark from the true grid
    double downbeatErrorBeats = 0.0;  // first bar line of the tracker against the true bars (mod 4)
};

// Lays a fixed grid from the first bar at the song's one tempo, so it suits only songs without
// drift; worstBeatError handles the others. At 120 BPM a beat is 22050 frames, and a mark 220
// frames off counts as 5 ms.
Tracked judge (const BeatTracker& tracker, const GeneratedSong& song, int list = 0)
{
    Tracked t;
    t.bpm = tracker.getTempo (list);
    const double spb = song.secondsPerBeat * song.sampleRate;
    const double origin = song.firstBarSeconds * song.sampleRate;
    const int d = tracker.getDownbeatMarkIndex (tracker.getDownbeatValue (list), list);
    double worst = 0.0;
    // Marks with the downbeat's parity are the beats; starting at the wrong one would measure the
    // half beats, about 250 ms off at 120 BPM.
    for (int i = d % 2; i < tracker.getNumMarks (list); i += 2)
    {
        const double beats = (tracker.getMark (i, list).frame - origin) / spb;
        // The half beat of slack keeps a first beat that was marked slightly early in the
        // judgement.
        if (tracker.getMark (i, list).frame < origin - spb / 2)
            continue; // before the music
        worst = std::max (worst, std::abs (beats - std::round (beats)) * song.secondsPerBeat * 1000.0);
    }
    t.worstBeatErrorMs = worst;
    const double bars = (tracker.getMark (d, list).frame - origin) / spb / 4.0;
    // Rounding to the nearest bar keeps this between 0 and 2: a bar line one beat late and one
    // three beats late both give 1, and a whole bar off gives 0.
    t.downbeatErrorBeats = std::abs (bars - std::round (bars)) * 4.0;
    return t;
}

void expectAccurate (const SongRecipe& r)
{
    const auto song = generateSong (r);
    SpectralBeatTracker tracker (44100.0, r.numChannels);
    feed (tracker, song);
    ASSERT_EQ (tracker.finish (1), 0);
    ASSERT_EQ (tracker.retrack (0.0f, 0, 0, 0), 0);
    const auto t = judge (tracker, song);
    // The tolerance is tight because tempo errors add up: 0.02 BPM at 120 is already 5 ms after 30
    // seconds, half of the beat error allowed below.
    EXPECT_NEAR (t.bpm, r.bpm, 0.02) << describeRecipe (r);
    EXPECT_NEAR (tracker.getTempoEstimate(), r.bpm, 0.02) << describeRecipe (r);
    EXPECT_LT (t.worstBeatErrorMs, 10.0) << describeRecipe (r);
    EXPECT_LT (t.downbeatErrorBeats, 0.05) << describeRecipe (r);
}

SongRecipe recipe (double bpm, DrumStyle drums, int introBars = 0, double leadIn = 0.0, juce::uint32 seed = 1)
{
    // 5 and 24 share no factor, so seeds 0 to 23 each give a different value here; seed 7 gives
    // 11.
    auto r = makeRecipe (bpm, drums, (int) (seed * 5 % 24), seed, 32.0);
    r.introBars = introBars;
    r.leadInSeconds = leadIn;
    return r;
}
} // namespace

// The tempo a DJ counts, its precision, the beats and the first bar line, over the
// range of dance music: slow hip-hop to drum and bass.
TEST (SpectralBeatTracker, HipHopAndBreaks)
{
    for (const auto& r : { recipe (70.0, DrumStyle::backbeat, 0, 0.0, 1), recipe (78.5, DrumStyle::breakbeat, 1, 0.2, 2),
                           recipe (87.0, DrumStyle::backbeat, 0, 0.0, 3), recipe (90.0, DrumStyle::backbeat, 2, 0.0, 4),
                           recipe (96.0, DrumStyle::breakbeat, 0, 0.45, 5), recipe (104.0, DrumStyle::backbeat, 0, 0.0, 6) })
        expectAccurate (r);
}

TEST (SpectralBeatTracker, HouseAndTechno)
{
    for (const auto& r : { recipe (118.0, DrumStyle::fourOnTheFloor, 0, 0.0, 7), recipe (124.0, DrumStyle::fourOnTheFloor, 2, 0.0, 8),
                           recipe (126.5, DrumStyle::fourOnTheFloor, 0, 0.13, 9), recipe (128.0, DrumStyle::fourOnTheFloor, 4, 0.0, 10),
                           recipe (132.0, DrumStyle::breakbeat, 0, 0.0, 11), recipe (138.0, DrumStyle::fourOnTheFloor, 1, 0.3, 12),
                           recipe (145.0, DrumStyle::fourOnTheFloor, 0, 0.0, 13) })
        expectAccurate (r);
}

// Half tempo is the error to catch here: 174 read as 87 fails, although 87 is a right answer in
// the hip-hop list.
TEST (SpectralBeatTracker, DrumAndBass)
{
    for (const auto& r : { recipe (160.0, DrumStyle::twoStep, 0, 0.0, 14), recipe (170.0, DrumStyle::twoStep, 2, 0.0, 15),
                           recipe (172.0, DrumStyle::twoStep, 0, 0.25, 16), recipe (174.0, DrumStyle::twoStep, 0, 0.0, 17),
                           recipe (176.0, DrumStyle::twoStep, 1, 0.0, 18), recipe (180.0, DrumStyle::twoStep, 0, 0.0, 19) })
        expectAccurate (r);
}

TEST (SpectralBeatTracker, MarksTwoPerBeatWithTheirTempo)
{
    auto r = recipe (124.0, DrumStyle::fourOnTheFloor, 0, 0.3, 3);
    r.seconds = 24.0;
    const auto song = generateSong (r);
    std::unique_ptr<BeatTracker> tracker;
    ASSERT_EQ (createBeatTracker (tracker, 44100.0f, 2, 1), 0);
    feed (*tracker, song);
    ASSERT_EQ (tracker->finish (1), 0);

    for (int list : { 0, 1 })
    {
        const int n = tracker->getNumMarks (list);
        const double halfBeat = 44100.0 * 60.0 / tracker->getTempo (list) / 2.0;
        // 24 seconds at 124 BPM hold about 99 half beats.
        ASSERT_GT (n, 90);
        EXPECT_GE (tracker->getMark (0, list).frame, 0);
        // The first mark has to fall within the first half beat, about 10669 frames, although the
        // lead-in lasts 13230: the grid reaches back to the start of the audio.
        EXPECT_LT (tracker->getMark (0, list).frame, halfBeat + 1);
        EXPECT_LE (tracker->getMark (n - 1, list).frame, song.audio.getNumSamples());
        for (int i = 1; i < n; ++i)
        {
            // Frames are whole numbers and half a beat is 10669.35 of them, so neighbouring gaps
            // may differ by one.
            EXPECT_NEAR (tracker->getMark (i, list).frame - tracker->getMark (i - 1, list).frame, halfBeat, 1.0) << i;
            EXPECT_FLOAT_EQ (tracker->getMark (i, list).bpm, tracker->getTempo (list));
        }
        // An index outside the list, on either side, gives a mark at frame 0.
        EXPECT_EQ (tracker->getMark (n, list).frame, 0);
        EXPECT_EQ (tracker->getMark (-1, list).frame, 0);
    }
}

TEST (SpectralBeatTracker, RetracksAtAGivenTempoWithoutTheAudio)
{
    auto r = recipe (128.0, DrumStyle::fourOnTheFloor, 0, 0.0, 5);
    r.seconds = 24.0;
    const auto song = generateSong (r);
    SpectralBeatTracker tracker (44100.0, 2);
    feed (tracker, song);
    ASSERT_EQ (tracker.finish (1), 0);
    const float estimate = tracker.getTempoEstimate();
    const int firstMarks = tracker.getNumMarks (0);
    const int firstDownbeat = tracker.getMark (tracker.getDownbeatMarkIndex (4, 0), 0).frame;

    // A user's tempo: the marks follow it, still on the music's beats near the first bar.
    ASSERT_EQ (tracker.setTempo (127.9f), 0);
    EXPECT_FLOAT_EQ (tracker.getTempo (0), 127.9f);
    // At 127.9 half a beat is 10344 frames against 10336 at 128, so a tolerance of one frame tells
    // the two tempos apart.
    EXPECT_NEAR (tracker.getMark (5, 0).frame - tracker.getMark (4, 0).frame, 44100.0 * 60.0 / 127.9 / 2.0, 1.0);
    // The estimate must survive a user's tempo, since it is the way back to the first grid.
    EXPECT_EQ (tracker.getTempoEstimate(), estimate);

    // Back at the estimate the marks are those of the first track.
    ASSERT_EQ (tracker.setTempo (estimate), 0);
    // The anchor of 1000 must not move the marks: count and first downbeat are compared with those
    // from before.
    ASSERT_EQ (tracker.retrack (0.0f, 1000, 0, 0), 0);
    EXPECT_EQ (tracker.getNumMarks (0), firstMarks);
    EXPECT_EQ (tracker.getMark (tracker.getDownbeatMarkIndex (4, 0), 0).frame, firstDownbeat);

    // Fed once: more audio is refused.
    const float* channels[2] = { song.audio.getReadPointer (0), song.audio.getReadPointer (1) };
    EXPECT_NE (tracker.process (channels, 100), 0);
    EXPECT_NE (tracker.setTempo (0.0f), 0);

    // A tempo from a damaged beat time is refused and the marks stay.
    for (const float bad : { 1.0e9f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -128.0f })
        EXPECT_NE (tracker.setTempo (bad), 0) << bad;
    // The first count still applies because the tempo was put back to the estimate above.
    EXPECT_EQ (tracker.getNumMarks (0), firstMarks);
}

TEST (SpectralBeatTracker, CreationAndEdges)
{
    std::unique_ptr<BeatTracker> t;
    EXPECT_NE (createBeatTracker (t, 44100.0f, 6, 1), 0);
    EXPECT_EQ (t, nullptr);
    EXPECT_NE (createBeatTracker (t, 44100.0f, 0, 1), 0);
    EXPECT_EQ (createBeatTracker (t, 44100.0f, 1, 1), 0);
    ASSERT_NE (t, nullptr);

    // Nothing fed: no tempo, no marks, nothing to re-track.
    EXPECT_NE (t->retrack (0.0f, 0, 0, 0), 0);
    EXPECT_NE (t->finish (1), 0);
    EXPECT_EQ (t->getNumMarks (0), 0);

    // Silence: no beat to track.
    SpectralBeatTracker quiet (44100.0, 1);
    std::vector<float> zeros (44100 * 25, 0.0f);
    const float* channel[] = { zeros.data() };
    ASSERT_EQ (quiet.process (channel, (int) zeros.size()), 0);
    // The exact code matters here, not just a failure: it tells a song without a beat from other
    // errors.
    EXPECT_EQ (quiet.finish (1), beatTrackerNoBeat);
}

TEST (SpectralBeatTracker, RetracksWhatWasFedBeforeAnUnfinishedFeed)
{
    auto r = recipe (100.0, DrumStyle::backbeat, 0, 0.0, 4);
    r.seconds = 30.0;
    const auto song = generateSong (r);
    SpectralBeatTracker tracker (44100.0, 2);
    const float* channels[2] = { song.audio.getReadPointer (0), song.audio.getReadPointer (1) };
    ASSERT_EQ (tracker.process (channels, 44100 * 20), 0);
    // No finish comes first: retrack has to work from the 20 seconds fed so far.
    ASSERT_EQ (tracker.retrack (0.0f, 0, 0, 0), 0);
    EXPECT_NEAR (tracker.getTempo (0), 100.0, 0.05);
    // 20 seconds at 100 BPM make about 66 half beats.
    EXPECT_GT (tracker.getNumMarks (0), 60);
}

namespace
{
// The largest distance of a list's beat marks from the song's true beats, in ms.
double worstBeatError (const BeatTracker& tracker, const GeneratedSong& song, int list)
{
    // Only the parity of this index is used, to pick the beats.
    const int d = tracker.getDownbeatMarkIndex (4, list);
    double worst = 0.0;
    for (int i = d % 2; i < tracker.getNumMarks (list); i += 2)
    {
        const double t = tracker.getMark (i, list).frame / song.sampleRate;
        // This also keeps lower_bound from returning the end, which is dereferenced below.
        if (t < song.beatSeconds.front() || t > song.beatSeconds.back())
            continue;
        const auto near = std::lower_bound (song.beatSeconds.begin(), song.beatSeconds.end(), t);
        double best = std::abs (*near - t);
        // The nearest beat is the one found or the one before it: with beats at 1.0 and 1.5 s, a
        // mark at 1.1 finds 1.5 but is 100 ms from 1.0.
        if (near != song.beatSeconds.begin())
            best = std::min (best, std::abs (*(near - 1) - t));
        worst = std::max (worst, best * 1000.0);
    }
    return worst;
}
} // namespace

// A live drummer speeding up: the grid follows unless the groove is "Tight".
TEST (SpectralBeatTracker, FollowsADriftingTempo)
{
    auto r = recipe (120.0, DrumStyle::backbeat, 0, 0.0, 21);
    r.bpm = 96.0;
    r.tempoDrift = 4.0;
    r.seconds = 40.0;
    r.jitterMs = 3.0;
    const auto song = generateSong (r);
    SpectralBeatTracker tracker (44100.0, 2);
    feed (tracker, song);
    ASSERT_EQ (tracker.finish (1), 0);

    ASSERT_EQ (tracker.retrack (0.0f, 0, 0, 0), 0);
    EXPECT_FALSE (tracker.getFindings().constantTempo);
    EXPECT_LT (worstBeatError (tracker, song, 0), 12.0);
    EXPECT_GT (worstBeatError (tracker, song, 1), 40.0);   // one tempo cannot fit it
    const int n = tracker.getNumMarks (0);
    // The tempo rises from 96 to 100, so the early marks must show less than 97, the late ones
    // more than 99, and the list's tempo the middle, 98.
    EXPECT_LT (tracker.getMark (4, 0).bpm, 97.0f);
    EXPECT_GT (tracker.getMark (n - 5, 0).bpm, 99.0f);
    EXPECT_NEAR (tracker.getTempo (0), 98.0, 0.3);

    ASSERT_EQ (tracker.retrack (40.0f, 0, 0, 0), 0);        // "Tight"
    EXPECT_TRUE (tracker.getFindings().constantTempo);
    EXPECT_EQ (tracker.getMark (4, 0).bpm, tracker.getMark (n - 5, 0).bpm);
}

TEST (SpectralBeatTracker, ASteadySongKeepsOneTempo)
{
    auto r = recipe (128.0, DrumStyle::fourOnTheFloor, 2, 0.1, 22);
    r.jitterMs = 2.0;
    const auto song = generateSong (r);
    SpectralBeatTracker tracker (44100.0, 2);
    feed (tracker, song);
    ASSERT_EQ (tracker.finish (1), 0);
    for (float groove : { 0.0f, 40.0f, 1.0f })
    {
        ASSERT_EQ (tracker.retrack (groove, 0, 0, 0), 0);
        // Groove 1 follows the beats even in a steady song, so the flag tells how the grid was
        // laid, not how the song was played. Tempo and beats must be as good either way.
        EXPECT_EQ (tracker.getFindings().constantTempo, groove != 1.0f) << groove;
        EXPECT_NEAR (tracker.getTempo (0), 128.0, 0.02) << groove;
        EXPECT_LT (worstBeatError (tracker, song, 0), 8.0) << groove;
    }
}

// A drummer up to 40 ms behind or ahead of a steady 84: the followed beats wander by tens of
// milliseconds, and no smooth curve fits them, without drifting anywhere: the grid stays
// steady (and so the same in a compressed copy, whose onsets wander differently).
TEST (SpectralBeatTracker, ALooselyPlayedSteadySongKeepsOneTempo)
{
    const double jitter = 40.0;
    for (juce::uint32 seed : { 23u, 24u, 25u })
    {
        auto r = recipe (84.0, DrumStyle::backbeat, 0, 0.0, seed);
        r.seconds = 60.0;
        r.jitterMs = jitter;
        const auto song = generateSong (r);
        SpectralBeatTracker tracker (44100.0, 2);
        feed (tracker, song);
        ASSERT_EQ (tracker.finish (1), 0);
        ASSERT_EQ (tracker.retrack (0.0f, 0, 0, 0), 0);
        EXPECT_TRUE (tracker.getFindings().constantTempo) << describeRecipe (r);
        EXPECT_NEAR (tracker.getTempo (0), 84.0, 0.02) << describeRecipe (r);
        // A steady grid cannot meet beats that are played early or late, so the limit is the
        // jitter plus 10 ms. At 50 ms it still catches a grid on the half beats, which lie 357 ms
        // away at 84 BPM.
        EXPECT_LT (worstBeatError (tracker, song, 0), jitter + 10.0) << describeRecipe (r);
    }
}
