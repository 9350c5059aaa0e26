/*
 * Measures ThreeBandDjFilter from the outside: its frequency response with settled sines, its gain
 * ramps with a constant input, and its silence and channel handling with noise. Each test prepares
 * a filter, sets the three band gains and passes blocks that are processed in place. The last test
 * needs no audio and checks how the gains appear through the parameter list.
 */
#include "engine/ThreeBandDjFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// Gain in dB of the filter at a frequency, with the given band gains, measured
// on a settled sine by correlation.
double responseDb (double rate, double hz, double low, double mid, double high)
{
    ThreeBandDjFilter f;
    f.prepareToPlay (rate, 4096);
    f.setBandGains (low, mid, high);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (1, 4096);
    // One second to settle, then half a second to measure. At 44100 Hz that is 66150 frames,
    // reached within the 17th block; the rest of that block is filtered but not counted.
    const int settle = (int) rate, measure = (int) rate / 2;
    double i = 0.0, q = 0.0;
    int64_t t = 0;
    while (t < settle + measure)
    {
        // t moves only in the read-out loop below, so t + k continues the sine without a break
        // between blocks.
        for (int k = 0; k < 4096; ++k)
            block.setSample (0, k, (float) std::sin (2.0 * pi * hz * (double) (t + k) / rate));
        f.processBlock (block, midi);
        for (int k = 0; k < 4096; ++k, ++t)
            if (t >= settle && t < settle + measure)
            {
                const double ph = 2.0 * pi * hz * (double) t / rate;
                // Correlating with both sine and cosine makes the result independent of the phase
                // shift the filter adds.
                i += block.getSample (0, k) * std::sin (ph);
                q += block.getSample (0, k) * std::cos (ph);
            }
    }
    // A sine of amplitude 1 correlates to measure / 2, so 22050 frames give about 11025, amplitude
    // 1 and 0 dB. Full silence would give minus infinity, which still passes a "less than" check.
    const double amplitude = 2.0 * std::sqrt (i * i + q * q) / measure;
    return 20.0 * std::log10 (amplitude);
}
} // namespace

TEST (ThreeBandDjFilter, BandSumIsFlatAtEveryRate)
{
    // Steps of a factor 1.25 space the probes evenly in pitch: 30, 37.5, 46.9 Hz and so on,
    // passing close to both crossovers.
    for (double rate : { 44100.0, 48000.0 })
        for (double hz = 30.0; hz <= 16000.0; hz *= 1.25)
            EXPECT_NEAR (responseDb (rate, hz, 1.0, 1.0, 1.0), 0.0, 0.1) << rate << " Hz rate, " << hz << " Hz";
}

TEST (ThreeBandDjFilter, CrossoversAreMinusSixDbAtEveryRate)
{
    const double minus6 = 20.0 * std::log10 (0.5);
    for (double rate : { 44100.0, 48000.0 })
    {
        // At a crossover the two neighbouring bands each pass half the amplitude, about -6.02 dB.
        // Two halves in phase add up to 1, which fits the flat sum tested above.
        EXPECT_NEAR (responseDb (rate, 300.0, 1.0, 0.0, 0.0), minus6, 0.1) << rate;
        EXPECT_NEAR (responseDb (rate, 300.0, 0.0, 1.0, 0.0), minus6, 0.2) << rate;
        EXPECT_NEAR (responseDb (rate, 4000.0, 0.0, 0.0, 1.0), minus6, 0.1) << rate;
        EXPECT_NEAR (responseDb (rate, 4000.0, 0.0, 1.0, 0.0), minus6, 0.2) << rate;
        // Far from the crossovers each band passes alone.
        EXPECT_NEAR (responseDb (rate, 40.0, 1.0, 0.0, 0.0), 0.0, 0.1) << rate;
        EXPECT_NEAR (responseDb (rate, 15000.0, 0.0, 0.0, 1.0), 0.0, 0.1) << rate;
        // With the low band off, 40 Hz must fall below a hundredth of its amplitude.
        EXPECT_LT (responseDb (rate, 40.0, 0.0, 1.0, 1.0), -40.0) << rate;
    }
}

