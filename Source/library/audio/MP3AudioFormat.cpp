/*
 * Gives the MP3 format its two directions: a writer that pushes integer blocks through LAME into
 * an output stream, and a reader that serves random-access reads from libmpg123. The reader wraps
 * an Mpg123Decoder in a ResamplingDecoder and copies out of a cache that is refilled whenever the
 * wanted frame lies outside it. Both classes show failure through isOk, since their constructors
 * can stop early. The writer's last bytes reach the stream only in its destructor, so the file is
 * complete only once the writer is deleted.
 */
#include "library/audio/MP3AudioFormat.h"

#include "library/audio/Mpg123Decoder.h"
#include "library/audio/ResamplingDecoder.h"

#include <lame/lame.h>

#include <cstring>

namespace
{
constexpr int readerSampleRate = 44100;

// LAME's own bound on what one call may return: 1.25 x frames + 7200 bytes.
constexpr size_t maxEncodedBytes (int frames) { return (size_t) frames * 5 / 4 + 7200; }
constexpr size_t flushBytes = 7200;
} // namespace

MP3AudioFormat::MP3AudioFormat() : CompressedAudioFormat (formatName, juce::StringArray { ".mp3" }) {}
MP3AudioFormat::~MP3AudioFormat() = default;

juce::AudioFormatReader* MP3AudioFormat::createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails)
{
    return openReader<MP3AudioFormatReader> (stream, deleteStreamIfOpeningFails);
}

// The metadata and the quality index are ignored. A null result leaves the stream with the caller.
juce::AudioFormatWriter* MP3AudioFormat::createWriterFor (juce::OutputStream* stream, double sampleRate,
                                                          unsigned int numChannels, int bitsPerSample,
                                                          const juce::StringPairArray&, int)
{
    if (stream == nullptr || numChannels < 1 || numChannels > 2)
        return nullptr;

    auto writer = std::make_unique<MP3AudioFormatWriter> (stream, sampleRate, numChannels, (unsigned) bitsPerSample);
    if (writer->isOk())
        return writer.release();

    writer->output = nullptr; // a refused stream stays the caller's
    return nullptr;
}

//==============================================================================
MP3AudioFormatWriter::MP3AudioFormatWriter (juce::OutputStream* stream, double rate, unsigned int channels,
                                            unsigned int bits)
    : juce::AudioFormatWriter (stream, MP3AudioFormat::formatName, rate, channels, bits)
{
    encoder = lame_init();
    if (encoder == nullptr)
        return;

    // The input's rate and channels must be told: LAME's defaults (44100 Hz,
    // stereo) would play anything else at the wrong speed or layout.
    lame_set_in_samplerate (encoder, (int) rate);
    lame_set_num_channels (encoder, (int) channels);
    lame_set_bWriteVbrTag (encoder, 0); // the recording's tags are written afterwards
    // Rate and channel count take effect here, so they have to be set before this call.
    if (lame_init_params (encoder) < 0)
    {
        // With the pointer cleared, isOk reports the refusal and the destructor skips its flush.
        lame_close (encoder);
        encoder = nullptr;
    }
}

MP3AudioFormatWriter::~MP3AudioFormatWriter()
{
    if (encoder == nullptr)
        return;

    // Once, at the end: the encoder's look-ahead and the last frame.
    ensureOutputRoom (flushBytes);
    const int bytes = lame_encode_flush (encoder, encoded.get(), (int) encodedSize);
    // The base class deletes the stream only after this destructor body, so the last bytes can
    // still be written. A negative count is a LAME error and writes nothing.
    if (bytes > 0 && output != nullptr)
        output->write (encoded.get(), (size_t) bytes);
    lame_close (encoder);
}

// Grows the buffer and never shrinks it. The old contents are lost on growth, which does no harm
// because each caller writes its bytes out before asking for room again.
void MP3AudioFormatWriter::ensureOutputRoom (size_t bytes)
{
    if (encodedSize < bytes)
    {
        encoded.malloc (bytes);
        encodedSize = bytes;
    }
}

