/*
 * Supplies a predictable two-channel signal through the render interface, and can be told to fail
 * at a chosen block. Its public counters and copies let a caller check afterwards what was asked
 * for.
 */
#pragma once

#include "engine/MixRecorder.h"

#include <cmath>
#include <set>
#include <stdexcept>
#include <vector>

namespace testing_support
{
// A mix stand-in: two tones, the play head advancing by each block at 44.1 kHz.
// Keeps what it rendered.
class ToneSource : public MixRenderSource
{
public:
    double renderNextBlock (juce::AudioBuffer<float>& block) override
    {
        // Thrown before any state changes: with throwAtBlock 2, two blocks complete and the third
        // call throws.
        if (throwAtBlock >= 0 && blocks == throwAtBlock)
            throw std::runtime_error ("render failed");
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            // Counting from the absolute position keeps the phase continuous across blocks of
            // differing sizes.
            const double t = (double) (position + i) / MixRecorder::sampleRate;
            block.setSample (0, i, (float) (0.4 * std::sin (2.0 * M_PI * 440.0 * t)));
            block.setSample (1, i, (float) (0.3 * std::sin (2.0 * M_PI * 660.0 * t + 0.5)));
        }
        for (int c = 0; keepRendered && c < 2; ++c)
            rendered[c].insert (rendered[c].end(), block.getReadPointer (c), block.getReadPointer (c) + block.getNumSamples());
        position += block.getNumSamples();
        ++blocks;
        blockSizes.insert (block.getNumSamples());
        // The time at the block's end, not its start.
        return (double) position / MixRecorder::sampleRate;
    }

    juce::int64 position = 0;
    int blocks = 0;
    int throwAtBlock = -1;
    bool keepRendered = true;
    std::set<int> blockSizes;
    std::vector<float> rendered[2];
};
} // namespace testing_support
