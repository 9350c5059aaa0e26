#include "engine/TimeStretcher.h"

#include "support/SignalProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace testing_support;

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// A short decaying 2 kHz burst every `period` frames, starting at frame 0.
std::vector<float> clickTrain (int frames, int period, double rate)
{
    std::vector<float> x ((size_t) frames, 0.0f);
    const int burst = (int) (0.004 * rate);
    for (int start = 0; start < frames; start += period)
        for (int i = 0; i < burst && start + i < frames; ++i)
            x[(size_t) (start + i)] = (float) (0.8 * std::sin (2.0 * pi * 2000.0 * i / rate) * std::exp (-i / (0.001 * rate)));
    return x;
}

std::vector<float> tone (int frames, double hz, double rate)
{
    std::vector<float> x ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        x[(size_t) i] = (float) (0.5 * std::sin (2.0 * pi * hz * i / rate));
    return x;
}

// Runs a mono signal through the stretcher (on both channels) block by block;
// factorAt gives the stretch of each block.
std::vector<float> runStretcher (TimeStretcher& s, const std::vector<float>& input, int block, int outputFrames,
                                 const std::function<float (int)>& stretchOfBlock, float pitch = 1.0f)
{
    std::vector<float> out;
    std::vector<float> in ((size_t) s.getMaxInputFrames()), o ((size_t) block);
    size_t read = 0;
    for (int b = 0; (int) out.size() < outputFrames; ++b)
    {
        s.setStretchAndPitch (stretchOfBlock (b), pitch);
        const int need = s.framesNeeded (block);
        for (int i = 0; i < need; ++i)
            in[(size_t) i] = read + (size_t) i < input.size() ? input[read + (size_t) i] : 0.0f;
        read += (size_t) need;
        const float* ins[2] = { in.data(), in.data() };
        std::vector<float> right ((size_t) block);
        float* outs[2] = { o.data(), right.data() };
        s.process (ins, need, outs);
        out.insert (out.end(), o.begin(), o.end());
    }
    return out;
}

} // namespace

TEST (TimeStretcher, BypassCopiesTheInputExactly)
{
    TimeStretcher s;
    s.prepare (44100.0, 512);
    std::vector<float> input ((size_t) 44100);
    juce::Random rng (3);
    for (auto& v : input)
        v = rng.nextFloat() - 0.5f;
    const auto out = runStretcher (s, input, 512, 20000, [] (int) { return 1.0f; });
    EXPECT_TRUE (s.isBypassed());
    for (size_t i = 0; i < 20000; ++i)
        ASSERT_EQ (out[i], input[i]) << i;
    EXPECT_EQ (s.position(), (int) out.size());
}

TEST (TimeStretcher, StretchedClicksStayAlignedAndComplete)
{
    // Output frame j carries input frame j / stretch: each click lands where
    // its input frame maps, within 4 ms, and the engine never falls short.
    const double rate = 44100.0;
    const int period = 22050;
    const auto input = clickTrain (rate * 12, period, rate);
    for (float stretch : { 0.96f, 1.0417f, 1.06f, 0.8f, 1.25f })
        for (int block : { 256, 512, 2048 })
        {
            TimeStretcher s;
            s.prepare (rate, block);
            const auto out = runStretcher (s, input, block, (int) (rate * 10 * std::min (1.0f, stretch)),
                                           [stretch] (int) { return stretch; });
            EXPECT_EQ (s.getShortfall(), 0) << stretch << " " << block;
            double worst = 0.0;
            for (int k = 1; (k + 1) * period * stretch < out.size(); ++k)
            {
                const int expected = (int) std::lround (k * period * stretch);
                const int found = onsetIn (out, expected - 2000, expected + 2000, 0.15f);
                ASSERT_GE (found, 0) << stretch << " " << block << " click " << k;
                worst = std::max (worst, std::abs (found - expected) / rate * 1000.0);
            }
            EXPECT_LT (worst, 4.0) << "stretch " << stretch << " block " << block;
            // The position says how far the output reaches in the input.
            EXPECT_NEAR (s.position(), out.size() / stretch, 0.002 * rate) << stretch << " " << block;
        }
}

TEST (TimeStretcher, RateFoldKeepsPitch)
{
    // A 44.1 kHz file on a 48 kHz device: stretched by the rate ratio with the
    // pitch lowered by it, a 1 kHz tone still plays at 1 kHz.
    const double fileRate = 44100.0, deviceRate = 48000.0;
    const auto input = tone ((int) fileRate * 3, 1000.0, fileRate);
    TimeStretcher s;
    s.prepare (deviceRate, 512);
    const float fold = (float) (deviceRate / fileRate);
    const auto out = runStretcher (s, input, 512, (int) deviceRate * 2, [fold] (int) { return fold; }, 1.0f / fold);
    const double hz = zeroCrossingFrequency (out, (int) deviceRate / 2, (int) deviceRate * 2 - 10, deviceRate);
    EXPECT_NEAR (hz, 1000.0, 1.0);

    // Told the input's rate, the stretcher converts it itself: the song at the
    // mix tempo is only copied, and still in tune.
    TimeStretcher converting;
    converting.prepare (deviceRate, 512, fileRate);
    const auto copied = runStretcher (converting, input, 512, (int) deviceRate * 2, [] (int) { return 1.0f; });
    EXPECT_TRUE (converting.isBypassed());
    EXPECT_NEAR (zeroCrossingFrequency (copied, (int) deviceRate / 2, (int) deviceRate * 2 - 10, deviceRate), 1000.0, 1.0);
    EXPECT_NEAR (converting.position(), copied.size() * fileRate / deviceRate, 2.0);
}

TEST (TimeStretcher, SwitchingInAndOutOfBypassHasNoStep)
{
    // Music-like input; the stretch moves between 1 and a ramp every few blocks.
    const double rate = 44100.0;
    std::vector<float> input ((size_t) rate * 8);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (float) (0.3 * std::sin (2.0 * pi * 110.0 * i / rate) + 0.2 * std::sin (2.0 * pi * 440.0 * i / rate)
                            + 0.1 * std::sin (2.0 * pi * 1760.0 * i / rate));
    const float ownStep = largestStep (input);

    TimeStretcher s;
    s.prepare (rate, 512);
    int switches = 0;
    bool wasBypassed = true;
    std::vector<float> out;
    std::vector<float> in ((size_t) s.getMaxInputFrames()), o (512), r (512);
    size_t read = 0;
    for (int b = 0; b < 500; ++b)
    {
        const int phase = b % 40;
        s.setStretchAndPitch (phase < 20 ? 1.0f : 1.0f + 0.002f * (float) (phase - 19), 1.0f);
        const int need = s.framesNeeded (512);
        for (int i = 0; i < need; ++i)
            in[(size_t) i] = input[(read + (size_t) i) % input.size()];
        read += (size_t) need;
        const float* ins[2] = { in.data(), in.data() };
        float* outs[2] = { o.data(), r.data() };
        s.process (ins, need, outs);
        switches += s.isBypassed() != wasBypassed ? 1 : 0;
        wasBypassed = s.isBypassed();
        out.insert (out.end(), o.begin(), o.end());
    }
    EXPECT_GE (switches, 20);
    EXPECT_EQ (s.getShortfall(), 0);
    EXPECT_LE (largestStep (out), ownStep * 1.2f);
}
