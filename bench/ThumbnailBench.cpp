// Waveforms of a 100-song mix of distinct 4-minute files, under Xvfb.
// (1) From the timeline's reload until every thumbnail is built: the time, and
//     the longest stall of the message loop meanwhile (goal: none over 50 ms),
//     the reload's own share, the message thread's CPU time in that stall and
//     the most CPU time it spent between two turns of the loop.
// (2) With the thumbnails built: the repaint of a 1280 x 400 viewport at 0.5,
//     0.05 and 0.0025 s per pixel, and of the whole timeline into one image at
//     full zoom-out (goal: a viewport under 8 ms at every zoom). Peer: the same
//     pixels drawn by the framework thumbnail's own drawChannel over each clip's
//     visible file range, ratio reported (goal: within 2x); our clips alone beside it.
#include <benchmark/benchmark.h>

#include "editor/ArrangementThumbnailClip.h"
#include "editor/ArrangementView.h"
#include "editor/ArrangementViewTopContainer.h"
#include "editor/ThumbnailCache.h"
#include "support/FakeMixGraph.h"

#include <cmath>
#include <ctime>

namespace
{
constexpr int numSongs = 100;
constexpr double songSeconds = 240.0;
constexpr int viewportWidth = 1280, viewportHeight = 400;

// Distinct songs: a click per beat at its own tempo over a quiet tone of its own pitch, FLAC-coded.
juce::File songFile (int i)
{
    const auto folder = juce::File (TORVO_BINARY_DIR).getChildFile ("bench-data").getChildFile ("thumbnails");
    folder.createDirectory();
    const auto file = folder.getChildFile ("song" + juce::String (i).paddedLeft ('0', 3) + ".flac");
    if (file.existsAsFile())
        return file;
    const double rate = 44100.0, bpm = 100.0 + i * 0.5;
    const int length = (int) (songSeconds * rate);
    juce::AudioBuffer<float> audio (1, length);
    const double beatSamples = rate * 60.0 / bpm;
    for (int n = 0; n < length; ++n)
    {
        const double inBeat = std::fmod ((double) n, beatSamples);
        const float click = inBeat < 200.0 ? 0.8f * (float) (1.0 - inBeat / 200.0) : 0.0f;
        audio.setSample (0, n, click + 0.1f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (110.0 + i) * n / rate));
    }
    const auto temp = file.getSiblingFile (file.getFileName() + ".part");
    {
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::OutputStream> out (temp.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (out.get(), rate, 1, 16, {}, 0));
        if (writer != nullptr)
        {
            out.release();
            writer->writeFromAudioSampleBuffer (audio, 0, length);
        }
    }
    temp.moveFileTo (file);
    return file;
}

struct Timeline
{
    Timeline()
    {
        createThumbnailCache();
        juce::OwnedArray<SongItem> songs;
        for (int i = 0; i < numSongs; ++i)
        {
            const double bpm = 100.0 + i * 0.5;
            const int beats = (int) (songSeconds * bpm / 60.0) - 1;
            const int lastBar = (beats - 1) / 4 * 4;
            auto song = testing_support::makeGridSong (beats, 0, lastBar, bpm, songFile (i));
            song.setFile (song.getFile());
            songs.add (new SongItem (song));
        }
        arrangement->insertSongsAt (0, songs, true, false);
        window.setSize (viewportWidth, viewportHeight + 40);
        window.addAndMakeVisible (viewport);
        viewport.setBounds (0, 0, viewportWidth, viewportHeight);
        slider.setRange (0.0, 0.995, 0.001);
        slider.setValue (0.0, juce::dontSendNotification);
        view = std::make_unique<ArrangementView> (viewport, slider, false);
        viewport.setViewedComponent (view.get(), false);
        window.addToDesktop (0);
        window.setVisible (true);
        // As after the application's start-up, before a mix is opened.
        while (! AudioThumbnailClip::areFontsWarm())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    ~Timeline()
    {
        window.removeFromDesktop();
        viewport.setViewedComponent (nullptr, false);
        view.reset();
        deleteThumbnailCache();
    }

    bool allBuilt() const
    {
        auto* top = view->getTopContainer();
        for (int i = 0; i < top->getNumClips(); ++i)
            if (! top->getClip (i)->isThumbnailReady())
                return false;
        return top->getNumClips() == numSongs;
    }

    void setSecondsPerPixel (double spp)
    {
        slider.setValue (1.0 - 2.0 * spp, juce::sendNotificationSync);
        viewport.setViewPosition (view->getWidth() / 3, 0);
    }

    testing_support::FakeArrangement arrangement;
    juce::Component window;
    juce::Viewport viewport;
    juce::Slider slider;
    std::unique_ptr<ArrangementView> view;
};

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

double threadCpuMs()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec * 1000.0 + (double) ts.tv_nsec / 1.0e6;
}

