/*
 * Mixes the clip players and the metronome into one stereo block, applies the master volume, and
 * moves the graph between the audio device and recording to a file. Changes to the sounding nodes
 * are made under graphLock and then published as a list, which processBlock reads without taking
 * that lock. processBlock runs the listed nodes itself and adds them up instead of using the
 * framework's graph rendering. An export is bracketed by beginExport and endExport, which
 * ScopedMixExport pairs up.
 */
#include "engine/MixProcessorGraph.h"

#include "common/Dialogs.h"
#include "engine/AudioDevice.h"
#include "engine/AudioFilePlaybackProcessor.h"
#include "engine/InternalPluginFormat.h"
#include "library/SongItem.h"
#include "mix/ArrangementManager.h"

namespace
{
constexpr const char* createFailedTitle = "Couldn't create filter";
constexpr int fadeFrames = 256;

// NaN fails the first comparison, and infinity is caught by isfinite.
bool isUsable (double rate, int size) { return rate > 0.0 && std::isfinite (rate) && size > 0; }
} // namespace

MixProcessorGraph::MixProcessorGraph() : playHead (Timebase::getInstance())
{
    setPlayConfigDetails (0, 2, defaultSampleRate, defaultBlockSize);
    setPlayHead (playHead);
    createInternalNodes();
    prepareToPlay (playHead->getSampleRate(), blockSize);
    refreshDeviceSettings();
    // Attached last, so the device first calls a graph that has its nodes and its render buffer.
    attachToDevice();
}

MixProcessorGraph::~MixProcessorGraph()
{
    // The device must stop calling in before the nodes are cleared.
    detachFromDevice();
    const juce::ScopedLock sl (graphLock);
    clear();
    publishRenderNodes();
    publishRenderNodes();
}

void MixProcessorGraph::publishRenderNodes()
{
    // The output node is left out because processBlock sums the other nodes straight into its
    // buffer. The list holds counted references, so a published node stays alive even after it has
    // left the graph.
    std::vector<Node::Ptr> sounding;
    for (auto* node : getNodes())
        if (node->nodeID != outputNodeId)
            sounding.push_back (node);
    renderNodes.publish (sounding);
}

void MixProcessorGraph::attachToDevice()
{
    if (auto* manager = getAudioDeviceManager())
    {
        player.setProcessor (this);
        manager->addAudioCallback (&player);
        manager->addChangeListener (this);
        attached = true;
    }
}

void MixProcessorGraph::detachFromDevice()
{
    // Without a device manager attached stays false and there is nothing to unregister. The
    // callback is removed before the player loses its processor.
    if (attached)
        if (auto* manager = getAudioDeviceManager())
        {
            manager->removeChangeListener (this);
            manager->removeAudioCallback (&player);
        }
    attached = false;
    player.setProcessor (nullptr);
}

//==============================================================================
void MixProcessorGraph::createInternalNodes()
{
    const juce::ScopedLock sl (graphLock);
    registerPluginFormats();
    // Stays null when the format isn't found; then no output node is made, the metronome removes
    // itself again and addClip returns null.
    const juce::PluginDescription* output = nullptr;
    for (auto* format : getPluginFormatManager().getFormats())
        if (auto* internal = dynamic_cast<InternalPluginFormat*> (format))
            output = internal->getDescriptionFor (InternalPluginFormat::audioOutput);
    createOutputNode (output);
    createMetronomeNode();
}

juce::AudioProcessorGraph::Node::Ptr MixProcessorGraph::createOutputNode (const juce::PluginDescription* description)
{
    if (description == nullptr)
        return {};
    const juce::ScopedLock sl (graphLock);
    juce::String error;
    auto instance = getPluginFormatManager().createPluginInstance (*description, getSampleRate(), blockSize, error);
    Node::Ptr node;
    if (instance != nullptr)
    {
        instance->setPlayHead (playHead);
        auto* processor = instance.get();
        node = addNode (std::move (instance), {}, UpdateKind::sync);
        // Only the audio output becomes the node that clips connect to; a node of another kind is
        // added without being remembered.
        if (node != nullptr && description->name == "Audio Output")
        {
            // Seen from the graph, the output takes two channels in and gives none.
            processor->setPlayConfigDetails (2, 0, getSampleRate(), blockSize);
            outputNodeId = node->nodeID;
        }
    }
    if (node == nullptr)
        Dialogs::alert (Dialogs::Icon::warning, createFailedTitle, error);
    return node;
}

