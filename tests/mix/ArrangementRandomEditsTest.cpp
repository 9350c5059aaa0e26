// Thousands of random edits on up to 100 songs; after each one the arrangement
// must be whole and every derived number equal to the formulas worked out here.
#include "mix/ArrangementManager.h"
#include "mix/ArrangementManagerListener.h"
#include "mix/MixTiming.h"
#include "support/FakeMixGraph.h"
#include "support/TestEnvironment.h"
#include "timebase/TempoArithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <thread>

using namespace testing_support;

namespace
{
constexpr int maxSongs = 100;

// Makes a sixteen-beat sample at 90 + sampleNumber beats per minute, with times in microseconds.
// Number 10 gives 100 BPM, a beat of 600000 and a length of 9600000. The lookup and check() both
// call it, so they agree on the sample without sharing any state.
songinfo_t scratchSample (int sampleNumber)
{
    songinfo_t r;
    r.beattime = 60000000.0 / (90.0 + sampleNumber);
    r.length = (int64_t) (16 * r.beattime);
    r.location.name = toWxString ("scratch" + juce::String (sampleNumber) + ".wav");
    return r;
}

// Holds the random engine and the text of the last edit. The scratch lookup it installs is static
// in Mix, so two live objects would share one lookup and the first to be destroyed would clear it
// for both.
class RandomEdits
{
public:
    // The standard fixes the engine's output but not the distributions, the shuffle or the order
    // in which arguments are evaluated, so a seed replays the same edits only with the same
    // compiler and library.
    explicit RandomEdits (unsigned seed) : rng (seed)
    {
        Mix::setScratchLookup ([] (int n, songinfo_t& r) {
            r = scratchSample (n);
            return true;
        });
    }
    ~RandomEdits() { Mix::setScratchLookup ({}); }

    // Both ends are included, whereas real() leaves out the upper one.
    int pick (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); }
    double real (double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (rng); }

    // With 14 bars and firstBar 3 the last bar starts at 3 + 4 * 13 = 55, and 56 to 62 beats
    // exist. About one song in 21 has no tempo, which exercises the inheritance worked out in
    // check().
    SongItem randomSong()
    {
        // At least 14 bars put 52 beats between first and last bar. The largest mix point is 12.5
        // bars plus 32/32 beat, or 51 beats, so a song always starts after the one before it.
        // Raise this minimum if mix points may grow.
        const int bars = pick (14, 60);
        const int firstBar = pick (0, 7);
        const int lastBar = firstBar + 4 * (bars - 1);
        const int beats = lastBar + 1 + pick (0, 6);
        const double bpm = pick (0, 20) == 0 ? 0.0 : real (80.0, 160.0);
        return makeGridSong (beats, firstBar, lastBar, bpm);
    }

    MixSettings randomSettings (const MixSettings& current)
    {
        auto s = current;
        switch (pick (0, 6))
        {
            case 0: s.mixPoint = pick (0, 12) + (pick (0, 3) == 0 ? 0.5 : 0.0); break;
            case 1: s.mixLength = pick (0, 8); break;
            // Id 1 means no scratch and is chosen half of the time; 2 to 19 stand for samples 0 to
            // 17.
            case 2: s.scratchId = pick (0, 1) == 0 ? 1 : pick (2, 19); break;
            case 3: s.scratchBars = pick (1, 4); break;
            case 4: s.cueAdjust = pick (-32, 32); break;
            case 5: s.fadeInType = pick (1, 8); s.fadeOutType = pick (1, 8); break;
            default: s.scratchVolume = real (0.0, 1.5); break;
        }
        return s;
    }