// One timeline with every thumbnail built, shared by the drawing benchmarks (a
// second one would replace the shared cache under the first one's thumbnails).
// Deleted at the framework's shutdown, while its message loop and threads still exist.
struct BuiltTimeline : public juce::DeletedAtShutdown
{
    static Timeline& get()
    {
        static BuiltTimeline* instance = nullptr;
        if (instance == nullptr)
            instance = new BuiltTimeline();
        return instance->timeline;
    }

private:
    BuiltTimeline()
    {
        timeline.view->arrangementReloaded();
        while (! timeline.allBuilt())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    Timeline timeline;
};

// The framework's own drawing of the same clips: each clip's whole file over its bounds.
void drawPeer (juce::Graphics& g, Timeline& t, juce::Rectangle<int> area)
{
    auto* top = t.view->getTopContainer();
    for (int i = 0; i < top->getNumClips(); ++i)
    {
        auto* clip = top->getClip (i);
        const auto bounds = t.view->getLocalArea (top, clip->getBounds());
        const auto visible = bounds.getIntersection (area);
        if (visible.isEmpty() || clip->getThumbnail() == nullptr)
            continue;
        // The visible part of the file range, mapped linearly.
        const double length = clip->getThumbnail()->getTotalLength();
        const double s0 = length * (visible.getX() - bounds.getX()) / bounds.getWidth();
        const double s1 = length * (visible.getRight() - bounds.getX()) / bounds.getWidth();
        g.setColour (juce::Colours::blue);
        clip->getThumbnail()->drawChannel (g, visible.reduced (0, 2).translated (-area.getX(), -area.getY()), s0, s1, 0,
                                           clip->getVerticalZoom());
    }
}
// Our clips alone (waveform, envelopes, frame and title), without the timeline around them.
void paintClips (juce::Graphics& g, Timeline& t, juce::Rectangle<int> area)
{
    auto* top = t.view->getTopContainer();
    for (int i = 0; i < top->getNumClips(); ++i)
    {
        auto* clip = top->getClip (i);
        const auto bounds = t.view->getLocalArea (top, clip->getBounds());
        if (! bounds.intersects (area))
            continue;
        const juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::translation ((float) (bounds.getX() - area.getX()), (float) (bounds.getY() - area.getY())));
        // As the framework clips a child to its bounds (an opaque clip fills all it may).
        g.reduceClipRegion (clip->getLocalBounds());
        clip->paintEntireComponent (g, false);
    }
}
} // namespace

static void BM_ThumbnailsOf100Songs (benchmark::State& state)
{
    for (auto _ : state)
    {
        Timeline t;
        t.setSecondsPerPixel (0.5);
        const double start = nowMs();
        double startCpu = threadCpuMs();
        t.view->arrangementReloaded();
        double last = nowMs(), lastCpu = threadCpuMs();
        state.counters["reload_ms"] = last - start;
        // The longest time between two turns of the loop, and the message thread's
        // own CPU time in it (a stall far above its CPU time waited or was not scheduled).
        double longestStall = last - start, stallCpu = lastCpu - startCpu;
        // The most CPU time the message thread spent between two turns: on a loaded
        // machine the longest stall is often a wait for a core, not our work.
        double busiest = stallCpu;
        while (! t.allBuilt() && nowMs() - start < 600000.0)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            const double now = nowMs(), nowCpu = threadCpuMs();
            busiest = juce::jmax (busiest, nowCpu - lastCpu);
            if (now - last - 1.0 > longestStall)
            {
                longestStall = now - last - 1.0;
                stallCpu = nowCpu - lastCpu;
            }
            last = now;
            lastCpu = nowCpu;
        }
        state.counters["seconds_to_build_all"] = (nowMs() - start) / 1000.0;
        state.counters["longest_stall_ms"] = longestStall;
        state.counters["longest_stall_cpu_ms"] = stallCpu;
        state.counters["busiest_turn_cpu_ms"] = busiest;
    }
}
BENCHMARK (BM_ThumbnailsOf100Songs)->Iterations (1)->Unit (benchmark::kMillisecond);

