// The mix render: callback time of a three-clip transition against the block's
// duration (with the stretcher alone on the same clips as the floor), and the
// offline render speed of a 20-song mix on one core.
#include <benchmark/benchmark.h>

#include "engine/AudioFilePlaybackProcessor.h"
#include "engine/MixProcessorGraph.h"
#include "engine/TimeStretcher.h"
#include "support/ClipFixtures.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <atomic>
#include <thread>
#include <vector>

using namespace testing_support;

namespace
{
using Clock = std::chrono::steady_clock;

// This thread's own CPU time in milliseconds: on a shared machine it leaves out
// the time the scheduler gave to others in the middle of a block.
double threadCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

// Takes the values by copy, so sorting here leaves the caller's list in block order and the same
// list can be asked for several percentiles.
double percentile (std::vector<double> v, double p)
{
    // Without this, the size minus one below would be -1 and used as an index.
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    // The rank is p times the count, cut to a whole number and capped at the last element. Of 1000
    // sorted values, p = 0.99 reads index 990; of 4 values, p = 0.5 reads index 2, the upper of
    // the two middle ones; p = 1 would run one past the end without the cap.
    return v[(size_t) std::min<double> ((double) v.size() - 1.0, p * (double) v.size())];
}

juce::File benchFolder()
{
    // The folder stays between runs and is shared by the three benchmarks here, so each gives its
    // clips names of its own: outgoing, incoming and scratch, then mix0 onwards, then stall0
    // onwards.
    auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("torvo-render-bench");
    f.createDirectory();
    return f;
}

// The songs of the transition, made once.
struct TransitionSongs
{
    TransitionSongs()
    {
        const auto folder = benchFolder();
        outgoing = makeClip (makeRecipe (120.0, DrumStyle::fourOnTheFloor, 3, 21, 40.0), folder, "outgoing");
        incoming = makeClip (makeRecipe (125.0, DrumStyle::fourOnTheFloor, 8, 22, 40.0), folder, "incoming");
        scratch = makeClip (makeRecipe (122.0, DrumStyle::breakbeat, 5, 23, 12.0), folder, "scratch");
        // Beat 16 is where the measured window opens and the outgoing song begins to fade, so both
        // long songs sound through the whole window. The scratch clip joins at beat 24, so the
        // first blocks carry two clips and later ones three.
        incoming.item->setArrangementStart (16.0);
        scratch.item->setArrangementStart (24.0);
    }
    GeneratedClip outgoing, incoming, scratch;
};

TransitionSongs& transitionSongs()
{
    // Built on the first call and kept for the rest of the process. The six block and rate
    // combinations share these items, and they outlive every graph that plays them.
    static TransitionSongs songs;
    return songs;
}

// Fade positions are beats from the clip's own start, not from the start of the mix: the incoming
// song starts at beat 16 and its fade-in to 32 ends at mix beat 48. The returned player belongs to
// the graph's node, so use it only while that graph lives.
AudioFilePlaybackProcessor* place (MixProcessorGraph& graph, SongItem& item, double fadeInEnd, double fadeOutStart,
                                   double fadeOutEnd)
{
    auto* node = graph.addClip (item);
    auto* player = dynamic_cast<AudioFilePlaybackProcessor*> (node->getProcessor());
    player->setFadeInCurve (0.0, fadeInEnd, 1);
    player->setFadeOutCurve (fadeOutStart, fadeOutEnd, 1);
    return player;
}

// Blocks from beat 16 to 48: the outgoing song fades out, the incoming one fades
// in, the scratch clip plays, and the tempo ramps from 120 to 125 BPM.
void BM_TransitionCallback (benchmark::State& state)
{
    const int block = (int) state.range (0);
    const double rate = (double) state.range (1);
    auto& songs = transitionSongs();

    std::vector<double> graphMs, stretcherMs, graphCpuMs, stretcherCpuMs;
    for (auto _ : state)
    {
        // The time base is shared by the whole process. A new one for each pass keeps the tempo
        // points of an earlier run out of this one; the graph of that run is already gone, since
        // it lives inside the loop body.
        Timebase::deleteInstance();
        auto* timebase = Timebase::getInstance();
        timebase->setTempoPoint (0.0, 120.0);
        timebase->setTempoRamp (16.0, 120.0, 48.0, 125.0);
        MixProcessorGraph graph;
        // The order (outgoing, incoming, scratch) matters: the stretch factors and the clips array
        // of the floor below are matched to it by index.
        std::vector<AudioFilePlaybackProcessor*> players {
            place (graph, *songs.outgoing.item, 0.0, 16.0, 48.0),
            place (graph, *songs.incoming.item, 32.0, 200.0, 200.0),
            place (graph, *songs.scratch.item, 0.0, 20.0, 20.0),
        };
        // Read directly, so rendering faster than real time loses nothing.
        graph.beginExport (rate, block);
        // Beats up to 16 run at a steady 120 BPM, so this is 8 seconds into the mix.
        timebase->setPosition (timebase->beatToTime (16.0), false, true);

        juce::AudioBuffer<float> out (2, block);
        juce::MidiBuffer midi;
        std::vector<std::array<float, 3>> factors;
        // Nothing else in the loop moves the position, so it ends only because processBlock
        // advances the time base. The 32 beats last a little under 16 seconds, which at 512 frames
        // and 48 kHz gives roughly 1,470 blocks.
        while (timebase->getBeat() < 48.0)
        {
            // The wall clock is read outside the CPU clock, so it also covers the two CPU
            // readings. The CPU figure counts this thread alone.
            const auto t0 = Clock::now();
            const double c0 = threadCpuMs();
            graph.processBlock (out, midi);
            graphCpuMs.push_back (threadCpuMs() - c0);
            graphMs.push_back (std::chrono::duration<double, std::milli> (Clock::now() - t0).count());
            // Noted after both clocks have stopped, one entry per block, so that the floor can
            // replay the same factors in the same order.
            factors.push_back ({ players[0]->getStretchFactor(), players[1]->getStretchFactor(),
                                 players[2]->getStretchFactor() });
        }
        graph.endExport();

        // The floor: three stretchers alone at the same factors over the same songs.
        const GeneratedClip* clips[3] = { &songs.outgoing, &songs.incoming, &songs.scratch };
        // Each clip needs a stretcher of its own, since a stretcher is fed one continuous stream
        // from block to block. All three are prepared alike, so the largest input of the first
        // sizes the buffer for all, and nothing is allocated inside the timed loop.
        TimeStretcher stretchers[3];
        std::vector<int64_t> readAt (3, 0);
        juce::AudioBuffer<float> in (2, 1);
        for (auto& s : stretchers)
            s.prepare (rate, block, SongItem::gridSampleRate);
        in.setSize (2, stretchers[0].getMaxInputFrames());
        for (const auto& f : factors)
        {
            const auto t0 = Clock::now();
            const double c0 = threadCpuMs();
            for (int k = 0; k < 3; ++k)
            {
                auto& s = stretchers[k];
                // The players' factors include the device rate, which the stretcher converts itself.
                s.setStretchAndPitch ((float) (f[(size_t) k] * SongItem::gridSampleRate / rate), 1.0f);
                // Ask after the factor is set, because the input needed for one output block
                // depends on it.
                const int need = s.framesNeeded (block);
                const auto& audio = clips[k]->song.audio;
                // Near the end of a song only what is left is copied: with 100 frames left and 600
                // needed, 100 are copied and the other 500 stay silent from the clear below. Past
                // the end the difference is negative and clamps to 0.
                const int available = (int) std::clamp<int64_t> (audio.getNumSamples() - readAt[(size_t) k], 0, need);
                in.clear();
                for (int c = 0; c < 2; ++c)
                    in.copyFrom (c, 0, audio, c, (int) readAt[(size_t) k], available);
                readAt[(size_t) k] += need;
                // All three stretchers write to the same buffer, as nothing reads the result; only
                // the time counts.
                float* o[2] = { out.getWritePointer (0), out.getWritePointer (1) };
                s.process (in.getArrayOfReadPointers(), need, o);
            }
            stretcherCpuMs.push_back (threadCpuMs() - c0);
            stretcherMs.push_back (std::chrono::duration<double, std::milli> (Clock::now() - t0).count());
        }
    }
    // For example, 512 frames at 48 kHz last 10.67 ms, so a 2 ms callback counts as 18.75 percent.
    const double blockMs = block / rate * 1000.0;
    state.counters["p99_pct_of_block"] = percentile (graphMs, 0.99) / blockMs * 100.0;
    // This is the median, so a few slow blocks hardly move it.
    state.counters["mean_pct_of_block"] = percentile (graphMs, 0.5) / blockMs * 100.0;
    state.counters["stretchers_p99_pct"] = percentile (stretcherMs, 0.99) / blockMs * 100.0;
    // The lower bound keeps the division defined if the floor has no timings, when the percentile
    // is 0.
    state.counters["graph_over_stretchers_p99"] = percentile (graphMs, 0.99) / std::max (1e-9, percentile (stretcherMs, 0.99));
    state.counters["cpu_p99_pct_of_block"] = percentile (graphCpuMs, 0.99) / blockMs * 100.0;
    state.counters["stretchers_cpu_p99_pct"] = percentile (stretcherCpuMs, 0.99) / blockMs * 100.0;
    Timebase::deleteInstance();
}
// One pass is enough, because the percentiles are taken over its blocks and not over passes.
BENCHMARK (BM_TransitionCallback)
    ->ArgNames ({ "block", "rate" })
    ->ArgsProduct ({ { 256, 512, 2048 }, { 44100, 48000 } })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);

