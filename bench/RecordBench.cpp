// Recording a 20-song mix of generated 4-minute songs (118-132 BPM, default
// transitions, one scratch) to WAV and to MP3, as multiples of real time.
// Goal: at least 50 x real time for both. Peers measured in the same run:
// decoding the same songs alone (what any render must at least do) and the
// `lame` program (its default 128 kbps, as our writer) on the rendered WAV.
// Counters: wav_x, mp3_x (ours), decode_x, lame_x, and the ratios of ours to
// them; cores used by the render (1: the graph renders on the recording thread).
#include <benchmark/benchmark.h>

#include "engine/MixProcessorGraph.h"
#include "engine/MixRecorder.h"
#include "library/analysis/Functor.h"
#include "library/audio/AudioFormatRegistry.h"
#include "support/GeneratedMix.h"
#include "support/ToneRenderSource.h"

#include <chrono>
#include <cstdlib>

namespace
{
constexpr int numSongs = 20;
constexpr double songSeconds = 240.0;

juce::File benchFolder()
{
    auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("torvo-record-bench");
    f.createDirectory();
    return f;
}

double bpmOf (int i)
{
    return 118.0 + 14.0 * i / (numSongs - 1);
}

std::unique_ptr<SongItem> makeSong (int i)
{
    const auto recipe = testing_support::makeRecipe (bpmOf (i), testing_support::DrumStyle::fourOnTheFloor, (i * 5) % 24,
                                                     (juce::uint32) i + 11, songSeconds);
    return testing_support::generatedSongItem (recipe, benchFolder().getChildFile ("song-" + juce::String (i) + ".wav"));
}

struct Quiet : Functor
{
    bool operator() (int) override { return false; }
    bool shouldCancel() override { return false; }
};

// The mix in a home of its own: the services, the songs and one scratch.
struct MixSetUp
{
    static bool useOwnHome()
    {
        const auto home = benchFolder().getChildFile ("home");
        home.createDirectory();
        for (auto [key, sub] : { std::pair { "XDG_CONFIG_HOME", ".config" }, { "XDG_DATA_HOME", ".local/share" },
                                 { "XDG_STATE_HOME", ".local/state" } })
            setenv (key, home.getChildFile (sub).getFullPathName().toRawUTF8(), 1);
        setenv ("TORVO_RESOURCES", TORVO_SOURCE_DIR "/resources", 0);
        return true;
    }

    MixSetUp()
    {
        auto* a = services.arrangement;
        juce::OwnedArray<SongItem> songs;
        for (int i = 0; i < numSongs; ++i)
            songs.add (makeSong (i).release());
        a->insertSongsAt (0, songs, true, false);
        auto s = a->getMixSettings (numSongs / 2);
        s.scratchId = 3;
        a->setMixSettings (numSongs / 2, s, true);
    }

    bool ownHome = useOwnHome();
    testing_support::MixServices services;
};

// Seconds to record the mix into the file.
double record (MixProcessorGraph& graph, const juce::File& file)
{
    graph.beginExport (MixRecorder::sampleRate, MixRecorder::maxBlockSize);
    ArrangementRenderSource source;
    MixRecorder::Request request;
    request.output = file;
    request.blockSize = MixRecorder::maxBlockSize;
    request.lengthSeconds = MixRecorder::mixEndSeconds();
    Quiet quiet;
    const auto start = std::chrono::steady_clock::now();
    const auto info = MixRecorder::record (source, request, quiet);
    const double t = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    graph.endExport();
    return info != nullptr ? t : -1.0;
}

// Seconds to decode every song of the mix alone, through our readers.
double decodeAll()
{
    const auto start = std::chrono::steady_clock::now();
    juce::AudioBuffer<float> block (2, 1024);
    for (int i = 0; i < numSongs; ++i)
    {
        std::unique_ptr<juce::AudioFormatReader> r (
            getAudioFormatManager().createReaderFor (benchFolder().getChildFile ("song-" + juce::String (i) + ".wav")));
        for (juce::int64 p = 0; r != nullptr && p < r->lengthInSamples; p += 1024)
            r->read (&block, 0, 1024, p, true, true);
    }
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

double runLame (const juce::File& wav)
{
    const auto mp3 = benchFolder().getChildFile ("lame.mp3");
    const auto start = std::chrono::steady_clock::now();
    juce::ChildProcess lame;
    if (! lame.start (juce::StringArray { "lame", "--quiet", wav.getFullPathName(), mp3.getFullPathName() }))
        return -1.0;
    lame.waitForProcessToFinish (600000);
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

void BM_RecordMix (benchmark::State& state)
{
    MixSetUp setUp;
    const double mixSeconds = MixRecorder::mixEndSeconds();
    const auto wav = benchFolder().getChildFile ("mix.wav");
    const auto mp3 = benchFolder().getChildFile ("mix.mp3");
    double wavSeconds = 0.0, mp3Seconds = 0.0;
    for (auto _ : state)
    {
        wavSeconds = record (setUp.services.graph(), wav);
        mp3Seconds = record (setUp.services.graph(), mp3);
        if (wavSeconds <= 0.0 || mp3Seconds <= 0.0)
            state.SkipWithError ("recording failed");
        state.SetIterationTime (wavSeconds + mp3Seconds);
    }
    const double decodeSeconds = decodeAll();
    const double lameSeconds = runLame (wav);
    state.counters["mix_seconds"] = mixSeconds;
    state.counters["wav_x"] = mixSeconds / wavSeconds;
    state.counters["mp3_x"] = mixSeconds / mp3Seconds;
    state.counters["decode_x"] = numSongs * songSeconds / decodeSeconds;
    state.counters["lame_x"] = mixSeconds / lameSeconds;
    state.counters["mp3_vs_lame"] = lameSeconds / mp3Seconds;
    state.counters["wav_vs_decode"] = (mixSeconds / wavSeconds) / (numSongs * songSeconds / decodeSeconds);
    state.counters["render_cores"] = 1;
}
BENCHMARK (BM_RecordMix)->UseManualTime()->Unit (benchmark::kSecond)->Iterations (1);

// The writer alone: ten minutes of two tones (next to nothing to render) into
// an MP3 and a WAV through the recording loop, against `lame` on the same WAV.
void BM_RecordWriterAlone (benchmark::State& state)
{
    constexpr double seconds = 600.0;
    const auto wav = benchFolder().getChildFile ("tones.wav");
    const auto mp3 = benchFolder().getChildFile ("tones.mp3");
    double wavSeconds = 0.0, mp3Seconds = 0.0;
    for (auto _ : state)
    {
        for (auto [file, took] : { std::pair { wav, &wavSeconds }, { mp3, &mp3Seconds } })
        {
            testing_support::ToneSource source;
            source.keepRendered = false;
            MixRecorder::Request request;
            request.output = file;
            request.lengthSeconds = seconds;
            Quiet quiet;
            const auto start = std::chrono::steady_clock::now();
            if (MixRecorder::record (source, request, quiet) == nullptr)
                state.SkipWithError ("recording failed");
            *took = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }
        state.SetIterationTime (wavSeconds + mp3Seconds);
    }
    const double lameSeconds = runLame (wav);
    state.counters["wav_x"] = seconds / wavSeconds;
    state.counters["mp3_x"] = seconds / mp3Seconds;
    state.counters["lame_x"] = seconds / lameSeconds;
    state.counters["mp3_vs_lame"] = lameSeconds / mp3Seconds;
}
BENCHMARK (BM_RecordWriterAlone)->UseManualTime()->Unit (benchmark::kSecond)->Iterations (1);