static void BM_TimelineRepaint (benchmark::State& state)
{
    auto* t = &BuiltTimeline::get();
    const double spp = state.range (0) / 10000.0;
    t->setSecondsPerPixel (spp);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    double ours = 0.0, peer = 0.0, clipsOnly = 0.0;
    // The fastest of the runs as well: on a loaded machine the means carry others' work.
    double bestOurs = 1.0e9, bestPeer = 1.0e9;
    for (auto _ : state)
    {
        const auto area = t->viewport.getViewArea();
        juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        double a = nowMs();
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()));
            t->view->paintEntireComponent (g, false);
        }
        const double oursMs = nowMs() - a;
        ours += oursMs;
        bestOurs = juce::jmin (bestOurs, oursMs);
        juce::Image clipsImage (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        a = nowMs();
        {
            juce::Graphics g (clipsImage);
            paintClips (g, *t, area);
        }
        clipsOnly += nowMs() - a;
        juce::Image peerImage (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        a = nowMs();
        {
            juce::Graphics g (peerImage);
            drawPeer (g, *t, area);
        }
        const double peerMs = nowMs() - a;
        peer += peerMs;
        bestPeer = juce::jmin (bestPeer, peerMs);
    }
    const auto n = (double) state.iterations();
    state.counters["ms_per_repaint"] = ours / n;
    state.counters["clips_ms"] = clipsOnly / n;
    state.counters["peer_ms"] = peer / n;
    state.counters["ratio_to_peer"] = peer > 0.0 ? ours / peer : 0.0;
    state.counters["best_ms"] = bestOurs;
    state.counters["best_ratio"] = bestPeer > 0.0 ? bestOurs / bestPeer : 0.0;
}
BENCHMARK (BM_TimelineRepaint)->Arg (5000)->Arg (500)->Arg (25)->Unit (benchmark::kMillisecond)->Iterations (20);

static void BM_WholeTimelineAtFullZoomOut (benchmark::State& state)
{
    auto& t = BuiltTimeline::get();
    t.setSecondsPerPixel (0.5);
    for (auto _ : state)
    {
        const double a = nowMs();
        auto image = t.view->createComponentSnapshot (t.view->getLocalBounds());
        state.counters["ms_whole_timeline"] = nowMs() - a;
        state.counters["width_px"] = image.getWidth();
    }
}
BENCHMARK (BM_WholeTimelineAtFullZoomOut)->Iterations (1)->Unit (benchmark::kMillisecond);

// The same mix opened again with every thumbnail in the cache (a session reopened):
// the reload itself, and the longest stall until every clip draws again.
static void BM_ReloadWithThumbnailsCached (benchmark::State& state)
{
    auto& t = BuiltTimeline::get();
    t.setSecondsPerPixel (0.5);
    for (auto _ : state)
    {
        const double start = nowMs();
        t.view->arrangementReloaded();
        double last = nowMs();
        state.counters["reload_ms"] = last - start;
        double longestStall = last - start;
        while (! t.allBuilt() && nowMs() - start < 60000.0)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            const double now = nowMs();
            longestStall = juce::jmax (longestStall, now - last - 1.0);
            last = now;
        }
        state.counters["ms_until_all_drawn"] = nowMs() - start;
        state.counters["longest_stall_ms"] = longestStall;
    }
}
BENCHMARK (BM_ReloadWithThumbnailsCached)->Iterations (1)->Unit (benchmark::kMillisecond);
