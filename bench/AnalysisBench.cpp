// Full analysis (tempo, beat grid, bars, key) of generated 4-minute songs, as a
// multiple of real time on one core. Goal: at least 100 x real time.
// The peer is `aubio tempo` (tempo and beats only) on the same files in the same
// run; its time includes starting its interpreter, as a user running it would.
// Counters: realtime_x (ours), aubio_realtime_x, speed_vs_aubio (how many times
// faster ours is), and the tempo each found against the truth (bpm_true,
// bpm_ours, bpm_aubio).
#include <benchmark/benchmark.h>

#include "library/analysis/AudioAnalyzer.h"
#include "library/analysis/SpectralBeatTracker.h"
#include "library/SongItem.h"
#include "common/TextBridge.h"
#include "support/SongGenerator.h"

#include <algorithm>
#include <chrono>
#include <map>

#include <unistd.h>

namespace
{
constexpr double songSeconds = 240.0;

struct BenchSong
{
    const char* name;
    testing_support::SongRecipe recipe;
};

testing_support::SongRecipe recipe (double bpm, testing_support::DrumStyle drums, int key, int intro)
{
    testing_support::SongRecipe r;
    r.bpm = bpm;
    r.drums = drums;
    r.keyIndex = key;
    r.introBars = intro;
    r.seconds = songSeconds;
    r.seed = (juce::uint32) key + 1;
    return r;
}

const BenchSong songs[] = {
    { "house_124", recipe (124.0, testing_support::DrumStyle::fourOnTheFloor, 10, 8) },
    { "dnb_174", recipe (174.0, testing_support::DrumStyle::twoStep, 16, 16) },
    { "hiphop_90", recipe (90.0, testing_support::DrumStyle::backbeat, 5, 0) },
    { "breaks_132", recipe (132.0, testing_support::DrumStyle::breakbeat, 19, 4) },
};

juce::File songFile (int index)
{
    static std::map<int, juce::File> made;
    if (made.count (index) == 0)
    {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("torvo-analysis-bench");
        folder.createDirectory();
        const auto file = folder.getChildFile (juce::String (songs[index].name) + ".wav");
        if (! file.existsAsFile())
            testing_support::writeWavFile (testing_support::generateSong (songs[index].recipe), file);
        made[index] = file;
    }
    return made[index];
}

struct QuietCallback : public Functor
{
    bool operator() (int) override { return false; }
    bool shouldCancel() override { return false; }
};

// Runs `aubio tempo` on the file: its wall time and the tempo it found.
std::pair<double, double> runAubio (const juce::File& file)
{
    const auto start = std::chrono::steady_clock::now();
    juce::ChildProcess aubio;
    if (! aubio.start (juce::StringArray { "aubio", "tempo", "-i", file.getFullPathName() }))
        return { 0.0, 0.0 };
    const auto output = aubio.readAllProcessOutput();
    aubio.waitForProcessToFinish (60000);
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

    // It ends with the tempo: "122.23 bpm".
    double bpm = 0.0;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.trim().endsWith ("bpm"))
            bpm = line.trim().getDoubleValue();
    return { seconds, bpm };
}

void BM_FullAnalysis (benchmark::State& state)
{
    const int index = (int) state.range (0);
    const auto file = songFile (index);
    songinfo_t info;
    info.location.path = toWxString (file.getParentDirectory().getFullPathName());
    info.location.name = toWxString (file.getFileName());
    info.inProgress = 1;

    double bpm = 0.0, seconds = 0.0;
    for (auto _ : state)
    {
        SongItem song (1, info);
        QuietCallback callback;
        const auto start = std::chrono::steady_clock::now();
        const int result = analyseSongFile (file, song, callback, nullptr);
        const double t = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (t);
        seconds += t;
        if (result != 0)
            state.SkipWithError ("analysis failed");
        bpm = song.getBpm();
    }

    const auto [aubioSeconds, aubioBpm] = runAubio (file);
    state.SetLabel (songs[index].name);
    const double ours = seconds / (double) state.iterations();
    state.counters["realtime_x"] = songSeconds / ours;
    state.counters["bpm_true"] = songs[index].recipe.bpm;
    state.counters["bpm_ours"] = bpm;
    state.counters["bpm_aubio"] = aubioBpm;
    if (aubioSeconds > 0.0)
    {
        state.counters["aubio_realtime_x"] = songSeconds / aubioSeconds;
        state.counters["speed_vs_aubio"] = aubioSeconds / ours;
    }
}
BENCHMARK (BM_FullAnalysis)->DenseRange (0, 3)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);

