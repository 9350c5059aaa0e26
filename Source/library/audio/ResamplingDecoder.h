#pragma once

#include "library/audio/CompressedDecoder.h"

#include <memory>

struct SwrContext;

// Turns a `CompressedDecoder`'s blocks into planar signed 32-bit samples at one
// output rate, written straight into the reader's channels. Reads are
// frame-accurate at the output rate: a seek lands on a frame where input and
// output frames meet exactly and resamples its way in, so a read after a seek
// gives the same samples as reading through from the start.
class ResamplingDecoder
{
public:
    ResamplingDecoder (std::unique_ptr<CompressedDecoder>, int outputRate);
    ~ResamplingDecoder();

    bool isOk() const noexcept { return converter != nullptr; }
    int getNumChannels() const noexcept { return numChannels; }

    // Length at the output rate; exactly the source's length when no rate changes.
    int64_t getLengthInFrames() const noexcept { return lengthInFrames; }

    // Reads `numFrames` frames from `startFrame` into dest[c] + destOffset for the
    // first `numDest` channels (null pointers are skipped). Frames past the end,
    // or that could not be decoded, are zero. Returns false when positioning failed.
    bool read (int* const* dest, int numDest, int destOffset, int64_t startFrame, int numFrames);

private:
    bool seekTo (int64_t frame);
    bool resetConverter();
    int pull (int* const* dest, int numDest, int destOffset, int numFrames);

    std::unique_ptr<CompressedDecoder> source;
    SwrContext* converter = nullptr;
    int outputRate = 0, numChannels = 0;
    int64_t lengthInFrames = 0;
    int64_t position = 0;       // output frame the next pull delivers
    bool sourceEnded = false, flushed = false;
    std::vector<int> scratch;   // output of channels nobody asked for, and discarded run-in
    std::vector<uint8_t*> outputPlanes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResamplingDecoder)
};
