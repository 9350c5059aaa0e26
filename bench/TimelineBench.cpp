// A transition box drag re-lays out the timeline on every mouse step, from the
// dragged mix on. Re-layout of a 100-song mix from clip 0 and from clip 50:
// the segment table alone and the whole view (table, clips, boxes). Goal:
// under 2 ms each, so a drag step fits a 16 ms frame with its painting.
#include <benchmark/benchmark.h>

#include "editor/ArrangementView.h"
#include "editor/ClipSegments.h"
#include "support/FakeMixGraph.h"

namespace
{
constexpr int numSongs = 100;

std::vector<ClipPlacement> fullMixPlacements()
{
    std::vector<ClipPlacement> placements;
    for (int i = 0; i < numSongs; ++i)
        placements.push_back ({ i + 1, i * 210.0, i == 0 ? 0.0 : 16.0 + (i % 5), i != 0 });
    return placements;
}

struct TimelineOfFullMix
{
    TimelineOfFullMix()
    {
        testing_support::appendVariedGridSongs (*arrangement, numSongs);
        viewport.setSize (900, 220);
        slider.setRange (0.0, 0.995, 0.001);
        slider.setValue (0.5, juce::dontSendNotification);
        view = std::make_unique<ArrangementView> (viewport, slider, false);
        viewport.setViewedComponent (view.get(), false);
        view->arrangementReloaded();
    }
    ~TimelineOfFullMix()
    {
        viewport.setViewedComponent (nullptr, false);
        view.reset();
    }

    testing_support::FakeArrangement arrangement;
    juce::Viewport viewport;
    juce::Slider slider;
    std::unique_ptr<ArrangementView> view;
};
} // namespace

static void BM_ClipSegmentsOf100Songs (benchmark::State& state)
{
    const auto placements = fullMixPlacements();
    ClipSegmentTable table;
    buildClipSegments (table, 0, placements, 0.25);
    const int from = (int) state.range (0);
    for (auto _ : state)
    {
        buildClipSegments (table, from, placements, 0.25);
        benchmark::DoNotOptimize (table.size());
    }
}
BENCHMARK (BM_ClipSegmentsOf100Songs)->Arg (0)->Arg (50)->Unit (benchmark::kMicrosecond);

static void BM_TimelineRelayoutOf100Songs (benchmark::State& state)
{
    TimelineOfFullMix timeline;
    const int from = (int) state.range (0);
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        benchmark::DoNotOptimize (timeline.view->layoutClips (900, 204, from));
        seconds += (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    }
    state.counters["ms_per_layout"] = seconds * 1000.0 / (double) state.iterations();
}
BENCHMARK (BM_TimelineRelayoutOf100Songs)->Arg (0)->Arg (50)->Unit (benchmark::kMicrosecond);
