/*
 * Checks a PCM reader's header fields against fixed limits, then its claimed length against the
 * stream's size.
 */
#include "library/audio/CheckedPcmFormat.h"

namespace
{
constexpr int supportedSampleSizes[] = { 8, 16, 24, 32 };
constexpr unsigned int maxChannels = 64;
constexpr double lowestRate = 1000.0, highestRate = 768000.0;
} // namespace

bool isSafePcmHeader (const juce::AudioFormatReader& reader, juce::int64 streamLength)
{
    const int bits = (int) reader.bitsPerSample;
    if (std::find (std::begin (supportedSampleSizes), std::end (supportedSampleSizes), bits)
        == std::end (supportedSampleSizes))
        return false;
    if (reader.numChannels < 1 || reader.numChannels > maxChannels)
        return false;
    // A NaN rate fails both comparisons and is refused.
    if (! (reader.sampleRate >= lowestRate && reader.sampleRate <= highestRate))
        return false;
    if (reader.lengthInSamples < 0)
        return false;
    if (streamLength < 0)
        return true; // nothing to measure the data against
    // Stereo at 16 bits gives 4 bytes, so a 1000-byte stream allows 250 frames. The checks above
    // keep the divisor at 1 or more.
    const auto bytesPerFrame = (juce::int64) reader.numChannels * bits / 8;
    return reader.lengthInSamples <= streamLength / bytesPerFrame;
}
