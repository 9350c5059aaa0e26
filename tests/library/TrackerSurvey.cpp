// Survey of the tracker over many generated songs (run by hand while tuning):
//   ./tests/torvo_tests --gtest_also_run_disabled_tests --gtest_filter='*Survey*'
#include "library/SpectralBeatTracker.h"
#include "support/SongGenerator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace
{
struct Result
{
    double bpm, phaseErrorMs, barErrorBeats;
};

Result trackSong (const GeneratedSong& song, SpectralBeatTracker& tracker)
{
    const int block = 16384;
    const int n = song.audio.getNumSamples();
    std::vector<const float*> ptrs ((size_t) song.audio.getNumChannels());
    for (int pos = 0; pos < n; pos += block)
    {
        for (int c = 0; c < song.audio.getNumChannels(); ++c)
            ptrs[(size_t) c] = song.audio.getReadPointer (c, pos);
        tracker.process (ptrs.data(), std::min (block, n - pos));
    }
    tracker.finish (1);
    tracker.retrack (0.0f, 0, 0, 0);
    const double spbSamples = song.secondsPerBeat * song.sampleRate;
    const int d = tracker.getDownbeatMarkIndex (4, 0);
    const double downbeat = tracker.getMark (d, 0).frame;
    // Phase error of beats against the true grid.
    double sum = 0.0;
    int count = 0;
    for (int i = d % 2; i < tracker.getNumMarks (0); i += 2)
    {
        const double f = tracker.getMark (i, 0).frame;
        const double rel = (f - song.firstBarSeconds * song.sampleRate) / spbSamples;
        sum += (rel - std::round (rel)) * spbSamples;
        ++count;
    }
    const double rel = (downbeat - song.firstBarSeconds * song.sampleRate) / spbSamples;
    double barErr = std::fmod (std::round (rel), 4.0);
    if (barErr < 0)
        barErr += 4;
    return { tracker.getTempo (0), sum / count / song.sampleRate * 1000.0, barErr };
}
} // namespace

TEST (TrackerSurvey, DISABLED_Tempos)
{
    struct Case { double bpm; DrumStyle style; int intro; double leadIn; };
    const Case cases[] = {
        { 70.0, DrumStyle::backbeat, 0, 0.0 },   { 75.0, DrumStyle::backbeat, 2, 0.3 },
        { 84.0, DrumStyle::breakbeat, 0, 0.0 },  { 90.0, DrumStyle::backbeat, 0, 0.0 },
        { 95.5, DrumStyle::backbeat, 1, 0.1 },   { 100.0, DrumStyle::breakbeat, 0, 0.7 },
        { 110.0, DrumStyle::fourOnTheFloor, 0, 0.0 }, { 118.0, DrumStyle::fourOnTheFloor, 2, 0.0 },
        { 122.0, DrumStyle::fourOnTheFloor, 0, 0.25 }, { 124.0, DrumStyle::fourOnTheFloor, 0, 0.0 },
        { 126.0, DrumStyle::fourOnTheFloor, 4, 0.0 }, { 128.0, DrumStyle::fourOnTheFloor, 0, 0.0 },
        { 130.0, DrumStyle::breakbeat, 0, 0.0 }, { 134.0, DrumStyle::fourOnTheFloor, 0, 0.0 },
        { 138.0, DrumStyle::fourOnTheFloor, 2, 0.0 }, { 140.0, DrumStyle::breakbeat, 0, 0.0 },
        { 145.0, DrumStyle::fourOnTheFloor, 0, 0.0 }, { 150.0, DrumStyle::fourOnTheFloor, 0, 0.0 },
        { 160.0, DrumStyle::twoStep, 0, 0.0 },   { 165.0, DrumStyle::twoStep, 2, 0.0 },
        { 170.0, DrumStyle::twoStep, 0, 0.0 },   { 172.0, DrumStyle::twoStep, 0, 0.4 },
        { 174.0, DrumStyle::twoStep, 0, 0.0 },   { 176.0, DrumStyle::twoStep, 1, 0.0 },
        { 180.0, DrumStyle::twoStep, 0, 0.0 },   { 87.0, DrumStyle::backbeat, 0, 0.0 },
    };
    int seed = 1;
    for (const auto& c : cases)
    {
        SongRecipe r;
        r.bpm = c.bpm;
        r.drums = c.style;
        r.introBars = c.intro;
        r.leadInSeconds = c.leadIn;
        r.seconds = 40.0;
        r.keyIndex = seed % 24;
        r.seed = (juce::uint32) seed++;
        const auto song = generateSong (r);
        SpectralBeatTracker tracker (44100.0, 2);
        const auto res = trackSong (song, tracker);
        std::string cands;
        for (const auto& k : tracker.getFindings().candidates)
            cands += juce::String::formatted (" [%.1f c%.2f b%.2f p%.2f s%.2f]", k.bpm, k.comb, k.backbeat, k.prior, k.score).toStdString();
        const auto& bp = tracker.getFindings().barPhaseScores;
        printf ("%-60s -> %8.3f  phase %6.1f ms  bar %.0f  {%.2f %.2f %.2f %.2f} %s\n", describeRecipe (r).toRawUTF8(), res.bpm,
                res.phaseErrorMs, res.barErrorBeats, bp[0], bp[1], bp[2], bp[3], cands.c_str());
    }
}

