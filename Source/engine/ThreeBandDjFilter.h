#pragma once

#include "engine/EngineProcessor.h"

#include <atomic>

// One fourth-order Linkwitz-Riley crossover: a low-pass and a high-pass output
// that share their feedback coefficients and input history.
struct LinkwitzRileyCrossover
{
    void setup (double sampleRate, double frequency);
    void clear();
    // One input sample; both outputs.
    void step (double x, double& low, double& high);

    double fs = 44100.0, fc = 1000.0;
    double b1 = 0, b2 = 0, b3 = 0, b4 = 0;
    double lowA[5] {}, highA[5] {};
    double x1 = 0, x2 = 0, x3 = 0, x4 = 0;
    double yl1 = 0, yl2 = 0, yl3 = 0, yl4 = 0;
    double yh1 = 0, yh2 = 0, yh3 = 0, yh4 = 0;
};

// The equaliser of one song clip: low, mid and high bands split at 300 Hz and
// 4000 Hz and summed again, each with its own gain, ramped over a block when it
// changes. Owned and run by the clip player (not a node of the mix graph).
// Threads: only its owner's rendering thread runs it.
class ThreeBandDjFilter : public EngineProcessor
{
public:
    static constexpr double lowCrossover = 300.0, highCrossover = 4000.0;

    ThreeBandDjFilter();
    ~ThreeBandDjFilter() override;

    const juce::String getName() const override { return "ThreeBandDjFilter"; }
    // Sets the crossovers for the rate and silences the bands.
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    // Audio thread: in place on every channel; allocates nothing.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void process (juce::AudioBuffer<float>&, int startSample, int numSamples);
    // Clears the sections and starts every band from silence at the next block.
    void reset() override;

    void setBandGains (double low, double mid, double high);

private:
    // Channel 0 uses the first of each pair, every other channel the second.
    LinkwitzRileyCrossover low[2], high[2];
    std::atomic<double> lowGain { 0.0 }, midGain { 0.0 }, highGain { 0.0 };
    double previousLow = 0.0, previousMid = 0.0, previousHigh = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreeBandDjFilter)
};
