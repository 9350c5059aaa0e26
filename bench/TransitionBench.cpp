// One step of a transition box drag on a 100-song mix, as the mouse makes it:
// the step goes to the arrangement, which re-places the clips and tells the
// timeline and the transition panel at once (both re-lay out), and the window
// repaints. Goal: under 16 ms, one frame.
#include <benchmark/benchmark.h>

#include "editor/ArrangementView.h"
#include "editor/ArrangementViewTopContainer.h"
#include "editor/MixBoundingBox.h"
#include "editor/MixControls.h"
#include "support/FakeMixGraph.h"

namespace
{
constexpr int numSongs = 100, draggedMix = 50;

struct WindowOfFullMix
{
    WindowOfFullMix()
    {
        testing_support::appendVariedGridSongs (*arrangement, numSongs);
        slider.setRange (0.0, 0.995, 0.001);
        slider.setValue (0.9, juce::dontSendNotification); // 0.05 s per pixel: a bar is about 40 pixels
        window.addAndMakeVisible (viewport);
        window.addAndMakeVisible (panel);
        window.setSize (900, 280);
        viewport.setBounds (0, 0, 900, 220);
        panel.setBounds (0, 225, 700, 50);
        view = std::make_unique<ArrangementView> (viewport, slider, false);
        viewport.setViewedComponent (view.get(), false);
        arrangement->addListener (view.get());
        arrangement->addListener (&panel);
        view->arrangementReloaded();
        panel.arrangementReloaded();
        window.addToDesktop (0);
        window.setVisible (true);
        arrangement->setSelectedMix (-1, -1, draggedMix);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        auto& box = *view->getMixBoundingBox();
        viewport.setViewPosition (juce::jmax (0, box.getX() - 400), 0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    ~WindowOfFullMix()
    {
        arrangement->removeListener (view.get());
        arrangement->removeListener (&panel);
        window.removeFromDesktop();
        viewport.setViewedComponent (nullptr, false);
        view.reset();
    }

    // At a point of the window.
    void send (juce::Point<int> at, juce::ModifierKeys mods)
    {
        auto* peer = window.getPeer();
        time += 20;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    testing_support::FakeArrangement arrangement;
    juce::Component window;
    juce::Viewport viewport;
    juce::Slider slider;
    MixControls panel;
    std::unique_ptr<ArrangementView> view;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace

static void BM_TransitionBoxDragStepOf100Songs (benchmark::State& state)
{
    WindowOfFullMix mix;
    auto* peer = mix.window.getPeer();
    if (peer == nullptr)
    {
        state.SkipWithError ("no window");
        return;
    }
    // The left edge grabbed; the pointer then moves between two spots two bars apart,
    // so that every step changes the mix point.
    auto* box = mix.view->getMixBoundingBox();
    const auto grab = mix.window.getLocalPoint (box, juce::Point<int> (2, box->getHeight() * 3 / 4));
    mix.send (grab, {});
    mix.send (grab, juce::ModifierKeys::leftButtonModifier);
    double worst = 0.0, total = 0.0;
    bool left = true;
    int applied = 0;
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const double before = mix.arrangement->getMixSettings (draggedMix).mixPoint;
        mix.send (grab.translated (left ? -80 : 0, 0), juce::ModifierKeys::leftButtonModifier);
        peer->performAnyPendingRepaintsNow();
        const double ms = juce::Time::getMillisecondCounterHiRes() - start;
        applied += mix.arrangement->getMixSettings (draggedMix).mixPoint != before ? 1 : 0;
        worst = juce::jmax (worst, ms);
        total += ms;
        left = ! left;
    }
    mix.send (grab, {});
    state.counters["ms_per_step"] = total / (double) state.iterations();
    state.counters["worst_ms"] = worst;
    state.counters["goal_ms"] = 16.0;
    state.counters["steps_applied"] = applied; // every step should change the mix
}
BENCHMARK (BM_TransitionBoxDragStepOf100Songs)->Unit (benchmark::kMillisecond)->Iterations (200);