TEST (TrackerSurvey, DISABLED_StepProfile)
{
    for (double bpm : { 87.0, 174.0, 124.0 })
    {
        SongRecipe r;
        r.bpm = bpm;
        r.drums = bpm == 124.0 ? DrumStyle::fourOnTheFloor : DrumStyle::twoStep;
        r.seconds = 40.0;
        const auto song = generateSong (r);
        SpectralBeatTracker tracker (44100.0, 2);
        trackSong (song, tracker);
        const auto& f = tracker.getFindings();
        const double fps = 44100.0 / 256.0;
        for (auto* v : { &f.debugA, &f.debugB })
        {
            std::vector<double> prof (64, 0.0);
            for (size_t i = 0; i < v->size(); ++i)
            {
                const double t = i / fps;
                const double step = t / (60.0 / bpm / 16.0); // 1/64 notes
                prof[(size_t) ((long long) std::llround (step) % 64)] += (*v)[i];
            }
            printf ("%.0f: ", bpm);
            for (int s = 0; s < 64; ++s)
                printf ("%5.0f", prof[(size_t) s]);
            printf ("\n");
        }
    }
}

#include "library/ChromaKeyProfiler.h"
#include "library/KeyDetector.h"

TEST (TrackerSurvey, DISABLED_Keys)
{
    int right = 0, total = 0;
    for (juce::uint32 seed = 1; seed <= (juce::uint32) juce::SystemStats::getEnvironmentVariable ("SEEDS", "4").getIntValue(); ++seed)
        for (int key = 0; key < 24; ++key)
        {
            SongRecipe r;
            r.bpm = 100.0 + 7.0 * key + seed;
            r.keyIndex = key;
            r.seed = seed;
            r.seconds = 30.0;
            r.drums = (DrumStyle) (1 + (key + (int) seed) % 4);
            const auto song = generateSong (r);
            ChromaKeyProfiler profiler (44100.0, 2, 440.0);
            std::vector<const float*> ptrs (2);
            for (int pos = 0; pos < song.audio.getNumSamples(); pos += 16384)
            {
                for (int c = 0; c < 2; ++c)
                    ptrs[(size_t) c] = song.audio.getReadPointer (c, pos);
                profiler.process (ptrs.data(), std::min (16384, song.audio.getNumSamples() - pos));
            }
            std::array<float, 12> p {};
            float tuning = 0;
            profiler.getResult (&tuning, p.data(), nullptr);
            const int k = KeyDetector::matchKeyTemplates (p);
            ++total;
            right += k == key ? 1 : 0;
            if (k != key)
            {
                printf ("%-70s -> %s  tuning %.1f  [", describeRecipe (r).toRawUTF8(), KeyDetector::keyName (k).toRawUTF8(), tuning);
                for (auto v : p)
                    printf (" %.2f", v);
                printf (" ]\n");
            }
        }
    printf ("keys right: %d of %d\n", right, total);
}
