/*
 * Answers which rates and depths the compressed formats offer, and turns an opened decoder into a
 * resampling one whose properties are copied into the reader.
 */
#include "library/audio/CompressedAudioFormat.h"

#include "library/audio/ResamplingDecoder.h"

namespace
{
constexpr int possibleRates[] = { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000 };
constexpr int possibleDepths[] = { 8, 16, 32 };
} // namespace

juce::Array<int> CompressedAudioFormat::getPossibleSampleRates()
{
    return juce::Array<int> (possibleRates, juce::numElementsInArray (possibleRates));
}

juce::Array<int> CompressedAudioFormat::getPossibleBitDepths()
{
    return juce::Array<int> (possibleDepths, juce::numElementsInArray (possibleDepths));
}

std::unique_ptr<ResamplingDecoder> CompressedAudioFormat::startReading (juce::AudioFormatReader& reader,
                                                                       std::unique_ptr<CompressedDecoder> source,
                                                                       int rate)
{
    if (source == nullptr)
        return {};
    // Takes over the source even when the result is refused, so the caller cannot use it
    // afterwards.
    auto decoder = std::make_unique<ResamplingDecoder> (std::move (source), rate);
    if (! decoder->isOk() || decoder->getLengthInFrames() <= 0)
        return {};

    // The reader's fields are set only after the decoder has passed its checks, so a refused file
    // leaves them as they were.
    reader.sampleRate = rate;
    reader.lengthInSamples = decoder->getLengthInFrames();
    reader.numChannels = (unsigned int) decoder->getNumChannels();
    reader.bitsPerSample = 16;
    reader.usesFloatingPointData = false;
    return decoder;
}
