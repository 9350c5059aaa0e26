// Full analysis of songs rendered from MIDI through a sampled General MIDI sound
// font (scripts/make_midi_songs.py; the tuning set and the check set), scored
// against their truth, beside `aubio tempo` and `bpm` (bpm-tools) on the same
// files in the same run. Prints one table per set (/0 tuning, /1 check, /2 a further
// 48 songs to tune on, rendered on first use):
//   octave  tempo within 4 %         tempo  within 0.5 BPM
//   beats   at least 90 % of the grid's beats within 50 ms of a true beat (and 90 % of the true beats met)
//   bar     the grid's beat 1 within 50 ms of a true downbeat
//   key     exact / exact, a fifth away or relative
//   speed   x real time on one core (the peers' include their start and decoding)
// TORVO_BENCH_SONGS=1 prints a line per song; TORVO_BENCH_ONLY=text keeps the songs
// whose names contain it. BM_SampledCodecs analyses MP3 and M4A copies of the check
// set (TORVO_BENCH_CODEC_SET=tuning: of the tuning set): the share of songs whose
// tempo and grid (every mark within 2 ms) match the WAV's.
#include <benchmark/benchmark.h>

#include "support/RenderedSongs.h"
#include "library/analysis/SpectralBeatTracker.h"

#include <chrono>
#include <cstdio>

using namespace testing_support;