juce::AudioProcessorGraph::Node::Ptr MixProcessorGraph::createMetronomeNode()
{
    const juce::ScopedLock sl (graphLock);
    auto made = std::make_unique<MetronomeProcessor>();
    auto* processor = made.get();
    auto node = addNode (std::move (made), {}, UpdateKind::sync);
    if (node == nullptr)
        return {};
    // Without an output there is nothing to connect to, so the node just added is taken out again.
    if (outputNodeId == NodeID())
    {
        removeNode (node->nodeID, UpdateKind::sync);
        return {};
    }
    processor->setPlayHead (playHead);
    for (int c = 0; c < 2; ++c)
        addConnection ({ { node->nodeID, c }, { outputNodeId, c } }, UpdateKind::sync);
    // A plain pointer to a processor that the graph's node owns; reset has to null it when the
    // nodes go.
    metronome = processor;
    publishRenderNodes();
    return node;
}

//==============================================================================
juce::AudioProcessorGraph::Node* MixProcessorGraph::addClip (SongItem& clip)
{
    // The player is set up and prepared on the calling thread (the preparing
    // worker for a whole session) before it joins the graph, so the graph's own
    // preparation on the message thread finds nothing left to build.
    auto made = std::make_unique<AudioFilePlaybackProcessor>();
    made->setPlayHead (playHead);
    made->setSongItem (clip, true);
    // A clip added during an export must read directly like those that beginExport switched over.
    if (exporting)
        made->setReadDirectly (true);
    made->prepareToPlay (getSampleRate(), blockSize);

    const juce::ScopedLock sl (graphLock);
    // The prepared player is destroyed on this return, as it hasn't been handed to the graph yet.
    if (outputNodeId == NodeID())
        return nullptr;
    auto node = addNode (std::move (made), {}, UpdateKind::sync);
    if (node == nullptr)
        return nullptr;
    for (int c = 0; c < 2; ++c)
        addConnection ({ { node->nodeID, c }, { outputNodeId, c } }, UpdateKind::sync);
    publishRenderNodes();
    return node.get();
}

void MixProcessorGraph::removeClip (NodeID nodeId)
{
    const juce::ScopedLock sl (graphLock);
    auto* node = getNodeForId (nodeId);
    if (node == nullptr)
        return;
    if (auto* clipPlayer = dynamic_cast<AudioFilePlaybackProcessor*> (node->getProcessor()))
        clipPlayer->releaseResources();
    removeNode (nodeId, UpdateKind::sync);
    // From here on addClip refuses clips until a new output node is made.
    if (nodeId == outputNodeId)
        outputNodeId = {};
    // Twice, so neither copy keeps the removed node alive.
    publishRenderNodes();
    publishRenderNodes();
}

juce::Array<AudioFilePlaybackProcessor*> MixProcessorGraph::getClipPlayers() const
{
    juce::Array<AudioFilePlaybackProcessor*> players;
    const juce::ScopedLock sl (graphLock);
    const auto nodes = getNodes();
    for (int i = nodes.size(); --i >= 0;)
        if (auto* p = dynamic_cast<AudioFilePlaybackProcessor*> (nodes[i]->getProcessor()))
            players.add (p);
    return players;
}

void MixProcessorGraph::setMetronomeEnabled (bool enabled)
{
    // Parameter 0 is the gain, the only one the metronome adds; its value isn't normalised, so 1
    // is full gain and 0 is off.
    if (metronome != nullptr)
        metronome->getParameters()[0]->setValue (enabled ? 1.0f : 0.0f);
}

void MixProcessorGraph::setOutputDuck (float factor) { duckGain = factor; }

