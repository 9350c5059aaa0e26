// Waveforms of a 100-song mix of distinct 4-minute files, under Xvfb.
// (1) From the timeline's reload until every thumbnail is built: the time, and
//     the longest stall of the message loop meanwhile (goal: none over 50 ms).
// (2) With the thumbnails built: the repaint of a 1280 x 400 viewport at 0.5,
//     0.05 and 0.0025 s per pixel, and of the whole timeline into one image at
//     full zoom-out (goal: a viewport under 8 ms at every zoom). Peer: the same
//     pixels drawn by the framework thumbnail's own drawChannel over each clip's
//     whole file, ratio reported (goal: within 2x).
#include <benchmark/benchmark.h>

#include "editor/ArrangementThumbnailClip.h"
#include "editor/ArrangementView.h"
#include "editor/ArrangementViewTopContainer.h"
#include "editor/ThumbnailCache.h"
#include "support/FakeMixGraph.h"

#include <cmath>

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
} // namespace

static void BM_ThumbnailsOf100Songs (benchmark::State& state)
{
    for (auto _ : state)
    {
        Timeline t;
        t.setSecondsPerPixel (0.5);
        double longestStall = 0.0;
        const double start = nowMs();
        t.view->arrangementReloaded();
        double last = nowMs();
        longestStall = last - start;
        while (! t.allBuilt() && nowMs() - start < 600000.0)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            const double now = nowMs();
            longestStall = juce::jmax (longestStall, now - last - 1.0);
            last = now;
        }
        state.counters["seconds_to_build_all"] = (nowMs() - start) / 1000.0;
        state.counters["longest_stall_ms"] = longestStall;
    }
}
BENCHMARK (BM_ThumbnailsOf100Songs)->Iterations (1)->Unit (benchmark::kMillisecond);

static void BM_TimelineRepaint (benchmark::State& state)
{
    static std::unique_ptr<Timeline> t;
    if (t == nullptr)
    {
        t = std::make_unique<Timeline>();
        t->view->arrangementReloaded();
        while (! t->allBuilt())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    const double spp = state.range (0) / 10000.0;
    t->setSecondsPerPixel (spp);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    double ours = 0.0, peer = 0.0;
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
        ours += nowMs() - a;
        juce::Image peerImage (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        a = nowMs();
        {
            juce::Graphics g (peerImage);
            drawPeer (g, *t, area);
        }
        peer += nowMs() - a;
    }
    const auto n = (double) state.iterations();
    state.counters["ms_per_repaint"] = ours / n;
    state.counters["peer_ms"] = peer / n;
    state.counters["ratio_to_peer"] = peer > 0.0 ? ours / peer : 0.0;
}
BENCHMARK (BM_TimelineRepaint)->Arg (5000)->Arg (500)->Arg (25)->Unit (benchmark::kMillisecond)->Iterations (20);

static void BM_WholeTimelineAtFullZoomOut (benchmark::State& state)
{
    Timeline t;
    t.view->arrangementReloaded();
    while (! t.allBuilt())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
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
