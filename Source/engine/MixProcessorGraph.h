#pragma once

#include "common/PublishedCopy.h"
#include "engine/MetronomeProcessor.h"
#include "mix/MixGraph.h"
#include "timebase/AutomationPath.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>

class AudioFilePlaybackProcessor;

// The audio graph that plays the mix: one output node, one metronome node and
// one clip player node per song and scratch clip. Each block advances the play
// head, renders every node and applies the master volume automation, the master
// gain and the preview's duck gain. Live it sits behind a processor player on
// the audio device; recording detaches it and renders it block by block without
// real-time limits.
//
// The framework's graph holds the nodes and connections and prepares the
// nodes; the render is the graph's own, over a published list of its sounding
// nodes: the framework's render order allocates its output buffer on the audio
// thread at the first block after every edit.
//
// Threads: processBlock runs on the audio or recording thread and neither
// allocates nor waits (clip players are only tried; the node list is read
// without a lock; the master volume path and the render buffer are behind spin
// locks that are only tried). Node edits run on the message thread or a
// preparing worker under the graph lock.
class MixProcessorGraph : public juce::AudioProcessorGraph, public MixGraph, public juce::ChangeListener
{
public:
    static constexpr double defaultSampleRate = 44100.0;
    static constexpr int defaultBlockSize = 2048;

    // Attaches to the audio device when one exists.
    MixProcessorGraph();
    ~MixProcessorGraph() override;

    // The output and metronome nodes.
    void createInternalNodes();
    Node::Ptr createOutputNode (const juce::PluginDescription*);
    Node::Ptr createMetronomeNode();

    // MixGraph
    Node* addClip (SongItem& clip) override;
    void removeClip (juce::AudioProcessorGraph::NodeID) override;
    void setMetronomeEnabled (bool) override;
    void setOutputDuck (float factor) override;
    // Re-synchronises every clip that starts at or after that song's start; the
    // output is silent meanwhile.
    void updateClipsFrom (int songIndex) override;

    void prepareToPlay (double sampleRate, int blockSize) override;
    // Removes every node and makes the output and metronome nodes again.
    void reset() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessorGraph::processBlock;

    // Recording: detaches from the device, renders without real-time limits at
    // that rate from beat 0, every clip reading its file directly. Message thread,
    // before the recording thread renders.
    void beginExport (double sampleRate, int blockSize);
    // Back to live playing on the device.
    void endExport();

    // Prepares for the device's current set-up when it changed; true when it did.
    // Without a device the last usable set-up stays.
    bool refreshDeviceSettings();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    NodeID getOutputNodeId() const { return outputNodeId; }
    MetronomeProcessor* getMetronome() const { return metronome; }
    float getOutputDuck() const { return duckGain.load(); }
    bool isBusy() const { return busy.load(); }
    int getBlockSize() const { return blockSize; }
    // The clip players, last node first.
    juce::Array<AudioFilePlaybackProcessor*> getClipPlayers() const;

private:
    void setClipsReadDirectly (bool);
    // Hands the render the current sounding nodes (under the graph lock).
    void publishRenderNodes();
    void silence (juce::AudioBuffer<float>&);
    void attachToDevice();
    void detachFromDevice();

    juce::CriticalSection graphLock;
    std::atomic<bool> busy { false };
    juce::AudioProcessorPlayer player;
    MetronomeProcessor* metronome = nullptr;

    // Swapped on the message thread; the render only tries the spin lock and
    // never holds the last reference.
    juce::SpinLock masterPathLock;
    AutomationPath::Ptr masterVolumePath;
    float masterVolumeValue = 1.0f;
    std::atomic<float> duckGain { 1.0f };
    float previousGain = 1.0f;
    // The last output samples, faded out over a block that turns silent.
    float lastOut[2] {};

    // What the render plays: the clip and metronome nodes. Removed nodes are
    // released by the next publish, on the editing thread.
    PublishedCopy<std::vector<Node::Ptr>> renderNodes;
    // Each node renders into this before it is summed; replaced when preparing.
    juce::SpinLock renderBufferLock;
    juce::AudioBuffer<float> nodeBuffer;

    Timebase* playHead;
    NodeID outputNodeId {};
    int blockSize = defaultBlockSize;
    double liveRate = defaultSampleRate;
    int liveBlockSize = defaultBlockSize;
    bool attached = false, exporting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixProcessorGraph)
};

// Start-up: registers the plug-in formats and makes every arrangement created
// from now on play through a MixProcessorGraph.
void installMixProcessorGraph();

// Message thread: the arrangement's graph records (beginExport) for the life of
// this object; live playing resumes (endExport) at its end. Made before the
// recording thread starts and ended after it stopped.
class ScopedMixExport
{
public:
    ScopedMixExport (double sampleRate, int blockSize);
    ~ScopedMixExport();

private:
    MixProcessorGraph* graph = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScopedMixExport)
};