// Re-synchronises the clips that start at or after the given song. If that song starts at beat
// 256, a clip starting at 192 is left alone and those at 256 and later are synced. While busy is
// set, processBlock gives silence and doesn't advance the play head.
void MixProcessorGraph::updateClipsFrom (int songIndex)
{
    busy = true;
    double fromBeat = 0.0;
    AutomationPath::Ptr path;
    if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating())
    {
        fromBeat = arrangement->getSongStartBeat (songIndex);
        path = arrangement->getAutomationPath (-1, AutomationType::volume);
    }
    {
        // The lock covers only a pointer swap, because the audio thread gives up on the path for
        // that block if it finds the lock taken.
        const juce::SpinLock::ScopedLockType pl (masterPathLock);
        std::swap (masterVolumePath, path);
    }
    {
        // getClipPlayers takes this lock again, which works because a juce::CriticalSection is
        // re-entrant.
        const juce::ScopedLock sl (graphLock);
        for (auto* clipPlayer : getClipPlayers())
            if (clipPlayer->getStartBeat() >= fromBeat)
                clipPlayer->syncToPlayHead();
    }
    busy = false;
    // The replaced path is released here, on this thread.
}

//==============================================================================
void MixProcessorGraph::prepareToPlay (double sampleRate, int size)
{
    // Without a device the set-up can read 0: keep the last usable one.
    if (! isUsable (sampleRate, size))
    {
        sampleRate = playHead->getSampleRate();
        size = blockSize;
    }
    playHead->setSampleRate (sampleRate);
    blockSize = size;
    // Allocated before the lock is taken, and the old buffer is freed after it is released, so
    // rendering is shut out just for the swap.
    juce::AudioBuffer<float> replacement (2, size);
    {
        const juce::SpinLock::ScopedLockType rl (renderBufferLock);
        std::swap (nodeBuffer, replacement);
    }
    juce::AudioProcessorGraph::prepareToPlay (sampleRate, size);
}

void MixProcessorGraph::reset()
{
    // Drops all nodes and starts again with a new output and metronome. Pointers and ids into the
    // old nodes are cleared before the new ones are made.
    const juce::ScopedLock sl (graphLock);
    clear (UpdateKind::sync);
    outputNodeId = {};
    metronome = nullptr;
    publishRenderNodes();
    publishRenderNodes();
    createInternalNodes();
}

void MixProcessorGraph::silence (juce::AudioBuffer<float>& buffer)
{
    // The last samples fade out instead of stepping to silence.
    buffer.clear();
    // With 256 frames the first sample is lastOut * 255/256 and the last one is 0; a shorter block
    // fades over its own length.
    const int fade = std::min (buffer.getNumSamples(), fadeFrames);
    for (int c = 0; c < std::min (2, buffer.getNumChannels()); ++c)
    {
        for (int i = 0; i < fade; ++i)
            buffer.setSample (c, i, lastOut[c] * (1.0f - (float) (i + 1) / (float) fade));
        // With this at 0, a second silent block in a row is plain silence and doesn't repeat the
        // fade.
        lastOut[c] = 0.0f;
    }
}

void MixProcessorGraph::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Audio or recording thread: nothing allocates, nothing waits.
    const int n = buffer.getNumSamples();
    const int channels = std::min (2, buffer.getNumChannels());
    // Silent while clips re-synchronise.
    if (busy.load())
    {
        silence (buffer);
        return;
    }
    // Fails while prepareToPlay swaps the buffer. A block longer than the buffer is refused too,
    // since the view made below would reach past its end. Both cases return before the play head
    // moves.
    const juce::SpinLock::ScopedTryLockType rl (renderBufferLock);
    if (! rl.isLocked() || n > nodeBuffer.getNumSamples())
    {
        silence (buffer);
        return;
    }

    // Read once, so the gain and the peak steps below agree for the whole block.
    const bool exportingNow = playHead->isExporting();
    // Moved before the nodes run, so the metronome looks back from the new position to the one it
    // stored.
    playHead->advance (n);

    buffer.clear();
    // A view of n samples onto nodeBuffer, which needs no allocation.
    juce::AudioBuffer<float> nodeOut (nodeBuffer.getArrayOfWritePointers(), 2, 0, n);
    renderNodes.read ([&] (const std::vector<Node::Ptr>& nodes) {
        for (const auto& node : nodes)
        {
            // Each node starts from silence, otherwise it could add the previous node's sound a
            // second time.
            nodeOut.clear();
            node->getProcessor()->processBlock (nodeOut, midi);
            for (int c = 0; c < channels; ++c)
                buffer.addFrom (c, 0, nodeOut, c, 0, n);
        }
    });
    midi.clear();

    {
        // If the lock is taken or there is no path, the last volume value stays in force.
        const juce::SpinLock::ScopedTryLockType pl (masterPathLock);
        if (pl.isLocked() && masterVolumePath != nullptr)
            masterVolumeValue = (float) masterVolumePath->getValueAt (playHead->getBeat());
    }
    // A recording follows the volume automation alone. With automation 0.5, master gain 0.8 and
    // duck 0.5, live output is scaled by 0.2 and a recording by 0.5.
    const float g = masterVolumeValue * (exportingNow ? 1.0f : getMasterGain() * duckGain.load());
    if (g == previousGain)
        buffer.applyGain (g);
    else
    {
        // A changed gain is reached gradually over the block, which avoids a step in the sound.
        buffer.applyGainRamp (0, n, previousGain, g);
        previousGain = g;
    }

    // Kept after the gain, so that silence can fade from the level that was really put out.
    for (int c = 0; c < channels; ++c)
        lastOut[c] = n > 0 ? buffer.getSample (c, n - 1) : 0.0f;
    if (! exportingNow)
        playHead->holdPeaks (buffer.getNumChannels() > 0 ? buffer.getMagnitude (0, 0, n) : 0.0f,
                             buffer.getNumChannels() > 1 ? buffer.getMagnitude (1, 0, n) : 0.0f);
}