    // Applies one random edit. With fewer than two songs it inserts, because the branches for
    // mixes need at least one mix to choose from.
    void edit (ArrangementManager& a)
    {
        const int n = a.getNumSongs();
        const int kind = n < 2 ? 0 : pick (0, 9);
        // Written before the edit runs, so a failure names the step that caused it.
        last = "kind " + juce::String (kind) + " of " + juce::String (n);
        // When the list is full, kinds 0 and 1 fail this test and end up in the settings branch
        // below, as they are also <= 6.
        if (kind <= 1 && n < maxSongs)
        {
            juce::OwnedArray<SongItem> songs;
            for (int k = pick (1, std::min (3, maxSongs - n)); --k >= 0;)
                songs.add (new SongItem (randomSong()));
            // The position can be n + 1, one past the append position, to exercise clamping.
            a.insertSongsAt (pick (0, n + 1), songs, pick (0, 1) == 1, false);
        }
        else if (kind == 2)
        {
            juce::Array<int> rows;
            // Rows may repeat and may be -1 or n, which deletion has to ignore.
            for (int k = pick (1, 3); --k >= 0;)
                rows.add (pick (-1, n));
            a.deleteSongs (rows, pick (0, 1) == 1);
        }
        else if (kind == 3)
        {
            // Builds a true permutation, either a full shuffle or one swap. Drawing the same index
            // twice leaves the order as it was, which is a valid move too.
            std::vector<int> p ((size_t) n);
            for (int k = 0; k < n; ++k)
                p[(size_t) k] = k;
            if (pick (0, 1) == 0)
                std::shuffle (p.begin(), p.end(), rng);
            else
                std::swap (p[(size_t) pick (0, n - 1)], p[(size_t) pick (0, n - 1)]);
            a.moveSongs (juce::Array<int> (p.data(), n));
        }
        else if (kind <= 6)
        {
            const int m = pick (0, n - 2);
            a.setMixSettings (m, randomSettings (a.getMixSettings (m)), pick (0, 1) == 1);
        }
        else if (kind == 7)
            a.setScratchVolume (pick (0, n - 2), (float) real (0.0, 1.5));
        else if (kind == 8)
            a.setSelectedMix (pick (-1, 5), a.getSelectedMix(), pick (-1, n));
        else
        {
            const int at = pick (0, n - 1);
            auto song = randomSong();
            last << " replace " << at << " bpm " << song.getBpm() << " changed " << (int) a.isTempoMapChanged();
            a.replaceSong (at, song);
        }
    }

    std::mt19937 rng;
    juce::String last;
};

// Returns 0 for a song without a beat time instead of dividing by zero; 500000 microseconds give
// 120.
double bpmOf (const SongItem& s) { return s.getBeatTime() > 0.0 ? 60000000.0 / s.getBeatTime() : 0.0; }

