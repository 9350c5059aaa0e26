#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

// Band-limited sample-rate conversion of a stereo stream (windowed-sinc taps
// from a table of fractional phases). Output frame k lies exactly at input
// position k x inputRate / outputRate since the last reset, so frames keep
// their place on the beat grid; an output frame is given once the input it
// needs (a few frames past its position) has arrived.
//
// Threads: one thread at a time; after prepare nothing allocates.
class StreamResampler
{
public:
    static constexpr int halfTaps = 16;
    static constexpr int numPhases = 512;

    // Sized for up to maxInput input frames per call. Not on the audio thread.
    void prepare (double inputRate, double outputRate, int maxInput);
    void reset();

    // Input frames per output frame.
    double getStep() const { return step; }
    // The most output frames a call with that many input frames can give.
    int maxOutputFor (int inputFrames) const { return (int) std::ceil (inputFrames / step) + 2; }

    // Takes n input frames and writes every output frame now computable into
    // dest (2 channels, room for maxOutputFor (n)) from its start; returns
    // the number written.
    int process (const float* const* input, int n, float* const* dest);

private:
    double step = 1.0;
    std::vector<float> taps; // numPhases x 2 halfTaps
    juce::AudioBuffer<float> history;
    int64_t historyStart = 0; // input frame of history sample 0
    int historyCount = 0;
    int64_t inputCount = 0, nextOutput = 0;
};