namespace
{
std::vector<RenderedSong> benchSet (const juce::String& set)
{
    const auto only = juce::SystemStats::getEnvironmentVariable ("TORVO_BENCH_ONLY", {});
    auto songs = renderedSet (set);
    songs.erase (std::remove_if (songs.begin(), songs.end(), [&] (const RenderedSong& s) { return ! s.name.contains (only); }),
                 songs.end());
    return songs;
}

struct PeerResult
{
    double seconds = 0.0, bpm = 0.0;
};

double lastNumberBefore (const juce::String& output, const juce::String& suffix)
{
    double bpm = 0.0;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (suffix.isEmpty() ? line.trim().isNotEmpty() : line.trim().endsWith (suffix))
            bpm = line.trim().getDoubleValue();
    return bpm;
}

PeerResult timed (const juce::StringArray& args, const juce::String& suffix)
{
    const auto start = std::chrono::steady_clock::now();
    juce::ChildProcess p;
    if (! p.start (args, juce::ChildProcess::wantStdOut))
        return {};
    const auto output = p.readAllProcessOutput();
    p.waitForProcessToFinish (120000);
    return { std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(), lastNumberBefore (output, suffix) };
}

PeerResult runAubio (const juce::File& file) { return timed ({ "aubio", "tempo", "-i", file.getFullPathName() }, "bpm"); }

// bpm-tools reads raw mono float samples; sox decodes for it, as its own bpm-tag script does.
PeerResult runBpmTools (const juce::File& file)
{
    return timed ({ "sh", "-c", "sox \"$0\" -t raw -r 44100 -e float -c 1 - | bpm -f '%0.3f'", file.getFullPathName() }, {});
}

struct Tally
{
    int songs = 0, octave = 0, tempo = 0, beats = 0, bar = 0, keyExact = 0, keyClose = 0;
    int aubioOctave = 0, aubioTempo = 0, bpmOctave = 0, bpmTempo = 0;
    double audioSeconds = 0.0, ourSeconds = 0.0, aubioSeconds = 0.0, bpmSeconds = 0.0;
};

void printTable (const char* set, const Tally& t)
{
    const double n = std::max (1, t.songs);
    std::printf ("\n%s set, %d songs, %.0f s of audio\n", set, t.songs, t.audioSeconds);
    std::printf ("%-10s %7s %7s %7s %7s %9s %9s %9s\n", "", "octave", "0.5bpm", "beats", "bar", "key", "key~", "x rt");
    std::printf ("%-10s %7.3f %7.3f %7.3f %7.3f %9.3f %9.3f %9.0f\n", "ours", t.octave / n, t.tempo / n, t.beats / n,
                 t.bar / n, t.keyExact / n, t.keyClose / n, t.audioSeconds / t.ourSeconds);
    std::printf ("%-10s %7.3f %7.3f %7s %7s %9s %9s %9.0f\n", "aubio", t.aubioOctave / n, t.aubioTempo / n, "-", "-", "-",
                 "-", t.audioSeconds / std::max (1.0e-9, t.aubioSeconds));
    std::printf ("%-10s %7.3f %7.3f %7s %7s %9s %9s %9.0f\n", "bpm-tools", t.bpmOctave / n, t.bpmTempo / n, "-", "-", "-",
                 "-", t.audioSeconds / std::max (1.0e-9, t.bpmSeconds));
    std::fflush (stdout);
}

void BM_SampledSongs (benchmark::State& state)
{
    const char* set = state.range (0) == 0 ? "tuning" : state.range (0) == 1 ? "check" : "extra";
    const bool perSong = juce::SystemStats::getEnvironmentVariable ("TORVO_BENCH_SONGS", {}).isNotEmpty();
    const bool peers = juce::SystemStats::getEnvironmentVariable ("TORVO_BENCH_NO_PEERS", {}).isEmpty();
    Tally t;
    for (auto _ : state)
    {
        t = {};
        for (const auto& truth : benchSet (set))
        {
            SongItem song (1, songinfo_t());
            const auto start = std::chrono::steady_clock::now();
            BpmDetector::Ptr detector = new BpmDetector (2); // the renders are stereo
            const int result = analyseNewSong (truth.file, song, &detector);
            t.ourSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            t.audioSeconds += song.getLengthSeconds();
            ++t.songs;
            if (result != 0)
            {
                std::printf ("%-28s analysis failed\n", truth.name.toRawUTF8());
                continue;
            }
            const auto s = scoreSong (song, truth);
            t.octave += s.octave;
            t.tempo += s.tempo;
            t.beats += s.beats;
            t.bar += s.bar;
            t.keyExact += s.keyExact;
            t.keyClose += s.keyClose;
            if (peers)
            {
                const auto a = runAubio (truth.file), b = runBpmTools (truth.file);
                t.aubioSeconds += a.seconds;
                t.bpmSeconds += b.seconds;
                t.aubioOctave += std::abs (a.bpm / truth.bpm - 1.0) < 0.04;
                t.aubioTempo += std::abs (a.bpm - truth.bpm) <= 0.5;
                t.bpmOctave += std::abs (b.bpm / truth.bpm - 1.0) < 0.04;
                t.bpmTempo += std::abs (b.bpm - truth.bpm) <= 0.5;
            }
            if (perSong)
                std::printf ("%-28s true %7.2f ours %7.2f %s%s beats %.2f/%.2f phase %+6.1f ms bar %s (%+.0f) key %d/%d\n",
                             truth.name.toRawUTF8(), truth.bpm, s.bpm, s.octave ? "o" : "-", s.tempo ? "t" : "-",
                             s.beatsOnTruth, s.truthCovered, s.phaseMs, s.bar ? "ok" : "--", s.barErrorBeats,
                             song.getKeyIndex(), truth.keyIndex);
            if (perSong && detector != nullptr)
                if (auto* tracker = dynamic_cast<const SpectralBeatTracker*> (detector->getTracker()))
                {
                    const auto& f = tracker->getFindings();
                    std::printf ("  %-20s periodicity %.3f bars %.2f %.2f %.2f %.2f |", truth.name.substring (0, 20).toRawUTF8(), f.periodicity, f.barPhaseScores[0],
                                 f.barPhaseScores[1], f.barPhaseScores[2], f.barPhaseScores[3]);
                    for (const auto& c : f.candidates)
                        std::printf (" %.1f:c%.2f,b%.2f,k%.2f,h%.2f=%.2f", c.bpm, c.comb, c.backbeat, c.kicks, c.hats, c.score);
                    std::printf ("\n");
                }
        }
    }
    printTable (set, t);
    const double n = std::max (1, t.songs);
    state.counters["songs"] = t.songs;
    state.counters["octave_ok"] = t.octave / n;
    state.counters["tempo_ok"] = t.tempo / n;
    state.counters["beats_ok"] = t.beats / n;
    state.counters["bar_ok"] = t.bar / n;
    state.counters["key_exact"] = t.keyExact / n;
    state.counters["key_close"] = t.keyClose / n;
    state.counters["realtime_x"] = t.audioSeconds / std::max (1.0e-9, t.ourSeconds);
    state.counters["aubio_octave_ok"] = t.aubioOctave / n;
    state.counters["aubio_tempo_ok"] = t.aubioTempo / n;
    state.counters["bpm_octave_ok"] = t.bpmOctave / n;
    state.counters["bpm_tempo_ok"] = t.bpmTempo / n;
}
BENCHMARK (BM_SampledSongs)->DenseRange (0, 2)->Iterations (1)->Unit (benchmark::kSecond);

void BM_SampledCodecs (benchmark::State& state)
{
    int songs = 0, same = 0;
    double worstMs = 0.0;
    const auto set = juce::SystemStats::getEnvironmentVariable ("TORVO_BENCH_CODEC_SET", "check");
    for (auto _ : state)
    {
        const auto folder = renderedSongsFolder().getChildFile ("codecs");
        folder.createDirectory();
        for (const auto& truth : benchSet (set))
        {
            SongItem wav (1, songinfo_t());
            if (analyseNewSong (truth.file, wav) != 0)
                continue;
            for (const char* ext : { ".mp3", ".m4a" })
            {
                const auto copy = folder.getChildFile (truth.name + ext);
                if (! copy.existsAsFile())
                {
                    const auto part = folder.getChildFile (truth.name + ".part" + ext);
                    const int r = juce::String (ext) == ".mp3"
                                      ? runCommand ({ "lame", "--quiet", "-b", "192", truth.file.getFullPathName(), part.getFullPathName() })
                                      : runCommand ({ "ffmpeg", "-v", "error", "-y", "-i", truth.file.getFullPathName(), "-c:a", "aac",
                                                      "-b:a", "192k", part.getFullPathName() });
                    if (r != 0 || ! part.moveFileTo (copy))
                        continue;
                }
                SongItem coded (1, songinfo_t());
                ++songs;
                if (analyseNewSong (copy, coded) != 0)
                {
                    std::printf ("%-28s %s analysis failed\n", truth.name.toRawUTF8(), ext);
                    continue;
                }
                const double d = gridDistanceMs (wav, coded);
                const bool ok = std::abs (wav.getBpm() - coded.getBpm()) < 0.005 && d <= 2.0;
                same += ok;
                if (ok)
                    worstMs = std::max (worstMs, d);
                if (! ok)
                    std::printf ("%-28s %s tempo %.3f against %.3f, marks %.2f ms apart\n", truth.name.toRawUTF8(), ext,
                                 coded.getBpm(), wav.getBpm(), d);
            }
        }
    }
    std::printf ("\nMP3 and M4A copies of the %s set: %d of %d match the WAV (tempo, every mark within 2 ms); "
                 "worst matched mark %.2f ms\n", set.toRawUTF8(), same, songs, worstMs);
    state.counters["copies"] = songs;
    state.counters["same_grid"] = same / (double) std::max (1, songs);
    state.counters["worst_mark_ms"] = worstMs;
}
BENCHMARK (BM_SampledCodecs)->Iterations (1)->Unit (benchmark::kSecond);
} // namespace
