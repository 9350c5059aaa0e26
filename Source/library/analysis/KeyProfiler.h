#pragma once

#include <memory>

// The key detector that KeyDetector wraps: listens to a whole song and gives
// its pitch-class profile, from which the system chooses the key itself.
class KeyProfiler
{
public:
    static constexpr int numPitchClasses = 12;
    static constexpr int numKeys = 24;

    virtual ~KeyProfiler() = default;

    // One block of audio, one array per channel; 0 to go on.
    virtual int process (const float* const* channels, int numFrames) = 0;

    // The result: the tuning found (Hz, one value), the profile (12 values,
    // index 0 = A, then A#, B ... G#; larger is stronger) and the strength of
    // each of the 24 keys by the profiler's own reckoning (12 major from A,
    // then 12 minor). Any pointer may be null. 0 when there was audio to judge.
    virtual int getResult (float* tuningHz, float* profile, float* keyStrengths) = 0;
};

// Creates the profiler for a sample rate, a channel count (1 or 2) and a
// reference tuning in Hz (0 for 440); 0 and an instance, or a non-zero error code.
int createKeyProfiler (std::unique_ptr<KeyProfiler>& profiler, float sampleRate, int numChannels, float referenceTuning);