// Twenty songs end to end, each mixed into the next over 16 beats with a tempo
// ramp, rendered offline at 44.1 kHz on this thread.
void BM_OfflineMixRender (benchmark::State& state)
{
    constexpr int numSongs = 20;
    const auto folder = benchFolder();
    static std::vector<GeneratedClip> songs;
    // The tempos are 118, 125, 120, 127 and so on, between 118 and 129, so every transition has a
    // real ramp to render: neighbours differ by 7 BPM up or 5 down.
    if (songs.empty())
        for (int i = 0; i < numSongs; ++i)
            songs.push_back (makeClip (makeRecipe (118.0 + (i * 7) % 12, DrumStyle::fourOnTheFloor, i % 24, (juce::uint32) (40 + i), 30.0),
                                       folder, "mix" + juce::String (i)));

    double audioSeconds = 0.0, wallSeconds = 0.0;
    for (auto _ : state)
    {
        Timebase::deleteInstance();
        auto* timebase = Timebase::getInstance();
        MixProcessorGraph graph;
        double start = 0.0;
        double previousBpm = 0.0;
        for (int i = 0; i < numSongs; ++i)
        {
            auto& item = *songs[(size_t) i].item;
            // Where the song has no single tempo above zero, the first entry of its tempo list
            // stands in, so that list must not be empty then.
            const double bpm = item.getBpm() > 0.0 ? item.getBpm() : item.getBpmVector().front();
            const double length = item.getLastBeat (false);
            item.setArrangementStart (start);
            if (i == 0)
                timebase->setTempoPoint (0.0, bpm);
            else
                timebase->setTempoRamp (start, previousBpm, start + 16.0, bpm);
            // With a length of 64 beats, the first song fades out over beats 48 to 64 and the next
            // starts at 48, fading in over its own first 16 beats. The tempo ramp above covers the
            // same 16 beats. The first song has nothing before it, so its fade-in has no length.
            place (graph, item, i == 0 ? 0.0 : 16.0, length - 16.0, length);
            previousBpm = bpm;
            start += length - 16.0;
        }
        // After the last song, start is the beat where its fade-out begins, so 16 more reach its
        // end.
        const double endBeat = start + 16.0;

        graph.beginExport (44100.0, 1024);
        juce::AudioBuffer<float> out (2, 1024);
        juce::MidiBuffer midi;
        // Building the graph and starting the export stay outside the measured time.
        const auto t0 = Clock::now();
        while (timebase->getBeat() < endBeat)
            graph.processBlock (out, midi);
        wallSeconds += std::chrono::duration<double> (Clock::now() - t0).count();
        audioSeconds += timebase->getTime();
        graph.endExport();
    }
    state.counters["mix_seconds"] = audioSeconds / (double) state.iterations();
    state.counters["x_real_time"] = audioSeconds / wallSeconds;
    Timebase::deleteInstance();
}
BENCHMARK (BM_OfflineMixRender)->Iterations (1)->Unit (benchmark::kSecond);
} // namespace