// Checks the arrangement against the formulas; returns a description of the first fault.
juce::String check (ArrangementManager& a, FakeMixGraph& graph)
{
    // One lock spans all the comparisons, so clips, players and settings belong to the same state.
    const juce::ScopedLock sl (ArrangementManager::getLock());
    const int n = a.getNumSongs();
    const auto settings = a.getMix().getMixSettingsFrom (0);
    if ((int) settings.size() != std::max (n - 1, 0) || a.getMixInfo().getNumMixes() != (int) settings.size())
        return "mixes " + juce::String ((int) settings.size()) + " for " + juce::String (n) + " songs";
    const int selected = a.getSelectedMix();
    if (selected != -1 && ! (selected >= 0 && selected < n - 1))
        return "selected mix " + juce::String (selected);

    // Converts bars to beats, with the cue in steps of 1/32 beat: 2.5 bars and a cue of -8 give 10
    // - 0.25 = 9.75. Such values are exact in binary, which is why starts can be compared with !=
    // further down.
    std::vector<double> points, lengths;
    for (const auto& s : settings)
    {
        points.push_back (s.mixPoint * 4.0 + s.cueAdjust * 0.03125);
        lengths.push_back (s.mixLength * 4.0);
    }

    juce::OwnedArray<SongItem> clips;
    a.copySongsFrom (0, clips);
    // The first song plays from its beat 0, later ones from their one beat. A song starts at the
    // previous start plus that song's last bar, less the mix point: last bar 96 and point 16 put
    // the next song at 80.
    std::vector<double> start ((size_t) n), offset ((size_t) n), lastBar ((size_t) n), lastBeat ((size_t) n);
    for (int j = 0; j < n; ++j)
    {
        const auto& c = *clips[j];
        offset[(size_t) j] = j > 0 ? c.getOneBeatIndex() : 0;
        lastBar[(size_t) j] = c.getLastBarIndex() - offset[(size_t) j];
        lastBeat[(size_t) j] = (double) c.getBeatVector().size() - 1.0 - offset[(size_t) j];
        start[(size_t) j] = j == 0 ? 0.0 : start[(size_t) j - 1] + lastBar[(size_t) j - 1] - points[(size_t) j - 1];
        if (c.getArrangementStart() != start[(size_t) j])
            return "start of song " + juce::String (j);
    }

    // One player per song clip and per scratch clip, none left over.
    std::map<int, FakeClipPlayer*> byClip;
    std::set<const SongItem*> owners;
    const auto players = graph.players();
    int scratchClips = 0;
    for (int m = 0; m < a.getNumScratchSlots(); ++m)
        scratchClips += a.getScratchClip (m) != nullptr ? 1 : 0;
    if ((int) players.size() != n + scratchClips)
        return juce::String ((int) players.size()) + " players for " + juce::String (n) + " songs and "
             + juce::String (scratchClips) + " scratches";
    for (auto* p : players)
        owners.insert (p->clip);
    if ((int) owners.size() != (int) players.size())
        return "a clip with two players";

    for (int j = 0; j < n; ++j)
    {
        // The clip id alone does not decide: a player with no clip, or whose clip has id -1, is
        // passed over.
        auto* p = byClip[j] = [&]() -> FakeClipPlayer* {
            for (auto* q : players)
                if (q->clipId == clips[j]->getClipId() && q->clip != nullptr && q->clip->getId() != -1)
                    return q;
            return nullptr;
        }();
        if (p == nullptr)
            return "no player for song " + juce::String (j);
        if (p->startBeat != start[(size_t) j] || p->beatOffset != (int) offset[(size_t) j])
            return "player position of song " + juce::String (j);
        const bool last = j == n - 1;
        // Fades count beats from the song's own start. The outer ends of the arrangement get a
        // 0.001 beat fade of type 8; inner ones take length and type from the mix they belong to.
        const double inEnd = j == 0 ? 0.001 : lengths[(size_t) j - 1];
        const int inType = j == 0 ? 8 : settings[(size_t) j - 1].fadeInType;
        if (p->fadeIn.start != 0.0 || p->fadeIn.end != inEnd || p->fadeIn.type != inType)
            return "fade-in of song " + juce::String (j);
        // The fade-out starts when the next song does: with starts 0 and 80 and a length of 16 it
        // runs from 80 to 96.
        const double outStart = last ? lastBeat[(size_t) j] - 0.001 : start[(size_t) j + 1] - start[(size_t) j];
        const double outEnd = last ? lastBeat[(size_t) j] : outStart + lengths[(size_t) j];
        const int outType = last ? 8 : settings[(size_t) j].fadeOutType;
        if (std::abs (p->fadeOut.start - outStart) > 1e-9 || std::abs (p->fadeOut.end - outEnd) > 1e-9 || p->fadeOut.type != outType)
            return "fade-out of song " + juce::String (j);
    }

    // Scratch clips: four-bar samples ending where the next song starts.
    for (int m = 0; m + 1 < n; ++m)
    {
        const auto* scratch = a.getScratchClip (m);
        const int id = settings[(size_t) m].scratchId;
        // Reports a clip where there should be none as well as a missing one.
        if ((id == 1) != (scratch == nullptr))
            return "scratch clip of mix " + juce::String (m);
        if (scratch == nullptr)
            continue;
        const auto sample = scratchSample (id - 2);
        const auto offsetMicros = (int64_t) (secondsAfterBars (sample, settings[(size_t) m].scratchBars) * 1000000.0);
        // Whole beats skipped at the front of the sample. At 600000 per beat an offset of 4800000
        // skips 8, leaving 8, so the scratch starts 8 beats before the next song.
        const int skip = (int) std::trunc ((double) offsetMicros / sample.beattime);
        const double length = 16.0 - skip;
        auto* p = playerOf (scratch);
        if (scratch->getArrangementStart() != start[(size_t) m + 1] - length || p == nullptr
            || p->startBeat != scratch->getArrangementStart() || std::abs (p->fadeOut.end - length) > 1e-12
            || std::abs (p->fadeOut.start - (length - 0.001)) > 1e-12 || p->fadeIn.end != 0.001)
            return "scratch geometry of mix " + juce::String (m);
        if (std::abs (scratch->getGain() - (float) settings[(size_t) m].scratchVolume) > 1e-6f)
            return "scratch volume of mix " + juce::String (m);
    }

    // The automatic tempo, as the play head plays it, against a map built here.
    if (n == 0)
        return {};
    // A song without a tempo takes the one before it, and the first falls back to 120: tempos 0,
    // 100, 0 become 120, 100, 100.
    std::vector<double> bpm ((size_t) n);
    for (int j = 0; j < n; ++j)
    {
        const double own = bpmOf (*clips[j]);
        bpm[(size_t) j] = own > 0.0 ? own : (j > 0 ? bpm[(size_t) j - 1] : 120.0);
    }
    tempo::Points expected;
    tempo::setRamp (expected, 0.0, 120.0, 360000.0, 120.0);
    std::vector<double> probes;
    // Collects both ends and the middle for later, since the map is complete only after the last
    // ramp is set.
    auto segment = [&] (double b0, double v0, double b1, double v1) {
        tempo::setRamp (expected, b0, v0, b1, v1);
        probes.insert (probes.end(), { b0, b1, (b0 + b1) / 2.0 });
    };
    double end = 0.0;
    for (int j = 0; j < n; ++j)
    {
        double from = 0.0, to = lastBeat[0];
        if (j > 0)
        {
            // The tempo changes once the mix is over, within 32 beats or by the next song's start.
            // Start 80, length 16 and next start 110 give a ramp from 96 to 110. If the next song
            // starts before r0, r1 is that start.
            const double r0 = start[(size_t) j] + lengths[(size_t) j - 1];
            const double r1 = j == n - 1 ? r0 + 32.0 : r0 + std::min (32.0, start[(size_t) j + 1] - r0);
            segment (r0, bpm[(size_t) j - 1], r1, bpm[(size_t) j]);
            from = r1;
            to = j == n - 1 ? r1 + lastBeat[(size_t) j] : start[(size_t) j + 1] + lengths[(size_t) j];
        }
        // Skips a level stretch of no length.
        if (from != to)
            segment (from, bpm[(size_t) j], to, bpm[(size_t) j]);
        end = to;
    }
    tempo::setRamp (expected, end, bpm.back(), 360000.0, 120.0);
    auto* playHead = Timebase::getInstance();
    for (double beat : probes)
    {
        const double want = tempo::tempoAt (expected, beat), got = playHead->tempoAt (beat);
        if (std::abs (want - got) > 1e-6 * want)
            return "tempo at beat " + juce::String (beat) + ": " + juce::String (got) + " for " + juce::String (want);
    }
    // The master track holds the same points.
    const auto shown = a.getTempoMap()->getPoints();
    // Equal sizes, together with finding each expected point below, rule out extra points.
    if (shown.size() != expected.size())
        return "master tempo path of " + juce::String ((int) shown.size()) + " points for " + juce::String ((int) expected.size());
    for (const auto& point : expected)
    {
        // The path stores the base-10 logarithm of the tempo, so 2 stands for 100 BPM.
        const auto it = shown.find (point.beat);
        if (it == shown.end() || std::abs (std::pow (10.0, it->second) - point.bpm) > 1e-9 * point.bpm)
            return "master tempo path at beat " + juce::String (point.beat);
    }
    return {};
}
} // namespace

