#pragma once

#include <juce_core/juce_core.h>

#include <complex>
#include <vector>

// A real-to-complex FFT of one size, for the analysis kits. Plans are made
// under one process-wide lock (the planner is not thread-safe); transforms run
// on any thread, each object on one thread at a time.
class RealFft
{
public:
    explicit RealFft (int size);
    ~RealFft();

    int getSize() const { return size; }
    // The input buffer of `size` samples to fill before perform().
    float* input() { return in; }
    // Transforms the input; bins 0 .. size / 2 are then in output().
    void perform();
    const std::complex<float>* output() const { return out; }
    float magnitude (int bin) const { return std::abs (out[bin]); }

private:
    const int size;
    float* in = nullptr;
    std::complex<float>* out = nullptr;
    void* plan = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RealFft)
};

// The Hann window both analysis kits weight their frames with: taken at the
// sample centres, so neither end sample is zeroed.
std::vector<float> hannWindow (int size);
