// Decoding speed of a 5-minute song as WAV, MP3 and M4A through the song
// format registry, as a multiple of real time, next to `ffmpeg -f null` on the
// same files in the same run, both in processor time on one thread. Run: ./scripts/bench.sh --benchmark_filter=Decode
#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include "library/audio/AudioFormatRegistry.h"

#include <ctime>
#include <map>

namespace
{
constexpr int songSeconds = 300;
constexpr int blockFrames = 16384; // what the analysis reads at a time

double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec / 1e9;
}

int run (const juce::StringArray& command, juce::String& output)
{
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return -1;
    output = process.readAllProcessOutput();
    process.waitForProcessToFinish (600000);
    return (int) process.getExitCode();
}

// Made once and kept between runs: encoding five minutes takes a while.
juce::File fixture (const juce::String& extension)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("torvo-decode-bench");
    folder.createDirectory();
    const auto wav = folder.getChildFile ("song.wav");
    juce::String output;
    if (! wav.existsAsFile())
        run ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav.getFullPathName(), "synth",
               juce::String (songSeconds), "pinknoise", "vol", "0.5" },
             output);

    const auto file = folder.getChildFile ("song" + extension);
    if (! file.existsAsFile() && extension == ".mp3")
        run ({ "lame", "--quiet", "-b", "320", wav.getFullPathName(), file.getFullPathName() }, output);
    if (! file.existsAsFile() && extension == ".m4a")
        run ({ "ffmpeg", "-v", "error", "-i", wav.getFullPathName(), "-c:a", "aac", "-b:a", "256k",
               file.getFullPathName() },
             output);
    return file;
}

// `ffmpeg -f null` on one thread: its processor time (user + system), the best
// of three runs. Processor time, on both sides, because the wall clock of a
// shared machine varies by 20 % from run to run.
double ffmpegSeconds (const juce::File& file)
{
    static std::map<juce::String, double> measured;
    auto& seconds = measured[file.getFullPathName()];
    if (seconds == 0.0)
    {
        for (int run = 0; run < 3; ++run)
        {
            juce::String output;
            ::run ({ "ffmpeg", "-hide_banner", "-nostats", "-threads", "1", "-benchmark", "-i",
                     file.getFullPathName(), "-f", "null", "-" },
                   output);
            const auto s = output.fromFirstOccurrenceOf ("utime=", false, false).getDoubleValue()
                           + output.fromFirstOccurrenceOf ("stime=", false, false).getDoubleValue();
            if (s > 0.0 && (seconds == 0.0 || s < seconds))
                seconds = s;
        }
    }
    return seconds;
}

void decode (benchmark::State& state, const char* extension)
{
    const auto file = fixture (extension);
    juce::AudioBuffer<float> buffer (2, blockFrames);
    double bestSeconds = 0.0;
    juce::int64 frames = 0;

    for (auto _ : state)
    {
        const auto start = threadSeconds();
        std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (file));
        if (reader == nullptr)
        {
            state.SkipWithError ("no reader");
            return;
        }
        for (juce::int64 pos = 0; pos < reader->lengthInSamples; pos += blockFrames)
            reader->read (&buffer, 0, blockFrames, pos, true, true);
        frames = reader->lengthInSamples;
        const auto seconds = threadSeconds() - start;
        if (bestSeconds == 0.0 || seconds < bestSeconds)
            bestSeconds = seconds;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto audioSeconds = (double) frames / 44100.0;
    const auto ours = audioSeconds / bestSeconds; // the best iteration, as for ffmpeg
    const auto peerSeconds = ffmpegSeconds (file);
    const auto peer = peerSeconds > 0.0 ? audioSeconds / peerSeconds : 0.0;
    state.counters["x_realtime"] = ours;
    state.counters["ffmpeg_x_realtime"] = peer;
    state.counters["vs_ffmpeg"] = peer > 0.0 ? ours / peer : 0.0;
}
} // namespace

static void BM_DecodeWav (benchmark::State& state) { decode (state, ".wav"); }
static void BM_DecodeMp3 (benchmark::State& state) { decode (state, ".mp3"); }
static void BM_DecodeM4a (benchmark::State& state) { decode (state, ".m4a"); }
BENCHMARK (BM_DecodeWav)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (BM_DecodeMp3)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (BM_DecodeM4a)->Unit (benchmark::kMillisecond)->MinTime (2.0);
