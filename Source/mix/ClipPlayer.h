#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class SongItem;

// What the arrangement sets on the player of one clip; the engine's clip
// processor implements it, and the arrangement finds it from the clip's node.
// Each setter takes the player's own lock.
class ClipPlayer
{
public:
    virtual ~ClipPlayer() = default;

    // The player of a graph node, or null (no node, or not a clip player).
    static ClipPlayer* of (const juce::AudioProcessorGraph::Node* node)
    {
        return node != nullptr ? dynamic_cast<ClipPlayer*> (node->getProcessor()) : nullptr;
    }

    // Copies the clip's data; with reopen the file is opened again (the clip's file-loaded flag follows).
    virtual void setSongItem (SongItem& clip, bool reopen) = 0;
    // The clip's start on the mix timeline, in beats.
    virtual void setStartBeat (double beat) = 0;
    // The song beat that lies at the clip's start (0 for the first clip).
    virtual void setBeatOffset (int songBeat) = 0;
    // Fade windows in clip beats with a CrossfadeType code.
    virtual void setFadeInCurve (double startBeat, double endBeat, int crossfadeType) = 0;
    virtual void setFadeOutCurve (double startBeat, double endBeat, int crossfadeType) = 0;
    // Parameter 0 ("Volume"): the clip's gain.
    virtual void setVolume (float gain) = 0;
    // Prepares again at the stored rate and block size (after a reopen).
    virtual void reprepare() = 0;
    // Re-synchronises to the play head after an edit or a jump.
    virtual void syncToPlayHead() = 0;
};