//==============================================================================
void MixProcessorGraph::setClipsReadDirectly (bool direct)
{
    for (auto* clipPlayer : getClipPlayers())
        clipPlayer->setReadDirectly (direct);
}

void MixProcessorGraph::beginExport (double sampleRate, int size)
{
    JUCE_ASSERT_MESSAGE_THREAD
    player.setProcessor (nullptr);
    // Set once the player has let go of the graph. While it is true, device changes are ignored
    // and new clips read directly.
    exporting = true;
    setNonRealtime (true);
    playHead->setExporting (true);
    setClipsReadDirectly (true);
    // Prepared (and its render order rebuilt) here, so the recording thread
    // never waits for a rebuild; then every clip starts from beat 0.
    prepareToPlay (sampleRate, size);
    playHead->setPosition (0.0, false, true);
}

void MixProcessorGraph::endExport()
{
    JUCE_ASSERT_MESSAGE_THREAD
    releaseResources();
    setNonRealtime (false);
    playHead->setExporting (false);
    setClipsReadDirectly (false);
    exporting = false;
    // Goes back to the last usable device settings, which refreshDeviceSettings stored. This comes
    // before the player gets the graph back.
    prepareToPlay (liveRate, liveBlockSize);
    if (attached)
        player.setProcessor (this);
    updateClipsFrom (0);
}

bool MixProcessorGraph::refreshDeviceSettings()
{
    double rate = 0.0;
    int size = 0;
    if (auto* manager = getAudioDeviceManager())
    {
        if (auto* device = manager->getCurrentAudioDevice())
        {
            rate = device->getCurrentSampleRate();
            size = device->getCurrentBufferSizeSamples();
        }
    }
    // Without a device both values are still 0, and the stored live settings stay as they were.
    if (! isUsable (rate, size))
        return false;
    // Stored even when nothing changed, because endExport restores from these.
    liveRate = rate;
    liveBlockSize = size;
    if (size == blockSize && rate == playHead->getSampleRate())
        return false;
    prepareToPlay (rate, size);
    return true;
}

void MixProcessorGraph::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A change during an export must not re-prepare the graph under the recording thread;
    // endExport prepares it again.
    if (source == getAudioDeviceManager() && ! exporting)
    {
        refreshDeviceSettings();
        updateClipsFrom (0);
    }
}

void installMixProcessorGraph()
{
    registerPluginFormats();
    // Only the factory is stored here; the graph itself is made when the factory is called.
    ArrangementManager::setGraphFactory ([] { return std::make_unique<MixProcessorGraph>(); });
}

ScopedMixExport::ScopedMixExport (double sampleRate, int size)
{
    if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating())
        graph = dynamic_cast<MixProcessorGraph*> (arrangement->getMixProcessorGraph());
    if (graph != nullptr)
        graph->beginExport (sampleRate, size);
}

ScopedMixExport::~ScopedMixExport()
{
    // Run from the destructor, so live playback is restored even when the scope is left by an
    // exception. endExport expects the message thread, so the scope has to end there.
    if (graph != nullptr)
        graph->endExport();
}
