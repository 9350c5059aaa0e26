/*
 * Feeds sine tones through StreamResampler in blocks of uneven size and compares the joined output
 * with the same tone computed directly at each output frame's input position. It covers small and
 * large upward conversions and a downward one, at low, middle and high pitch, and also checks the
 * total output length.
 */
#include "engine/StreamResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (StreamResampler, OutputFramesLieExactlyOnTheirInputPositions)
{
    // Each output frame k is the input signal at position k x step: a tone
    // converted in blocks matches the tone computed there.
    const double pi = juce::MathConstants<double>::pi;
    for (auto [from, to] : { std::pair { 44100.0, 48000.0 }, std::pair { 44100.0, 96000.0 }, std::pair { 48000.0, 44100.0 } })
        for (double hz : { 100.0, 1000.0, 15000.0 })
        {
            StreamResampler r;
            r.prepare (from, to, 1000);
            std::vector<float> in (700), outL (r.maxOutputFor (700)), outR (outL.size());
            std::vector<float> out;
            int64_t given = 0;
            for (int block = 0; block < 100; ++block)
            {
                // Sizes run from 300 to 699 and so fit the 700-frame buffer: block 10 has 670
                // frames, block 11 has 307.
                const int n = 300 + (block * 37) % 400;
                for (int i = 0; i < n; ++i)
                    in[(size_t) i] = (float) std::sin (2.0 * pi * hz * (double) (given + i) / from);
                given += n;
                const float* ins[2] = { in.data(), in.data() };
                float* outs[2] = { outL.data(), outR.data() };
                const int made = r.process (ins, n, outs);
                out.insert (out.end(), outL.begin(), outL.begin() + made);
            }
            double worst = 0.0;
            // The first and last 200 frames are left out. The bound is an addition because
            // out.size() - 200 would wrap round for a short output.
            for (size_t k = 200; k + 200 < out.size(); ++k)
                worst = std::max (worst, std::abs (out[k] - std::sin (2.0 * pi * hz * (double) k * r.getStep() / from)));
            EXPECT_LT (worst, 0.01) << from << " -> " << to << " at " << hz << " Hz";
            // Allows for the half filter length of input that may still be held back, converted to
            // output frames by the step.
            EXPECT_NEAR ((double) out.size(), (double) given / r.getStep(), StreamResampler::halfTaps / r.getStep() + 2.0);
        }
}
