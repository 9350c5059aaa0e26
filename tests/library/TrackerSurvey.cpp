// Survey of the whole analysis over many random generated songs (run by hand while tuning):
//   SONGS=200 ./tests/torvo_tests --gtest_also_run_disabled_tests --gtest_filter='*Survey*'
#include "library/AudioAnalyzer.h"
#include "library/KeyDetector.h"
#include "library/SongItem.h"
#include "library/TextBridge.h"
#include "support/SongGenerator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace
{
// Lets the analysis run to its end: false means carry on, and both answers are false.
struct Quiet : public Functor
{
    bool operator() (int) override { return false; }
    bool shouldCancel() override { return false; }
};
} // namespace

// Sets no pass mark for accuracy: songs that are off are printed as they come and the totals last,
// for a person to read. A song that cannot be written or analysed does fail the test, and ends the
// run before the totals.
TEST (AnalysisSurvey, DISABLED_RandomSongs)
{
    const int count = juce::SystemStats::getEnvironmentVariable ("SONGS", "60").getIntValue();
    const auto first = (juce::uint32) juce::SystemStats::getEnvironmentVariable ("FIRST", "1").getIntValue();
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("survey");
    folder.createDirectory();
    int tempoRight = 0, octaveRight = 0, firstBarRight = 0, barsRight = 0, keyRight = 0;

    for (juce::uint32 seed = first; seed < first + (juce::uint32) count; ++seed)
    {
        // The recipe depends on the seed alone, so FIRST=37 with SONGS=1 repeats song 37. The
        // draws below share this generator; adding or moving one changes the values drawn after
        // it, and the same seeds then give other songs.
        juce::Random rng ((juce::int64) seed);
        SongRecipe r;
        r.seed = seed;
        // Draws 1 to 4, never 0. The style then picks the tempo range: backbeat, for instance,
        // gives 70 to 104 BPM before the half step that may be added below.
        r.drums = (DrumStyle) (1 + rng.nextInt (4));
        switch (r.drums)
        {
            case DrumStyle::fourOnTheFloor: r.bpm = 110.0 + rng.nextInt (40); break;
            case DrumStyle::backbeat: r.bpm = 70.0 + rng.nextInt (35); break;
            case DrumStyle::breakbeat: r.bpm = 80.0 + rng.nextInt (60); break;
            default: r.bpm = 160.0 + rng.nextInt (21); break;
        }
        if (rng.nextBool())
            r.bpm += 0.5;
        r.keyIndex = rng.nextInt (24);
        r.introBars = rng.nextInt (4) == 0 ? 1 + rng.nextInt (4) : 0;
        r.leadInSeconds = rng.nextBool() ? rng.nextDouble() : 0.0;
        r.swing = rng.nextInt (3) == 0 ? 0.3 * rng.nextDouble() : 0.0;
        r.jitterMs = rng.nextInt (3) == 0 ? 6.0 * rng.nextDouble() : 0.0;
        r.seconds = 40.0;
        r.breakdownBars = rng.nextInt (3) == 0 ? 2 + rng.nextInt (4) : 0;
        r.drumLevel = 0.5f + 0.7f * rng.nextFloat();
        r.hatLevel = 0.5f + 1.5f * rng.nextFloat();
        r.chordLevel = 0.5f + 1.5f * rng.nextFloat();
        r.bassLevel = 0.5f + rng.nextFloat();

        const auto g = generateSong (r);
        // One name serves all songs: each overwrites the last, so the folder does not grow with
        // the count.
        const auto file = folder.getChildFile ("s.wav");
        ASSERT_TRUE (writeWavFile (g, file));
        songinfo_t info;
        info.location.path = toWxString (folder.getFullPathName());
        info.location.name = toWxString (file.getFileName());
        info.inProgress = 1;
        SongItem song (1, info);
        Quiet quiet;
        ASSERT_EQ (analyseSongFile (file, song, quiet, nullptr), 0);

        const double bpm = song.getBpm();
        const bool tempoOk = std::abs (bpm - r.bpm) <= 0.05;
        // Tells a wrong octave from a small error: 60 found for 120 is off by 0.5 and fails, 118
        // is off by 0.017 and passes.
        const bool octaveOk = std::abs (bpm / r.bpm - 1.0) < 0.04;
        const bool firstOk = std::abs (song.getBeatOffset() / 1.0e6 - g.firstDrumBarSeconds) <= 0.020;
        // An empty bar vector has to count as wrong here, because the loop below would find
        // nothing to object to.
        bool barsOk = ! song.getBarVector().empty();
        const double bar = 4.0 * g.secondsPerBeat;
        for (auto b : song.getBarVector())
        {
            const double bars = (b / 1.0e6 - g.firstBarSeconds) / bar;
            barsOk = barsOk && std::abs (bars - std::round (bars)) * bar <= 0.020;
        }
        const bool keyOk = song.getKeyIndex() == r.keyIndex;
        tempoRight += tempoOk;
        octaveRight += octaveOk;
        firstBarRight += firstOk;
        barsRight += barsOk;
        keyRight += keyOk;
        // octaveOk is left out because tempoOk implies it: 0.05 BPM is far below 4% of even the
        // slowest tempo, 70.
        if (! (tempoOk && firstOk && barsOk && keyOk))
            printf ("%-95s swing %.2f jitter %.1f breakdown %d levels %.1f %.1f %.1f %.1f -> %.3f BPM, first bar %+.3f s, bars %s, key %s\n",
                    describeRecipe (r).toRawUTF8(), r.swing, r.jitterMs, r.breakdownBars, r.drumLevel, r.hatLevel, r.chordLevel, r.bassLevel, bpm, song.getBeatOffset() / 1.0e6 - g.firstDrumBarSeconds,
                    barsOk ? "ok" : "off", KeyDetector::keyName (song.getKeyIndex()).toRawUTF8());
    }
    printf ("songs %d: tempo %d, octave %d, first bar %d, bar lines %d, key %d\n", count, tempoRight, octaveRight,
            firstBarRight, barsRight, keyRight);
}