// Accuracy over random generated 40-second songs (all styles, swing, loose timing,
// intros, breakdowns, random mixes), ours and aubio's on the same files. Fractions of
// the songs: tempo within 0.05 BPM, in the right octave (within 4 %), first bar line
// within 20 ms of the first drum bar, every bar line on a bar of the music, key exact.
// TORVO_BENCH_SONGS=1 prints a line per song that misses; TORVO_BENCH_NO_PEERS=1 leaves aubio out;
// TORVO_BENCH_ONLY=text keeps the songs whose seed contains it.
void BM_AnalysisAccuracy (benchmark::State& state)
{
    const int count = (int) state.range (0);
    const bool perSong = juce::SystemStats::getEnvironmentVariable ("TORVO_BENCH_SONGS", {}).isNotEmpty();
    const bool peers = juce::SystemStats::getEnvironmentVariable ("TORVO_BENCH_NO_PEERS", {}).isEmpty();
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("torvo-analysis-accuracy");
    folder.createDirectory();
    int songs = 0, tempo = 0, octave = 0, firstBar = 0, bars = 0, key = 0, aubioTempo = 0, aubioOctave = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
        {
            if (! juce::String (1000 + i).contains (juce::SystemStats::getEnvironmentVariable ("TORVO_BENCH_ONLY", {})))
                continue;
            ++songs;
            const auto recipe = testing_support::randomRecipe ((juce::uint32) (1000 + i), 40.0);
            const auto generated = testing_support::generateSong (recipe);
            // A file of this run's own: several runs may share the folder.
            const auto file = folder.getChildFile ("song-" + juce::String ((int) ::getpid()) + ".wav");
            testing_support::writeWavFile (generated, file);
            struct Removal
            {
                juce::File f;
                ~Removal() { f.deleteFile(); }
            } removal { file };

            songinfo_t info;
            info.location.path = toWxString (folder.getFullPathName());
            info.location.name = toWxString (file.getFileName());
            info.inProgress = 1;
            SongItem song (1, info);
            QuietCallback callback;
            BpmDetector::Ptr detector = new BpmDetector (recipe.numChannels);
            if (analyseSongFile (file, song, callback, &detector) != 0)
                continue;

            const double bpm = song.getBpm();
            const bool tempoRight = std::abs (bpm - recipe.bpm) <= 0.05, octaveRight = std::abs (bpm / recipe.bpm - 1.0) < 0.04;
            const bool firstBarRight = std::abs (song.getBeatOffset() / 1.0e6 - generated.firstDrumBarSeconds) <= 0.020;
            tempo += tempoRight;
            octave += octaveRight;
            firstBar += firstBarRight;
            bool onBars = ! song.getBarVector().empty();
            const double bar = 4.0 * generated.secondsPerBeat;
            for (auto b : song.getBarVector())
            {
                const double n = (b / 1.0e6 - generated.firstBarSeconds) / bar;
                onBars = onBars && std::abs (n - std::round (n)) * bar <= 0.020;
            }
            bars += onBars;
            key += song.getKeyIndex() == recipe.keyIndex;
            if (perSong && ! (tempoRight && octaveRight && firstBarRight && onBars && song.getKeyIndex() == recipe.keyIndex))
            {
                std::printf ("song %d %s: ours %.2f first bar %+.3f s bars %s key %d\n", 1000 + i,
                             testing_support::describeRecipe (recipe).toRawUTF8(), bpm,
                             song.getBeatOffset() / 1.0e6 - generated.firstDrumBarSeconds, onBars ? "ok" : "--", song.getKeyIndex());
                if (auto* tracker = dynamic_cast<const SpectralBeatTracker*> (detector->getTracker()))
                {
                    const auto& f = tracker->getFindings();
                    std::printf ("  bars %.2f %.2f %.2f %.2f |", f.barPhaseScores[0], f.barPhaseScores[1], f.barPhaseScores[2],
                                 f.barPhaseScores[3]);
                    for (const auto& c : f.candidates)
                        std::printf (" %.1f:c%.2f,b%.2f,k%.2f,h%.2f=%.2f", c.bpm, c.comb, c.backbeat, c.kicks, c.hats, c.score);
                    std::printf ("\n");
                }
            }

            if (peers)
            {
                const double theirs = runAubio (file).second;
                aubioTempo += std::abs (theirs - recipe.bpm) <= 0.05;
                aubioOctave += std::abs (theirs / recipe.bpm - 1.0) < 0.04;
            }
        }
    }
    const double n = std::max (1, songs);
    state.counters["songs"] = n;
    state.counters["tempo_ok"] = tempo / n;
    state.counters["octave_ok"] = octave / n;
    state.counters["first_bar_ok"] = firstBar / n;
    state.counters["bar_lines_ok"] = bars / n;
    state.counters["key_ok"] = key / n;
    state.counters["aubio_tempo_ok"] = aubioTempo / n;
    state.counters["aubio_octave_ok"] = aubioOctave / n;
}
BENCHMARK (BM_AnalysisAccuracy)->Arg (100)->Iterations (1)->Unit (benchmark::kSecond);
} // namespace
