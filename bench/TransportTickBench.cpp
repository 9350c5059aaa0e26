// While a 100-song mix plays, the message thread refreshes the transport bar
// (position slider, time and tempo texts, level meters) every 50 ms, lets the
// meters fall, moves the timeline's play head every other tick (paging the
// view when the head passes 95 %), and paints what changed. Figure: the
// message thread's CPU time for one such tick on a real window, the audio
// thread's share (position and peaks) done between ticks and not counted.
// Goal: under 2 ms.
#include <benchmark/benchmark.h>

#include "editor/ArrangementView.h"
#include "editor/Transport.h"
#include "support/FakeMixGraph.h"
#include "timebase/Timebase.h"

#include <ctime>

namespace
{
constexpr int numSongs = 100;
constexpr int tickMs = Transport::refreshMs;

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

// The timeline over the transport bar in a desktop window, as the main window shows them.
struct PlayingStage
{
    explicit PlayingStage (double zoom)
    {
        timebase = Timebase::getInstance();
        testing_support::appendVariedGridSongs (*arrangement, numSongs);

        slider.setRange (0.0, 0.995, 0.001);
        slider.setValue (zoom, juce::dontSendNotification);
        window.setSize (1280, 300);
        window.addAndMakeVisible (viewport);
        viewport.setBounds (0, 0, 1280, 220);
        view = std::make_unique<ArrangementView> (viewport, slider, false);
        viewport.setViewedComponent (view.get(), false);
        view->arrangementReloaded();
        view->setFollowPlayback (true);
        window.addAndMakeVisible (transport);
        transport.setTopLeftPosition (0, 225);
        transport.arrangementReloaded();
        window.addToDesktop (0);
        window.setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    }

    ~PlayingStage()
    {
        timebase->setPlaying (false);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        window.removeFromDesktop();
        viewport.setViewedComponent (nullptr, false);
        view.reset();
    }

    Timebase* timebase = nullptr;
    testing_support::FakeArrangement arrangement;
    juce::Component window;
    juce::Viewport viewport;
    juce::Slider slider;
    std::unique_ptr<ArrangementView> view;
    Transport transport;
};
} // namespace

// Arg: the zoom slider's value in thousandths; 500 is the default scale, 995
// fully zoomed in, where the view pages forward about every two seconds.
static void BM_PlayingTickOf100SongMix (benchmark::State& state)
{
    if (Timebase::getInstance() == nullptr)
        Timebase::create();
    PlayingStage stage (state.range (0) / 1000.0);
    auto* timebase = stage.timebase;
    auto* peer = stage.window.getPeer();
    auto& meters = stage.transport.getLevelMeters();
    timebase->setPosition (600.0, true, true);
    timebase->setPlaying (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    const int samplesPerTick = (int) (timebase->getSampleRate() * tickMs / 1000.0);
    int tick = 0;
    double worst = 0.0, total = 0.0, pages = 0.0;
    for (auto _ : state)
    {
        // The audio thread's part.
        const float level = 0.2f + 0.8f * (float) std::abs (std::sin (tick * 0.3));
        timebase->holdPeaks (level, level * 0.9f);
        timebase->advance (samplesPerTick);
        const int viewX = stage.viewport.getViewPositionX();

        const double cpu = threadCpuSeconds();
        stage.transport.refresh();
        meters.getLeftMeter().fall();
        meters.getRightMeter().fall();
        if (tick % 2 == 1) // the timeline follows every 100 ms
            stage.view->timerCallback (ArrangementView::followTimer);
        if (peer != nullptr)
            peer->performAnyPendingRepaintsNow();
        const double ms = (threadCpuSeconds() - cpu) * 1000.0;

        state.SetIterationTime (ms / 1000.0);
        worst = juce::jmax (worst, ms);
        total += ms;
        pages += stage.viewport.getViewPositionX() != viewX ? 1.0 : 0.0;
        ++tick;
    }
    timebase->setPlaying (false);
    state.counters["cpu_ms_per_tick"] = total / (double) state.iterations();
    state.counters["worst_tick_ms"] = worst;
    state.counters["pages"] = pages;
}
BENCHMARK (BM_PlayingTickOf100SongMix)->Arg (500)->Arg (995)->Iterations (1200)->UseManualTime()->Unit (benchmark::kMillisecond);
