/*
 * Exercises MixProcessorGraph by rendering clips through it and reading gains, meters and state
 * from the result. Most tests call makeGraph(), create a clip, place() it in the graph, start the
 * Timebase and then render() blocks. Others run the graph on a test audio device, on a counting
 * render thread, or through ArrangementManager. The Timebase and the master gain are shared by the
 * whole process, so what a test changes there has to be undone before the next one.
 */
#include "common/Settings.h"
#include "engine/AudioDevice.h"
#include "engine/AudioFilePlaybackProcessor.h"
#include "engine/InternalPluginFormat.h"
#include "engine/MixProcessorGraph.h"
#include "mix/ArrangementManager.h"
#include "support/ClipFixtures.h"
#include "support/RealtimeCounters.h"
#include "support/SongFileFixtures.h"
#include "support/TestAudioDevice.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace testing_support;

namespace
{
struct Graph : public ::testing::Test
{
    // The graph goes first, because its players were given items owned by clips. Deleting the
    // Timebase drops the tempo points and the play state, so the next test begins with a fresh
    // one.
    void TearDown() override
    {
        graph.reset();
        clips.clear();
        Timebase::deleteInstance();
    }

    void makeGraph (double rate = 44100.0, int block = 512)
    {
        graph = std::make_unique<MixProcessorGraph>();
        graph->prepareToPlay (rate, block);
    }