TEST (ThreeBandDjFilter, GainRampsBetweenBlocks)
{
    // A constant (DC) input lives in the low band only, so its output shows the low gain.
    ThreeBandDjFilter f;
    f.prepareToPlay (44100.0, 512);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> b (2, 512);
    // The input is refilled on each run because processBlock overwrites it with the output.
    const auto run = [&] {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, 512);
        f.processBlock (b, midi);
    };
    f.setBandGains (1.0, 1.0, 1.0);
    // 40 blocks are 20480 frames, nearly half a second, enough for the output to settle at the
    // input level before the fade is measured.
    for (int k = 0; k < 40; ++k)
        run();
    EXPECT_NEAR (b.getSample (0, 511), 1.0f, 1e-3f);

    // 1 -> 0: a linear fade over the whole block.
    f.setBandGains (0.0, 1.0, 1.0);
    run();
    // Frame k has the gain 1 - k / 512: 1 at frame 0, 0.5 at 256 and 1/512, about 0.002, at 511.
    // The last is read from the second channel, so both channels must follow the same ramp. The
    // tolerance of 0.001 is tight enough to tell 1/512 from zero.
    EXPECT_NEAR (b.getSample (0, 0), 1.0f, 1e-3f);
    EXPECT_NEAR (b.getSample (0, 256), 0.5f, 1e-3f);
    EXPECT_NEAR (b.getSample (1, 511), 1.0f / 512.0f, 1e-3f);

    // After reset every band fades in from silence over the first block.
    f.reset();
    f.setBandGains (1.0, 1.0, 1.0);
    run();
    // Exactly zero, since the ramp starts from a gain of 0. The rise after it is checked only by
    // order, not by value.
    EXPECT_EQ (b.getSample (0, 0), 0.0f);
    EXPECT_LT (b.getSample (0, 100), b.getSample (0, 400));
}

TEST (ThreeBandDjFilter, ZeroGainsSilenceFromTheSecondBlock)
{
    ThreeBandDjFilter f;
    f.prepareToPlay (44100.0, 256);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> b (2, 256);
    juce::Random rng (5);
    f.setBandGains (0.0, 0.0, 0.0);
    // b is refilled for each block, so after the loop it holds the second block's output alone.
    // The first block is not judged, as its gains may still be ramping.
    for (int block = 0; block < 2; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                b.setSample (c, i, rng.nextFloat() - 0.5f);
        f.processBlock (b, midi);
    }
    EXPECT_EQ (b.getMagnitude (0, 256), 0.0f);
}

TEST (ThreeBandDjFilter, OneChannelUsesTheFirstSections)
{
    juce::Random rng (9);
    juce::AudioBuffer<float> stereo (2, 1024), mono (1, 1024);
    for (int i = 0; i < 1024; ++i)
    {
        const float v = rng.nextFloat() - 0.5f;
        stereo.setSample (0, i, v);
        // The second channel differs from the first, so any filter state shared between channels
        // would make the stereo result depart from the mono one.
        stereo.setSample (1, i, -v * 0.3f);
        mono.setSample (0, i, v);
    }
    ThreeBandDjFilter a, b;
    juce::MidiBuffer midi;
    for (auto* f : { &a, &b })
    {
        f->prepareToPlay (48000.0, 1024);
        f->setBandGains (0.5, 1.0, 2.0);
    }
    a.processBlock (stereo, midi);
    b.processBlock (mono, midi);
    // Exact equality is fair here: both filters have the same settings and get the same samples on
    // channel 0.
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ (stereo.getSample (0, i), mono.getSample (0, i));
}

TEST (ThreeBandDjFilter, ParametersCarryTheirOwnValues)
{
    ThreeBandDjFilter f;
    const auto& params = f.getParameters();
    // Fatal, because the checks below index parameters 0 to 4.
    ASSERT_EQ (params.size(), 5);
    const char* names[] = { "Low EQ Gain", "Low Crossover Frequency", "Mid EQ Gain", "High EQ Gain",
                            "High Crossover Frequency" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (params[i]->getName (100), names[i]);
    // Three different values, so that two swapped bands would show. By the order of the names
    // above, the gains sit at 0, 2 and 3, with the crossovers at 1 and 4.
    f.setBandGains (0.25, 0.5, 0.75);
    EXPECT_FLOAT_EQ (params[0]->getValue(), 0.25f);
    EXPECT_FLOAT_EQ (params[2]->getValue(), 0.5f);
    EXPECT_FLOAT_EQ (params[3]->getValue(), 0.75f);
    // The crossover parameters do not take a value: after writing 0.5 to the low one it still
    // reads 0.
    params[1]->setValue (0.5f);
    EXPECT_EQ (params[1]->getValue(), 0.0f);
    EXPECT_EQ (params[4]->getValue(), 0.0f);
    EXPECT_EQ (params[3]->getText (0.75f, 10), "0.75");
}
