#pragma once

#include <memory>

constexpr int beatTrackerNoBeat = 2;

// One mark of a beat tracker's list: marks lie two to a beat, so every second
// mark is a beat and every eighth a bar line of 4 beats.
struct BeatMark
{
    int frame = 0;          // position at the tracker's sample rate
    float bpm = 0.0f;       // local tempo at this mark
    float salience = 0.0f;  // how clearly the music marks this position (not used by the grid)
};

// The tempo and beat tracker that BpmDetector wraps: fed a song's audio once,
// finished, then asked for a tempo and marks as often as needed without reading
// the audio again. Mark list 0 follows the music's own timing where it drifts;
// mark list 1 is always a constant-tempo grid.
class BeatTracker
{
public:
    virtual ~BeatTracker() = default;

    // One block of audio, one array per channel; 0 to go on.
    virtual int process (const float* const* channels, int numFrames) = 0;
    // Analyses what was fed; 0 when it could, beatTrackerNoBeat when the audio has
    // no beat to track (silence, a held tone, noise).
    virtual int finish (int flags) = 0;
    // Tempo in BPM found by finish; 0 before.
    virtual float getTempoEstimate() const = 0;
    // Tracks the marks again at this tempo (BPM).
    virtual int setTempo (float bpm) = 0;
    // Tracks the marks again: groove parameter (0 automatic, 1 loose, 40 holds
    // the grid to one tempo), the frame the first bar is expected near (a hint a
    // tracker may ignore; ours finds the bars in the music), two reserved values.
    virtual int retrack (float grooveParameter, int anchorFrame, int reserved1, int reserved2) = 0;

    virtual int getNumMarks (int list) const = 0;
    virtual float getTempo (int list) const = 0;
    // Beats per bar the downbeat was found for; pass it to getDownbeatMarkIndex.
    virtual int getDownbeatValue (int list) const = 0;
    // Index of the mark on the first bar line of `beatsPerBar` beats.
    virtual int getDownbeatMarkIndex (int beatsPerBar, int list) const = 0;
    virtual BeatMark getMark (int index, int list) const = 0;
};

// Creates the tracker for a sample rate, a channel count (1 or 2) and a variant
// (1: songs of popular music); 0 and an instance, or a non-zero error code.
int createBeatTracker (std::unique_ptr<BeatTracker>& tracker, float sampleRate, int numChannels, int variant);
