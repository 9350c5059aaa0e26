/*
 * Opens a compressed song stream and delivers its samples. createReaderFor builds a reader whose
 * constructor picks a decoder from the first bytes and hands it to startReading for resampling.
 * `ok` is set last, and both openReader and readSamples go by it.
 */
#include "library/audio/CoreAudioFormat.h"

#include "library/audio/FFmpegDecoder.h"
#include "library/audio/Mpg123Decoder.h"
#include "library/audio/ResamplingDecoder.h"

namespace
{

std::unique_ptr<CompressedDecoder> openDecoder (juce::InputStream& stream)
{
    char header[12] = {};
    const auto got = stream.read (header, (int) sizeof (header));
    // Rewinds so that the decoder sees the probed bytes too. A read shorter than 12 bytes is still
    // accepted, with its real size passed on.
    if (got <= 0 || ! stream.setPosition (0))
        return {};

    if (FFmpegDecoder::looksLikeMp4 (header, (size_t) got))
        return FFmpegDecoder::open (stream);
    return Mpg123Decoder::open (stream);
}
} // namespace

CoreAudioFormat::CoreAudioFormat() : CompressedAudioFormat (formatName, juce::StringArray { ".mp4", ".m4a", ".mp3" }) {}
CoreAudioFormat::~CoreAudioFormat() = default;

juce::AudioFormatReader* CoreAudioFormat::createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails)
{
    return openReader<CoreAudioFormatReader> (stream, deleteStreamIfOpeningFails);
}

CoreAudioFormatReader::CoreAudioFormatReader (juce::InputStream* stream)
    : juce::AudioFormatReader (stream, CoreAudioFormat::formatName)
{
    // Stays 0 when a step below fails; startReading sets the rate on success.
    sampleRate = 0;
    auto source = openDecoder (*input);
    if (source == nullptr)
        return;

    // Rate and length are taken now because startReading moves `source` away and fills the reader
    // with the output's values instead.
    const auto fileRate = source->getSampleRate();
    const auto fileLength = source->getLengthInFrames();
    decoder = CompressedAudioFormat::startReading (*this, std::move (source), outputSampleRate);
    if (decoder == nullptr)
        return;

    metadataValues.set (fileSampleRateKey, juce::String (fileRate));
    metadataValues.set (fileLengthKey, juce::String (fileLength));
    ok = true;
}

CoreAudioFormatReader::~CoreAudioFormatReader()
{
    // The decoder reads through `input`, which the base deletes after this.
    decoder.reset();
}

bool CoreAudioFormatReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                         juce::int64 startSampleInFile, int numSamples)
{
    // A reader that did not open still fills the requested range with silence, skipping null
    // channels, so the caller's buffer holds no stale samples.
    if (! ok)
    {
        for (int c = 0; c < numDestChannels; ++c)
            if (destChannels[c] != nullptr)
                juce::zeromem (destChannels[c] + startOffsetInDestBuffer, sizeof (int) * (size_t) numSamples);
        return false;
    }
    return decoder->read (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);
}
