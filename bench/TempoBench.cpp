// Beat/time conversions over a full mix's tempo map: the audio thread makes
// several per clip and block, so their cost per call matters.
#include <benchmark/benchmark.h>

#include "timebase/TempoArithmetic.h"
#include "timebase/Timebase.h"

#include <random>
#include <vector>

namespace
{
constexpr int mapPoints = 200; // one per song transition of a full mix
constexpr int queries = 4096;

// Alternating ramps and flat stretches, tempos between 110 and 140 BPM.
void fillMixMap (Timebase& tb)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<double> bpm (110.0, 140.0);
    double beat = 0.0, tempo = 124.0;
    for (int i = 0; i < mapPoints / 2; ++i)
    {
        const double next = bpm (random);
        tb.setTempoRamp (beat, tempo, beat + 32.0, next); // the ramp after a mix
        beat += 32.0 + 96.0;                               // then the song at its own tempo
        tempo = next;
        tb.setTempoPoint (beat, tempo);
    }
}

struct MixMap
{
    MixMap()
    {
        Timebase::deleteInstance();
        tb = Timebase::getInstance();
        fillMixMap (*tb);
        const auto pts = tb->getTempoPoints();
        lastBeat = pts.back().beat + 64.0;
        lastTime = tb->beatToTime (lastBeat);
        std::mt19937 random (11);
        std::uniform_real_distribution<double> unit (0.0, 1.0);
        for (int i = 0; i < queries; ++i)
        {
            beats.push_back (unit (random) * lastBeat);
            times.push_back (unit (random) * lastTime);
        }
    }
    Timebase* tb;
    double lastBeat = 0.0, lastTime = 0.0;
    std::vector<double> beats, times;
};

MixMap& mixMap()
{
    static MixMap m;
    return m;
}
} // namespace

static void BM_TimebaseBeatToTime (benchmark::State& state)
{
    auto& m = mixMap();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (m.tb->beatToTime (m.beats[i++ % queries]));
    state.counters["points"] = (double) m.tb->getTempoPoints().size();
}
BENCHMARK (BM_TimebaseBeatToTime);

static void BM_TimebaseTimeToBeat (benchmark::State& state)
{
    auto& m = mixMap();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (m.tb->timeToBeat (m.times[i++ % queries]));
}
BENCHMARK (BM_TimebaseTimeToBeat);

static void BM_TimebaseTempoAt (benchmark::State& state)
{
    auto& m = mixMap();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (m.tb->tempoAt (m.beats[i++ % queries]));
}
BENCHMARK (BM_TimebaseTempoAt);

// The arithmetic alone, without the lock-free read of the published map.
static void BM_TempoPointsTimeToBeat (benchmark::State& state)
{
    auto& m = mixMap();
    const auto pts = m.tb->getTempoPoints();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (tempo::timeToBeat (pts, m.times[i++ % queries]));
}
BENCHMARK (BM_TempoPointsTimeToBeat);

// Peer: the same look-up through a locked critical section (what a map under
// the play head's lock would cost uncontended).
static void BM_LockedTimeToBeat (benchmark::State& state)
{
    auto& m = mixMap();
    const auto pts = m.tb->getTempoPoints();
    juce::CriticalSection lock;
    size_t i = 0;
    for (auto _ : state)
    {
        const juce::ScopedLock sl (lock);
        benchmark::DoNotOptimize (tempo::timeToBeat (pts, m.times[i++ % queries]));
    }
}
BENCHMARK (BM_LockedTimeToBeat);

// A message-thread rewrite of the whole map (the tempo map's full re-sync).
static void BM_RewriteWholeMap (benchmark::State& state)
{
    auto& m = mixMap();
    const auto pts = m.tb->getTempoPoints();
    for (auto _ : state)
        for (size_t k = 0; k + 1 < pts.size(); ++k)
            m.tb->setTempoRamp (pts[k].beat, pts[k].bpm, pts[k + 1].beat, pts[k + 1].bpm);
}
BENCHMARK (BM_RewriteWholeMap)->Unit (benchmark::kMicrosecond);
