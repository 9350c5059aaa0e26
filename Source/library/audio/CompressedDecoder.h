#pragma once

#include <juce_core/juce_core.h>

extern "C"
{
#include <libavutil/samplefmt.h>
}

#include <cstdint>
#include <vector>

// One compressed audio file decoded at its own rate, block by block. The
// blocks point into the decoder's own memory and stay valid until the next
// call; `ResamplingDecoder` turns them into what a reader delivers.
class CompressedDecoder
{
public:
    virtual ~CompressedDecoder() = default;

    int getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }
    AVSampleFormat getSampleFormat() const noexcept { return sampleFormat; }

    // Exact length in frames at the file's own rate, without priming or padding.
    int64_t getLengthInFrames() const noexcept { return lengthInFrames; }

    // The next block: `planes` gets one pointer (interleaved formats) or one per
    // channel (planar formats). Returns its frame count; 0 at the end or on an error.
    virtual int decodeNext (const uint8_t* const*& planes) = 0;

    // Makes the next block start exactly at `frame` (own rate); false when the
    // file cannot be positioned there.
    virtual bool seek (int64_t frame) = 0;

protected:
    CompressedDecoder() = default;

    int sampleRate = 0;
    int numChannels = 0;
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
    int64_t lengthInFrames = 0;
};

// The framework stream an input/output callback works on: position and seek
// in the POSIX sense (whence 0 start, 1 current, 2 end); -1 when impossible.
int64_t seekInputStream (juce::InputStream& stream, int64_t offset, int whence);
