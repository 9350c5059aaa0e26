/*
 * Gives the compressed formats one shared answer on sample rates and bit depths, built from two
 * constant tables into a new array for each call.
 */
#include "library/CompressedAudioFormat.h"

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