bool MP3AudioFormatWriter::write (const int** samplesToWrite, int numSamples)
{
    if (numSamples <= 0)
        return true;
    if (encoder == nullptr || samplesToWrite == nullptr || samplesToWrite[0] == nullptr)
        return false;

    const int* left = samplesToWrite[0];
    // A stereo writer given no second channel encodes the left one on both sides.
    const int* right = numChannels > 1 && samplesToWrite[1] != nullptr ? samplesToWrite[1] : left;

    // A block of 4096 frames asks for 5120 + 7200 = 12320 bytes.
    ensureOutputRoom (maxEncodedBytes (numSamples));
    const int bytes = lame_encode_buffer_int (encoder, left, right, numSamples, encoded.get(), (int) encodedSize);
    if (bytes < 0)
        return false; // nothing of this block is written; the next ones still are
    // Zero bytes is no failure: LAME holds samples back until it has a whole frame to give.
    return bytes == 0 || output->write (encoded.get(), (size_t) bytes);
}

//==============================================================================
MP3AudioFormatReader::MP3AudioFormatReader (juce::InputStream* stream)
    : juce::AudioFormatReader (stream, MP3AudioFormat::formatName)
{
    sampleRate = 0;
    auto source = Mpg123Decoder::open (*input);
    if (source == nullptr || source->getSampleRate() != readerSampleRate)
        return; // another rate: refused

    decoder = CompressedAudioFormat::startReading (*this, std::move (source), readerSampleRate);
    if (decoder == nullptr)
        return;

    // A file of 3000 frames gets a cache of 3000, a longer one 8192. The size must stay above zero
    // or readSamples would never advance; Mpg123Decoder already refuses a length of zero.
    cacheSize = (int) juce::jmin<juce::int64> (cacheFrames, lengthInSamples);
    cacheData.calloc ((size_t) cacheSize * numChannels);
    for (unsigned int c = 0; c < numChannels; ++c)
        cachePlanes.push_back (cacheData.get() + (size_t) c * (size_t) cacheSize);
    ok = true;
}

MP3AudioFormatReader::~MP3AudioFormatReader()
{
    decoder.reset(); // reads through `input`, which the base deletes after this
}

bool MP3AudioFormatReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                        juce::int64 startSampleInFile, int numSamples)
{
    if (! ok)
        return false;

    // Destination channels beyond the file's own are left untouched.
    const int copied = juce::jmin (numDestChannels, (int) numChannels);
    while (numSamples > 0)
    {
        // cacheCount starts at 0, so the first read misses. With frames 0 to 8191 cached, a read
        // of 500 from 8000 copies 192 here, then refills from 8192 for the other 308.
        if (startSampleInFile >= cacheStart && startSampleInFile < cacheStart + cacheCount)
        {
            const auto from = (int) (startSampleInFile - cacheStart);
            const int n = juce::jmin (numSamples, cacheCount - from);
            for (int c = 0; c < copied; ++c)
                if (destChannels[c] != nullptr)
                    std::memcpy (destChannels[c] + startOffsetInDestBuffer, cachePlanes[(size_t) c] + from,
                                 sizeof (int) * (size_t) n);
            startSampleInFile += n;
            startOffsetInDestBuffer += n;
            numSamples -= n;
            continue;
        }

        // Refill from the wanted frame; past the end the cache holds zeros.
        cacheStart = juce::jmax<juce::int64> (startSampleInFile, 0);
        // The full size counts as valid even near the end of the file, so the next pass is sure to
        // hit.
        cacheCount = cacheSize;
        decoder->read (cachePlanes.data(), (int) numChannels, 0, cacheStart, cacheCount);

        // A read of 300 from -100 clears 100 samples here and takes the other 200 from the cache
        // just filled from frame 0.
        if (startSampleInFile < 0)
        {
            const int n = (int) juce::jmin<juce::int64> (numSamples, -startSampleInFile);
            for (int c = 0; c < copied; ++c)
                if (destChannels[c] != nullptr)
                    juce::zeromem (destChannels[c] + startOffsetInDestBuffer, sizeof (int) * (size_t) n);
            startSampleInFile += n;
            startOffsetInDestBuffer += n;
            numSamples -= n;
        }
    }
    return true;
}
