#pragma once

#include "timebase/Timebase.h"

#include <juce_audio_processors/juce_audio_processors.h>

class SongItem;

// What the arrangement asks of the render graph that plays its clips; the
// engine's graph implements it. updateClipsFrom (Timebase::ClipSync) re-syncs
// every player whose clip starts at or after that song's start.
class MixGraph : public Timebase::ClipSync
{
public:
    ~MixGraph() override = default;
    // Adds a player node for the clip (opening its file and setting the clip's
    // file-loaded flag); null when no node could be made.
    virtual juce::AudioProcessorGraph::Node* addClip (SongItem& clip) = 0;
    // Removes a clip's node; an id not in the graph changes nothing.
    virtual void removeClip (juce::AudioProcessorGraph::NodeID nodeId) = 0;
    // The metronome's gain on (1) or off (0).
    virtual void setMetronomeEnabled (bool enabled) = 0;
    // The output duck factor the preview player sets (1.0 normal).
    virtual void setOutputDuck (float factor) = 0;
};
