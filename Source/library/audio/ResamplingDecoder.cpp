/*
 * Turns the blocks of a CompressedDecoder into planar 32-bit integers at a chosen rate, readable
 * from any frame. A read goes to seekTo only when its start differs from position, the output
 * frame due next, and then has pull feed decoded blocks through the libswresample converter. The
 * converter keeps surplus frames between calls, so consecutive reads carry on without a seam.
 * Converter, position and end flags belong together, so calls on one object must not overlap.
 */
#include "library/audio/ResamplingDecoder.h"

extern "C"
{
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cstring>
#include <numeric>

namespace
{
constexpr int scratchFrames = 8192;

// Output frames resampled before a sought frame, so that the filter is filled
// with real input when the wanted frame comes.
constexpr int64_t resamplerRunInFrames = 1024;
} // namespace

ResamplingDecoder::ResamplingDecoder (std::unique_ptr<CompressedDecoder> decoder, int rate)
    : source (std::move (decoder)), outputRate (rate)
{
    // Leaving here keeps converter null, which makes each later read of one frame or more deliver
    // silence and return false.
    if (source == nullptr || source->getSampleRate() <= 0 || source->getNumChannels() <= 0 || outputRate <= 0)
        return;

    numChannels = source->getNumChannels();
    const auto inputRate = source->getSampleRate();
    // Rescaled without overflow: the length comes from the file's own header.
    lengthInFrames = inputRate == outputRate ? source->getLengthInFrames()
                                             : av_rescale (source->getLengthInFrames(), outputRate, inputRate);
    scratch.resize ((size_t) scratchFrames * (size_t) numChannels);
    outputPlanes.resize ((size_t) numChannels);

    converter = swr_alloc();
    if (converter == nullptr)
        return;
    AVChannelLayout layout;
    // Input and output share one layout, so channels are converted but not mixed.
    av_channel_layout_default (&layout, numChannels);
    av_opt_set_chlayout (converter, "in_chlayout", &layout, 0);
    av_opt_set_chlayout (converter, "out_chlayout", &layout, 0);
    av_channel_layout_uninit (&layout);
    av_opt_set_int (converter, "in_sample_rate", inputRate, 0);
    av_opt_set_int (converter, "out_sample_rate", outputRate, 0);
    av_opt_set_sample_fmt (converter, "in_sample_fmt", source->getSampleFormat(), 0);
    // One plane per channel lets pull write straight into the caller's buffers.
    av_opt_set_sample_fmt (converter, "out_sample_fmt", AV_SAMPLE_FMT_S32P, 0);
    // swr_free also clears the pointer, and read tests that pointer.
    if (swr_init (converter) < 0)
        swr_free (&converter);
}

ResamplingDecoder::~ResamplingDecoder()
{
    swr_free (&converter);
}

// Closing drops the samples still held from the old place but keeps the options, so the converter
// can start again at once. Clearing both flags lets pull decode again after an earlier end.
bool ResamplingDecoder::resetConverter()
{
    swr_close (converter);
    sourceEnded = false;
    flushed = false;
    return swr_init (converter) >= 0;
}

bool ResamplingDecoder::seekTo (int64_t frame)
{
    const auto inputRate = source->getSampleRate();
    if (inputRate == outputRate)
    {
        position = frame;
        return resetConverter() && source->seek (frame);
    }

    // Input frame m * inStep is exactly output frame m * outStep: starting the
    // resampler there keeps it in the phase of a read through from the start.
    const auto common = std::gcd (inputRate, outputRate);
    // From 48000 to 44100 Hz the common divisor is 300, so inStep is 160 and outStep 147. For
    // frame 100000, m is 98976 / 147 = 673: the source seeks to 107680, position becomes 98931,
    // and the loop below discards 1069 frames.
    const int64_t inStep = inputRate / common, outStep = outputRate / common;
    const auto m = juce::jmax<int64_t> (0, frame - resamplerRunInFrames) / outStep;
    position = m * outStep;
    if (! resetConverter() || ! source->seek (m * inStep))
        return false;

    while (position < frame)
    {
        // With no destination channels, pull sends everything to scratch. A result of 0 means
        // nothing more will come, and the break prevents an endless loop.
        int* const discard[] = { nullptr };
        if (pull (discard, 0, 0, (int) juce::jmin<int64_t> (frame - position, scratchFrames)) == 0)
            break;
    }
    return true;
}

// Returns fewer frames than asked only when the source has ended and the converter is empty, or on
// a converter error. Channels the caller does not want still need somewhere to go, hence scratch.
int ResamplingDecoder::pull (int* const* dest, int numDest, int destOffset, int numFrames)
{
    int done = 0;
    const uint8_t* const noInput[] = { nullptr };

    while (done < numFrames)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            int* target = c < numDest && dest[c] != nullptr ? dest[c] + destOffset + done
                                                            : scratch.data() + (size_t) c * scratchFrames;
            outputPlanes[(size_t) c] = reinterpret_cast<uint8_t*> (target);
        }
        // Scratch holds only scratchFrames per channel, so longer requests are filled in several
        // passes.
        const int room = juce::jmin (numFrames - done, scratchFrames);

        // What the converter still holds comes first (a non-null input of 0
        // frames takes it out without ending the stream).
        int got = swr_convert (converter, outputPlanes.data(), room, const_cast<const uint8_t**> (noInput), 0);
        if (got < 0)
            break;
        if (got == 0)
        {
            if (sourceEnded)
            {
                if (flushed)
                    break;
                // The null input below tells the converter that no more is coming and releases its
                // filter tail. That happens once; what does not fit in room is taken out by the
                // next passes.
                flushed = true;
                got = swr_convert (converter, outputPlanes.data(), room, nullptr, 0);
            }
            else
            {
                const uint8_t* const* planes = nullptr;
                const int frames = source->decodeNext (planes);
                if (frames <= 0)
                {
                    sourceEnded = true;
                    continue;
                }
                // The whole block goes in even when room is smaller, and the converter keeps the
                // rest. A result of 0 is normal while the filter fills; the loop then decodes
                // another block.
                got = swr_convert (converter, outputPlanes.data(), room, const_cast<const uint8_t**> (planes), frames);
            }
            if (got < 0)
                break;
        }
        done += got;
        position += got;
    }
    return done;
}

