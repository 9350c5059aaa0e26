// A transition drag calls setMixSettings on every mouse move, and most edits end
// in recalcFrom: both on a full 100-song mix, half of its transitions with a
// scratch effect. Counter frame_fraction: the share of a 60 Hz frame (16.7 ms)
// one call takes (goal: under 1 ms, a fraction below 0.06). The plain runs use a
// graph of recording players; the "EngineGraph" runs the engine's own graph,
// whose players open the scratch samples' files.
#include <benchmark/benchmark.h>

#include "engine/MixProcessorGraph.h"
#include "mix/ArrangementManager.h"
#include "support/FakeMixGraph.h"

namespace
{
constexpr int numSongs = 100;
constexpr double frameSeconds = 1.0 / 60.0;

class FullMix
{
public:
    explicit FullMix (bool engineGraph)
    {
        Mix::setScratchLookup ([] (int n, songinfo_t& r) {
            r.beattime = 500000.0;
            r.length = 16 * 500000;
            r.location.path = toWxString (TORVO_SOURCE_DIR "/resources/scratch");
            r.location.name = toWxString (n % 2 == 0 ? "scratch_chirp.wav" : "scratch_wikka.wav");
            return true;
        });
        if (engineGraph)
        {
            installMixProcessorGraph();
            ArrangementManager::getInstance()->createMasterTrack();
        }
        else
            fake = std::make_unique<testing_support::FakeArrangement>();
        arrangement = ArrangementManager::getInstance();

        testing_support::appendVariedGridSongs (*arrangement, numSongs);
        for (int m = 0; m < numSongs - 1; m += 2)
        {
            auto s = arrangement->getMixSettings (m);
            s.scratchId = 2 + (m % 18);
            arrangement->setMixSettings (m, s, false);
        }
    }
    ~FullMix()
    {
        if (fake == nullptr)
        {
            ArrangementManager::shutdown();
            ArrangementManager::setGraphFactory ({});
        }
        fake.reset();
        Mix::setScratchLookup ({});
    }

    std::unique_ptr<testing_support::FakeArrangement> fake;
    ArrangementManager* arrangement = nullptr;
};

void reportFrameFraction (benchmark::State& state, double seconds)
{
    const double perCall = seconds / (double) state.iterations();
    state.counters["ms_per_call"] = perCall * 1000.0;
    state.counters["frame_fraction"] = perCall / frameSeconds;
}
} // namespace

static void BM_SetMixSettingsOnMixZero (benchmark::State& state)
{
    FullMix mix (state.range (0) != 0);
    auto& a = *mix.arrangement;
    auto s = a.getMixSettings (0);
    double seconds = 0.0;
    for (auto _ : state)
    {
        // A drag moves the mix point by a cue step each time.
        s.cueAdjust = s.cueAdjust == 0 ? 1 : 0;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        a.setMixSettings (0, s, true);
        seconds += (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    }
    reportFrameFraction (state, seconds);
}
BENCHMARK (BM_SetMixSettingsOnMixZero)->Unit (benchmark::kMicrosecond)->ArgName ("EngineGraph")->Arg (0)->Arg (1);

static void BM_RecalcFromZero (benchmark::State& state)
{
    FullMix mix (state.range (0) != 0);
    auto& a = *mix.arrangement;
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        a.recalcFrom (0, false);
        seconds += (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    }
    reportFrameFraction (state, seconds);
}
BENCHMARK (BM_RecalcFromZero)->Unit (benchmark::kMicrosecond)->ArgName ("EngineGraph")->Arg (0)->Arg (1);