TEST (ArrangementRandomEdits, EveryEditLeavesTheArrangementWhole)
{
    FakeArrangement a;
    // TORVO_RANDOM_SEED replays another sequence.
    const auto* seed = std::getenv ("TORVO_RANDOM_SEED");
    // Text that is not a number makes atoi() return 0, which is then the seed.
    RandomEdits edits (seed != nullptr ? (unsigned) std::atoi (seed) : 20261218u);
    for (int step = 0; step < 3000; ++step)
    {
        edits.edit (*a);
        const auto fault = check (*a, *a.graph);
        // Stops at the first fault, because later edits would build on a broken arrangement.
        ASSERT_TRUE (fault.isEmpty()) << "step " << step << " (" << edits.last << "): " << fault;
        if (step % 200 == 0)
            drainMessages (1);
    }
}

// Inserts on a second thread while this one reads through the getters without taking the lock
// itself.
TEST (ArrangementRandomEdits, WorkerInsertionWhileTheMessageThreadReads)
{
    FakeArrangement a;
    RandomEdits edits (7);
    juce::OwnedArray<SongItem> songs;
    for (int i = 0; i < 40; ++i)
        songs.add (new SongItem (edits.randomSong()));

    struct Progress : public ArrangementManager::InsertProgress
    {
        // Atomic because it can be written on the worker thread and is read on this one.
        std::atomic<double> last { 0.0 };
        void setProgress (double p) override { last = p; }
    } progress;

    std::atomic<bool> done { false };
    std::thread worker ([&] {
        a->insertSongs (0, songs, true, &progress);
        done = true;
    });
    double sink = 0.0;
    EXPECT_TRUE (runMessageLoopUntil ([&] {
        // The worker only adds songs, so indices below n stay valid during the loop. The last j
        // has no mix after it and relies on getMixSettings() accepting that index.
        const int n = a->getNumSongs();
        for (int j = 0; j < n; ++j)
            sink += a->getSongStartBeat (j) + a->getMixSettings (j).mixPoint + a->getSongVolume (j);
        sink += a->getLastBeat() + Timebase::getInstance()->beatToTime (100.0) + a->getSelectedMixPreviewEnd();
        if (auto* map = a->getTempoMap())
            sink += (double) map->getPoints().size();
        return done.load();
    }, 20000));
    // Joined even after a timeout: destroying a joinable thread ends the program, and the lambda
    // refers to locals of this test.
    worker.join();
    EXPECT_EQ (progress.last.load(), 1.0);
    EXPECT_EQ (a->getNumSongs(), 40);
    EXPECT_TRUE (check (*a, *a.graph).isEmpty()) << check (*a, *a.graph);
    EXPECT_TRUE (std::isfinite (sink));
}