    // A clip of a constant level, so gains can be read off the output.
    SongItem& addLevelClip (float level, double startBeat = 0.0)
    {
        // The generated clip provides the beat grid. Its item is then pointed at a constant-level
        // file with the same number of samples, so the grid still fits.
        auto clip = makeClip (kickRecipe (120.0, 10.0), folder, "grid" + juce::String (clips.size()));
        const auto file = folder.getChildFile ("level" + juce::String (clips.size()) + ".wav");
        juce::AudioBuffer<float> audio (2, clip.song.audio.getNumSamples());
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (audio.getWritePointer (c), level, audio.getNumSamples());
        {
            juce::WavAudioFormat wav;
            // The writer must be destroyed, which completes the WAV header, before pointAtFile()
            // is given the file.
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (file.createOutputStream().release(), 44100.0, 2, 24, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
        clip.item->pointAtFile (file);
        clip.item->setArrangementStart (startBeat);
        clips.push_back (std::move (clip));
        return *clips.back().item;
    }

    AudioFilePlaybackProcessor* place (SongItem& item)
    {
        auto* node = graph->addClip (item);
        EXPECT_NE (node, nullptr);
        auto* player = dynamic_cast<AudioFilePlaybackProcessor*> (node->getProcessor());
        // Zero-length fades at both ends keep the clip at a steady gain. The sync comes last, once
        // the player is fully set up.
        player->setFadeInCurve (0.0, 0.0, 1);
        const double last = item.getLastBeat (false);
        player->setFadeOutCurve (last, last, 1);
        player->syncToPlayHead();
        return player;
    }

    juce::AudioBuffer<float>& render (int blocks = 1)
    {
        // Each block overwrites the buffer, so callers see only the last one.
        for (int b = 0; b < blocks; ++b)
            graph->processBlock (buffer, midi);
        return buffer;
    }

    ScopedScriptedDialogs dialogs;
    juce::File folder = makeTestFolder ("graph");
    std::vector<GeneratedClip> clips;
    std::unique_ptr<MixProcessorGraph> graph;
    juce::AudioBuffer<float> buffer { 2, 512 };
    juce::MidiBuffer midi;
};
} // namespace

TEST_F (Graph, HoldsTheOutputAndAConnectedMetronomeAfterReset)
{
    makeGraph();
    EXPECT_TRUE (dialogs->alerts.empty());
    // The second pass runs after reset(), which must rebuild the same two nodes and their
    // connections.
    for (int pass = 0; pass < 2; ++pass)
    {
        EXPECT_EQ (graph->getNumNodes(), 2);
        ASSERT_NE (graph->getOutputNodeId(), juce::AudioProcessorGraph::NodeID());
        ASSERT_NE (graph->getMetronome(), nullptr);
        const auto connections = graph->getConnections();
        // One connection for each stereo channel, from the metronome to the output.
        ASSERT_EQ (connections.size(), 2u);
        for (const auto& c : connections)
        {
            EXPECT_EQ (c.destination.nodeID, graph->getOutputNodeId());
            EXPECT_EQ (c.source.channelIndex, c.destination.channelIndex);
        }
        graph->reset();
    }
}

TEST_F (Graph, InternalFormatMakesTheGraphProcessors)
{
    InternalPluginFormat format;
    EXPECT_EQ (format.getName(), "Internal");
    EXPECT_EQ (format.getDescriptionFor (1)->name, "Audio Output");
    // Indices run from 0 to 2, so 3 is the first one with no description.
    EXPECT_EQ (format.getDescriptionFor (3), nullptr);
    juce::OwnedArray<juce::PluginDescription> all;
    format.getAllTypes (all);
    ASSERT_EQ (all.size(), 3);
    EXPECT_EQ (all[0]->name, "Audio Input");
    EXPECT_EQ (all[2]->name, "MIDI Input");
    EXPECT_FALSE (format.requiresUnblockedMessageThreadDuringCreation (*all[1]));
    EXPECT_FALSE (format.fileMightContainThisPluginType ("/usr/lib/some.so"));
    EXPECT_NE (format.createInstance (*all[1]), nullptr);
}

TEST_F (Graph, RemovingAnUnknownNodeChangesNothing)
{
    makeGraph();
    auto& clip = addLevelClip (0.5f);
    auto* node = graph->addClip (clip);
    ASSERT_NE (node, nullptr);
    graph->removeClip (juce::AudioProcessorGraph::NodeID (9999));
    // The three nodes are the output, the metronome and the clip. An unknown ID must leave all of
    // them in place.
    EXPECT_EQ (graph->getNumNodes(), 3);
    graph->removeClip (node->nodeID);
    EXPECT_EQ (graph->getNumNodes(), 2);
}

TEST_F (Graph, DuckRampsOverOneBlockThenHolds)
{
    makeGraph();
    setMasterGain (1.0f);
    auto& clip = addLevelClip (0.5f);
    place (clip);
    Timebase::getInstance()->setPlaying (true);
    // Eight blocks let the player's start-up ramp finish, so the level is steady before the duck
    // is applied.
    render (8);
    const float level = buffer.getSample (0, 511);
    // The clip's 0.5 times the player's constant gain of 0.7 gives 0.35.
    EXPECT_NEAR (level, 0.5f * 0.7f, 0.01f);

    graph->setOutputDuck (0.004f);
    render();
    // The gain falls in a straight line from 1 towards 0.004. At sample 256 it is 1 - 256 * 0.996
    // / 512 = 0.502, so about 0.176 is expected.
    for (int i : { 0, 128, 256, 511 })
        EXPECT_NEAR (buffer.getSample (0, i), level * (1.0f + i * (0.004f - 1.0f) / 512.0f), 1e-3f) << i;
    render();
    // The duck now holds at its target from the first sample to the last: 0.35 * 0.004 = 0.0014.
    EXPECT_NEAR (buffer.getSample (0, 0), level * 0.004f, 1e-4f);
    EXPECT_NEAR (buffer.getSample (0, 511), level * 0.004f, 1e-4f);
    // Live rendering feeds the peak meter, in contrast to the export test below.
    EXPECT_GT (Timebase::getInstance()->takeLeftPeak(), 0.0f);
}

TEST_F (Graph, ExportIgnoresMasterAndDuckGainsAndFeedsNoMeters)
{
    makeGraph();
    setMasterGain (0.25f);
    auto& clip = addLevelClip (0.5f);
    place (clip);
    graph->setOutputDuck (0.1f);
    graph->beginExport (44100.0, 512);
    render (8);
    // With both gains applied the level would be 0.35 * 0.25 * 0.1, or about 0.009. The full 0.35
    // shows that neither was used.
    EXPECT_NEAR (buffer.getSample (0, 511), 0.5f * 0.7f, 0.01f);
    EXPECT_EQ (Timebase::getInstance()->takeLeftPeak(), 0.0f);
    // Time has advanced although setPlaying() was not called, so exporting moves the Timebase by
    // itself.
    EXPECT_GT (Timebase::getInstance()->getTime(), 0.0);
    graph->endExport();
    EXPECT_FALSE (Timebase::getInstance()->isExporting());
    // The master gain lives outside the fixture and TearDown() does not restore it.
    setMasterGain (1.0f);
}

TEST_F (Graph, MetronomeFollowsItsSwitch)
{
    makeGraph();
    graph->setMetronomeEnabled (true);
    EXPECT_EQ (graph->getMetronome()->getGain(), 1.0f);
    graph->setMetronomeEnabled (false);
    EXPECT_EQ (graph->getMetronome()->getGain(), 0.0f);
}

TEST_F (Graph, ATransitionRendersWithoutAllocatingOrWaiting)
{
    if (! realtimeCountingAvailable())
        GTEST_SKIP() << "the sanitizers own the allocator";
    // Two songs and a scratch clip through a tempo ramp, while the message
    // thread re-synchronises, changes a fade and adds a clip.
    makeGraph();
    auto* timebase = Timebase::getInstance();
    timebase->setTempoPoint (0.0, 120.0);
    timebase->setTempoRamp (8.0, 120.0, 12.0, 125.0);
    auto a = makeClip (kickRecipe (120.0, 20.0), folder, "a");
    auto b = makeClip (kickRecipe (125.0, 20.0), folder, "b");
    auto scratch = makeClip (kickRecipe (120.0, 4.0), folder, "scratch");
    auto late = makeClip (kickRecipe (122.0, 20.0), folder, "late");
    b.item->setArrangementStart (8.0);
    scratch.item->setArrangementStart (10.0);
    late.item->setArrangementStart (18.0);
    auto* playerA = place (*a.item);
    // The first song fades out over beats 8 to 16. The second starts at beat 8 and fades in over
    // its own beats 0 to 8, so the two cross on the same stretch, which also contains the tempo
    // ramp.
    playerA->setFadeOutCurve (8.0, 16.0, 1);
    auto* playerB = place (*b.item);
    playerB->setFadeInCurve (0.0, 8.0, 4);
    place (*scratch.item);
    timebase->setPlaying (true);

    juce::AudioBuffer<float> out (2, 512);
    juce::MidiBuffer m;
    // The render thread has its own buffers and uses them, and the graph, by reference. It has to
    // be stopped before any of them goes away.
    CountingRenderThread audio ([&] { graph->processBlock (out, m); });

    const auto waitForBeat = [&] (double beat) {
        // Waiting this way keeps the message loop running, so work posted to the message thread is
        // carried out while audio renders.
        runMessageLoopUntil ([&] { return timebase->getBeat() >= beat; }, 20000);
    };
    waitForBeat (4.0);
    graph->updateClipsFrom (0);
    waitForBeat (9.0);
    // Changes the fade at beat 9, while it is already being heard.
    playerA->setFadeOutCurve (9.0, 15.0, 2);
    waitForBeat (12.0);
    // The clip is added at beat 12 but starts at 18, and the wait until beat 20 makes sure that
    // its start is rendered too.
    place (*late.item);
    waitForBeat (20.0);
    const auto counts = audio.stop();

    // Zero counts would mean nothing if hardly any blocks had been rendered.
    EXPECT_GT (audio.getBlocks(), 100);
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.blockingLocks, 0);
}

TEST_F (Graph, PlaysLiveOnTheDeviceAndFollowsItsSetUp)
{
    // A test device at 48 kHz: the graph attaches, plays a clip
    // through its read-ahead in real time, and re-prepares when the device's
    // buffer size changes.
    Settings::initSettings();
    TestDeviceSpec card;
    card.name = "Card";
    card.sampleRates = { 48000.0 };
    // The output tap writes this while the test's thread polls it, hence the atomic.
    std::atomic<float> heard { 0.0f };
    {
        ScopedTestAudioDevices devices ({ card });
        setAudioOutputTap ([&] (const float* const* channels, int numChannels, int n) {
            if (numChannels > 0)
                for (int i = 0; i < n; ++i)
                    heard = std::max (heard.load(), std::abs (channels[0][i]));
        });
        startAudioDevice();
        ASSERT_TRUE (waitForAudioDeviceOpen (5000));
        setMasterGain (1.0f);

        // makeGraph() is not used here, because the graph has to take its rate and block size from
        // the open device.
        graph = std::make_unique<MixProcessorGraph>();
        EXPECT_EQ (graph->getBlockSize(), getAudioDeviceManager()->getCurrentAudioDevice()->getCurrentBufferSizeSamples());
        EXPECT_EQ (Timebase::getInstance()->getSampleRate(), 48000.0);
        auto& clip = addLevelClip (0.5f);
        place (clip);
        Timebase::getInstance()->setPlaying (true);
        // The expected level is 0.35, so 0.3 is passed only when the clip really reaches the
        // device.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return heard.load() > 0.3f; }, 5000));

        auto* manager = getAudioDeviceManager();
        auto setup = manager->getAudioDeviceSetup();
        setup.bufferSize = 256;
        EXPECT_TRUE (manager->setAudioDeviceSetup (setup, true).isEmpty());
        EXPECT_TRUE (runMessageLoopUntil ([&] { return graph->getBlockSize() == 256; }, 5000));
        // The peak is cleared after the graph has taken the new size, so the next wait needs sound
        // rendered since then.
        heard = 0.0f;
        EXPECT_TRUE (runMessageLoopUntil ([&] { return heard.load() > 0.3f; }, 5000));

        Timebase::getInstance()->setPlaying (false);
        // The graph is destroyed while the device is still open. The tap, which refers to a local
        // variable, is then removed before the device stops.
        graph.reset();
        setAudioOutputTap ({});
        stopAudioDevice();
    }
    Settings::shutdownSettings();
}

TEST_F (Graph, TheArrangementPlaysThroughItAndRecordsInAScope)
{
    // This has to come before the first getInstance(), so that the arrangement gets its graph from
    // the installed factory.
    installMixProcessorGraph();
    auto* arrangement = ArrangementManager::getInstance();
    auto* mixGraph = dynamic_cast<MixProcessorGraph*> (arrangement->getMixProcessorGraph());
    ASSERT_NE (mixGraph, nullptr);
    {
        // Export mode lasts exactly as long as this object, as the checks inside and after the
        // scope show.
        ScopedMixExport recording (44100.0, 1024);
        EXPECT_TRUE (Timebase::getInstance()->isExporting());
        EXPECT_EQ (mixGraph->getBlockSize(), 1024);
    }
    EXPECT_FALSE (Timebase::getInstance()->isExporting());
    // Both the manager and the factory outlive a test, so they are cleared here to keep this graph
    // out of later ones.
    ArrangementManager::deleteInstance();
    ArrangementManager::setGraphFactory ({});
}