namespace
{
// The longest the message thread goes without running its loop while a worker
// adds a session's clips to the graph (the framework prepares new nodes on the
// message thread); goal: no stall over 50 ms.
void BM_AddClipsMessageStall (benchmark::State& state)
{
    const int numClips = (int) state.range (0);
    const auto folder = benchFolder();
    static std::vector<GeneratedClip> clips;
    // Clips are only added until there are enough, so a later run with a larger count keeps those
    // already made.
    while ((int) clips.size() < numClips)
        clips.push_back (makeClip (kickRecipe (120.0 + (double) (clips.size() % 8), 30.0), folder,
                                   "stall" + juce::String ((int) clips.size())));

    double longestMs = 0.0, addSeconds = 0.0;
    for (auto _ : state)
    {
        Timebase::deleteInstance();
        MixProcessorGraph graph;
        graph.prepareToPlay (48000.0, 512);
        std::atomic<bool> done { false };
        const auto t0 = Clock::now();
        // The adding runs on a worker so that this thread can go on serving messages. Joining the
        // worker before the loop below would leave its messages unhandled until it ended.
        std::thread worker ([&] {
            for (int i = 0; i < numClips; ++i)
                graph.addClip (*clips[(size_t) i].item);
            done = true;
        });
        auto last = Clock::now();
        while (! done.load())
        {
            // Each turn asks for 1 ms of dispatching, and that millisecond is part of the reading:
            // a handler that holds the thread for 30 ms shows as about 31.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            const auto now = Clock::now();
            longestMs = std::max (longestMs, std::chrono::duration<double, std::milli> (now - last).count());
            last = now;
        }
        worker.join();
        // The last rebuild, too.
        const auto before = Clock::now();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        longestMs = std::max (longestMs, std::chrono::duration<double, std::milli> (Clock::now() - before).count() - 20.0);
        // The span also holds the 20 ms tail above, which with 20 clips adds about 1 ms to the
        // figure per clip.
        addSeconds += std::chrono::duration<double> (Clock::now() - t0).count();
    }
    state.counters["longest_stall_ms"] = longestMs;
    state.counters["ms_per_clip_on_worker"] = addSeconds * 1000.0 / (double) state.iterations() / numClips;
    Timebase::deleteInstance();
}
BENCHMARK (BM_AddClipsMessageStall)->Arg (20)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace
