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
// tempo and grid (every mark within 2 ms) match the WAV's; with TORVO_BENCH_SONGS a line
// per copy, where its grid is furthest from the WAV's and how each tracker came to it.
// BM_SampledKeys scores the key profiles alone (/0 tuning, /1 check, /2 extra) and
// prints the narrowest margin by which a right key won.
#include <benchmark/benchmark.h>

#include "support/RenderedSongs.h"
#include "library/analysis/KeyDetector.h"
#include "library/analysis/SpectralBeatTracker.h"
#include "library/audio/AudioFormatRegistry.h"

#include <chrono>
#include <cstdio>
#include <numeric>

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

// The tracker's periodicity, bar phase scores and tempo candidates.
void printCandidates (const juce::String& name, const BpmDetector::Ptr& detector)
{
    if (detector != nullptr)
        if (auto* tracker = dynamic_cast<const SpectralBeatTracker*> (detector->getTracker()))
        {
            const auto& f = tracker->getFindings();
            std::printf ("  %-20s periodicity %.3f bars %.2f %.2f %.2f %.2f |", name.substring (0, 20).toRawUTF8(), f.periodicity,
                         f.barPhaseScores[0], f.barPhaseScores[1], f.barPhaseScores[2], f.barPhaseScores[3]);
            for (const auto& c : f.candidates)
                std::printf (" %.1f:c%.2f,b%.2f,k%.2f,h%.2f=%.2f", c.bpm, c.comb, c.backbeat, c.kicks, c.hats, c.score);
            std::printf ("\n");
        }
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
            if (perSong)
                printCandidates (truth.name, detector);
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

// Where the two grids are furthest apart, in seconds into the song.
double worstMarkSeconds (const SongItem& a, const SongItem& b)
{
    std::vector<double> y;
    for (auto f : b.getBeatVector())
        y.push_back (f / 44100.0);
    std::sort (y.begin(), y.end());
    double worst = -1.0, at = 0.0;
    for (auto f : a.getBeatVector())
        if (const double t = f / 44100.0; t <= a.getLengthSeconds() && ! y.empty())
            if (const double d = std::abs (nearestDistance (y, t)); d > worst)
            {
                worst = d;
                at = t;
            }
    return at;
}

// How the WAV's and the copy's tracker came to their grids: steady or followed, and the grid's anchor.
void printGridFindings (const BpmDetector::Ptr& wav, const BpmDetector::Ptr& coded)
{
    for (const auto* d : { wav.get(), coded.get() })
        if (d != nullptr)
            if (auto* tracker = dynamic_cast<const SpectralBeatTracker*> (d->getTracker()))
            {
                const auto& f = tracker->getFindings();
                std::printf ("    %s period %.5f first %.4f bar %d\n", f.constantTempo ? "steady  " : "followed", f.beatPeriodFrames,
                             f.firstBeatFrame, f.barPhase);
            }
}

void BM_SampledCodecs (benchmark::State& state)
{
    int songs = 0, same = 0;
    double worstMs = 0.0;
    const auto set = juce::SystemStats::getEnvironmentVariable ("TORVO_BENCH_CODEC_SET", "check");
    const bool perSong = juce::SystemStats::getEnvironmentVariable ("TORVO_BENCH_SONGS", {}).isNotEmpty();
    for (auto _ : state)
    {
        const auto folder = renderedSongsFolder().getChildFile ("codecs");
        folder.createDirectory();
        for (const auto& truth : benchSet (set))
        {
            SongItem wav (1, songinfo_t());
            BpmDetector::Ptr wavDetector = new BpmDetector (2);
            if (analyseNewSong (truth.file, wav, &wavDetector) != 0)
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
                BpmDetector::Ptr codedDetector = new BpmDetector (2);
                if (analyseNewSong (copy, coded, &codedDetector) != 0)
                {
                    std::printf ("%-28s %s analysis failed\n", truth.name.toRawUTF8(), ext);
                    continue;
                }
                const double d = gridDistanceMs (wav, coded);
                const bool ok = std::abs (wav.getBpm() - coded.getBpm()) < 0.005 && d <= 2.0;
                same += ok;
                if (ok)
                    worstMs = std::max (worstMs, d);
                if (! ok || perSong)
                    std::printf ("%-28s %s tempo %.3f against %.3f, marks %.2f ms apart%s\n", truth.name.toRawUTF8(), ext,
                                 coded.getBpm(), wav.getBpm(), d, ok ? "" : " (differs)");
                if (perSong)
                {
                    std::printf ("    worst mark at %.1f s of %.1f s\n", worstMarkSeconds (wav, coded), wav.getLengthSeconds());
                    printGridFindings (wavDetector, codedDetector);
                    printCandidates (truth.name, wavDetector);
                    printCandidates (truth.name + ext, codedDetector);
                }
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

// Key profiles of the rendered songs (/0 tuning, /1 check, /2 extra): how far the truth's
// template score is from the winner's, and the narrowest margin by which a right key won.
// TORVO_BENCH_SONGS=1 prints each song's profile and its two best keys.
void BM_SampledKeys (benchmark::State& state)
{
    const char* set = state.range (0) == 0 ? "tuning" : state.range (0) == 1 ? "check" : "extra";
    const bool perSong = juce::SystemStats::getEnvironmentVariable ("TORVO_BENCH_SONGS", {}).isNotEmpty();
    int songs = 0, exact = 0;
    double narrowest = 1.0;
    for (auto _ : state)
    {
        for (const auto& truth : benchSet (set))
        {
            std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (truth.file));
            if (reader == nullptr)
                continue;
            const int channels = (int) reader->numChannels;
            std::unique_ptr<KeyProfiler> profiler;
            if (createKeyProfiler (profiler, 44100.0f, channels, 0.0f) != 0)
                continue;
            juce::AudioBuffer<float> buffer (channels, 16384);
            for (juce::int64 pos = 0; pos < reader->lengthInSamples; pos += 16384)
            {
                reader->read (&buffer, 0, 16384, pos, true, true);
                profiler->process (buffer.getArrayOfReadPointers(), 16384);
            }
            std::array<float, 12> profile {};
            profiler->getResult (nullptr, profile.data(), nullptr);
            const int found = KeyDetector::matchKeyTemplates (profile);
            const auto scores = KeyDetector::templateScores (profile);
            std::array<int, 24> order {};
            std::iota (order.begin(), order.end(), 0);
            std::sort (order.begin(), order.end(), [&] (int a, int b) { return scores[(size_t) a] > scores[(size_t) b]; });
            const double best = scores[(size_t) order[0]];
            const double margin = (best - scores[(size_t) order[1]]) / best;
            ++songs;
            exact += found == truth.keyIndex;
            if (found == truth.keyIndex)
                narrowest = std::min (narrowest, margin);
            if (perSong)
            {
                std::printf ("%-28s %s truth %-7s found %-7s second %-7s margin %+.3f truth behind %.3f |", truth.name.toRawUTF8(),
                             found == truth.keyIndex ? "ok" : "--", KeyDetector::keyName (truth.keyIndex).toRawUTF8(),
                             KeyDetector::keyName (found).toRawUTF8(), KeyDetector::keyName (order[1]).toRawUTF8(), margin,
                             (best - scores[(size_t) truth.keyIndex]) / best);
                for (float v : profile)
                    std::printf (" %.2f", v);
                std::printf ("\n");
            }
        }
    }
    std::printf ("\n%s set: key exact %d of %d, narrowest winning margin %.4f\n", set, exact, songs, narrowest);
    state.counters["key_exact"] = exact / (double) std::max (1, songs);
    state.counters["narrowest_margin"] = narrowest;
}
BENCHMARK (BM_SampledKeys)->DenseRange (0, 2)->Iterations (1)->Unit (benchmark::kSecond);