bool ResamplingDecoder::read (int* const* dest, int numDest, int destOffset, int64_t startFrame, int numFrames)
{
    if (numFrames <= 0)
        return true;

    // Frames before the start are silence.
    const auto lead = (int) juce::jlimit<int64_t> (0, numFrames, -startFrame);
    for (int c = 0; c < numDest; ++c)
        if (dest[c] != nullptr && lead > 0)
            std::memset (dest[c] + destOffset, 0, sizeof (int) * (size_t) lead);

    bool ok = converter != nullptr;
    int done = lead;
    const auto first = startFrame + lead;
    // A start at or past the end skips decoding and still succeeds, with silence only.
    if (ok && done < numFrames && first < lengthInFrames)
    {
        if (first != position)
            ok = seekTo (first);
        if (ok)
        {
            // With a length of 1000, a read of 300 from 900 pulls 100 frames and the loop below
            // clears the other 200.
            const auto wanted = (int) juce::jmin<int64_t> (numFrames - done, lengthInFrames - first);
            done += pull (dest, numDest, destOffset + done, wanted);
        }
    }

    // This also covers a failed seek or a source that ends early, so the caller never sees stale
    // samples.
    for (int c = 0; c < numDest; ++c)
        if (dest[c] != nullptr && done < numFrames)
            std::memset (dest[c] + destOffset + done, 0, sizeof (int) * (size_t) (numFrames - done));
    return ok;
}
