#pragma once

#include "common/TextBridge.h"
#include "engine/EngineProcessor.h"
#include "library/SongItem.h"
#include "mix/ArrangementManager.h"
#include "mix/ClipPlayer.h"
#include "mix/MixGraph.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace testing_support
{
// A clip player that renders nothing and records what the arrangement set.
class FakeClipPlayer : public EngineProcessor, public ClipPlayer
{
public:
    struct Fade
    {
        double start = -1.0, end = -1.0;
        int type = 0;
    };

    // Everything is read on the thread that drove the arrangement, after it.
    const SongItem* clip = nullptr;
    int clipId = -1;
    double startBeat = -1.0;
    int beatOffset = -1;
    Fade fadeIn, fadeOut;
    float volume = -1.0f;
    int songItemCalls = 0, reopens = 0, reprepares = 0, syncs = 0;

    FakeClipPlayer()
        : EngineProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)) {}

    void setSongItem (SongItem& c, bool reopen) override
    {
        clip = &c;
        clipId = c.getClipId();
        startBeat = c.getArrangementStart();
        beatOffset = c.getOneBeatIndex();
        volume = c.getGain();
        ++songItemCalls;
        if (reopen)
        {
            ++reopens;
            c.setFileLoaded (c.getFile().existsAsFile());
        }
    }
    void setStartBeat (double beat) override { startBeat = beat; }
    void setBeatOffset (int b) override { beatOffset = b; }
    void setFadeInCurve (double s, double e, int t) override { fadeIn = { s, e, t }; }
    void setFadeOutCurve (double s, double e, int t) override { fadeOut = { s, e, t }; }
    void setVolume (float g) override { volume = g; }
    void reprepare() override { ++reprepares; }
    void syncToPlayHead() override { ++syncs; }

    const juce::String getName() const override { return "FakeClipPlayer"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override { b.clear(); }
};

// A real graph whose clip nodes are fake players; records the graph calls.
class FakeMixGraph : public juce::AudioProcessorGraph, public MixGraph
{
public:
    std::atomic<int> addedClips { 0 }, removedClips { 0 };
    std::atomic<int> lastUpdateFrom { -1 }, updates { 0 };
    std::atomic<bool> metronome { false };
    std::atomic<float> duck { 1.0f };

    juce::AudioProcessorGraph::Node* addClip (SongItem& clip) override
    {
        auto node = addNode (std::make_unique<FakeClipPlayer>(), {}, UpdateKind::async);
        if (node == nullptr)
            return nullptr;
        static_cast<FakeClipPlayer*> (node->getProcessor())->setSongItem (clip, true);
        ++addedClips;
        return node.get();
    }
    void removeClip (juce::AudioProcessorGraph::NodeID id) override
    {
        if (removeNode (id, UpdateKind::async) != nullptr)
            ++removedClips;
    }
    void updateClipsFrom (int index) override
    {
        lastUpdateFrom = index;
        ++updates;
    }
    void setMetronomeEnabled (bool on) override { metronome = on; }
    void setOutputDuck (float factor) override { duck = factor; }

    // Every clip player in the graph.
    std::vector<FakeClipPlayer*> players() const
    {
        std::vector<FakeClipPlayer*> result;
        for (auto* node : getNodes())
            if (auto* p = dynamic_cast<FakeClipPlayer*> (node->getProcessor()))
                result.push_back (p);
        return result;
    }
};

inline FakeClipPlayer* playerOf (const SongItem* clip)
{
    return clip != nullptr ? dynamic_cast<FakeClipPlayer*> (ClipPlayer::of (clip->getGraphNode())) : nullptr;
}

// Installs the fake graph for the arrangement made next; the arrangement and its
// master track live for the object's lifetime.
class FakeArrangement
{
public:
    FakeArrangement()
    {
        ArrangementManager::setGraphFactory ([this] {
            auto g = std::make_unique<FakeMixGraph>();
            graph = g.get();
            return std::unique_ptr<MixGraph> (std::move (g));
        });
        arrangement = ArrangementManager::getInstance();
        arrangement->createMasterTrack();
    }
    ~FakeArrangement()
    {
        ArrangementManager::shutdown();
        ArrangementManager::setGraphFactory ({});
    }

    ArrangementManager* operator->() const { return arrangement; }
    ArrangementManager& operator*() const { return *arrangement; }

    ArrangementManager* arrangement = nullptr;
    FakeMixGraph* graph = nullptr;
};

// A song clip with a known grid: `beats` beats at `bpm`, the first bar line on
// beat `firstBar`, the last on beat `lastBar`, bar lines every four beats between.
inline SongItem makeGridSong (int beats, int firstBar, int lastBar, double bpm, const juce::File& file = {})
{
    songinfo_t info;
    info.beattime = bpm > 0.0 ? 60000000.0 / bpm : 0.0;
    const double beatTime = bpm > 0.0 ? info.beattime : 500000.0;
    info.length = (int64_t) (beats * beatTime);
    info.track = toWxString ("Song " + juce::String (beats));
    const auto f = file == juce::File() ? juce::File ("/nonexistent/song.wav") : file;
    info.location.path = toWxString (f.getParentDirectory().getFullPathName());
    info.location.name = toWxString (f.getFileName());
    for (int b = firstBar; b <= lastBar; b += 4)
        info.barVector.push_back ((int32_t) (b * beatTime));
    SongItem song (7, info);
    std::vector<int32_t> grid;
    std::vector<float> tempos;
    for (int k = 0; k < beats; ++k)
    {
        grid.push_back ((int32_t) (k * beatTime / 1000000.0 * SongItem::gridSampleRate));
        tempos.push_back ((float) (bpm > 0.0 ? bpm : 120.0));
    }
    song.setBeatGrid (grid, tempos, firstBar, lastBar);
    song.getAutomationPaths().clear();
    song.createDefaultAutomation();
    return song;
}

// `count` grid songs of varied length (240-264 beats), first bar and
// tempo (110-139 BPM) appended to the arrangement: the mix the benchmarks lay out.
inline void appendVariedGridSongs (ArrangementManager& arrangement, int count)
{
    juce::OwnedArray<SongItem> songs;
    for (int i = 0; i < count; ++i)
        songs.add (new SongItem (makeGridSong (240 + 4 * (i % 7), i % 4, 236 + 4 * (i % 7) - 4 * (i % 2), 110.0 + (i % 30))));
    arrangement.insertSongsAt (arrangement.getNumSongs(), songs, true, false);
}
} // namespace testing_support
