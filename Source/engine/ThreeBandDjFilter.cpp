/*
 * Splits stereo audio into low, mid and high bands and sums them again with a gain for each band.
 * Every channel runs through two crossovers in series: the first takes off the low band, the
 * second divides the rest into mid and high. The gains are atomics that may be set from another
 * thread; process reads them once per block and ramps towards them from the previous block's
 * values. The filters carry their history from sample to sample, so blocks must come in stream
 * order.
 */
#include "engine/ThreeBandDjFilter.h"

#include "engine/FieldParameter.h"

#include <cmath>

// Works out a fourth-order low-pass and high-pass pair by the bilinear transform. The frequency
// has to lie below half the sample rate, where the tangent is positive and finite.
void LinkwitzRileyCrossover::setup (double sampleRate, double frequency)
{
    fs = sampleRate;
    fc = frequency;
    const double pi = juce::MathConstants<double>::pi;
    const double wc = 2.0 * pi * fc;
    // Scaling by the tangent, instead of the plain 2 x fs, makes the digital filter's crossover
    // fall exactly on fc despite the transform's frequency warping.
    const double k = wc / std::tan (pi * fc / fs);
    const double s = std::sqrt (2.0);
    const double wc2 = wc * wc, wc3 = wc2 * wc, wc4 = wc2 * wc2;
    const double k2 = k * k, k3 = k2 * k, k4 = k2 * k2;
    const double d = 4.0 * wc2 * k2 + 2.0 * s * wc3 * k + k4 + 2.0 * s * wc * k3 + wc4;

    // Both outputs share these feedback coefficients, as the two filters have the same poles and
    // differ only in their input taps.
    b1 = 4.0 * (wc4 + s * wc3 * k - k4 - s * wc * k3) / d;
    b2 = (6.0 * wc4 - 8.0 * wc2 * k2 + 6.0 * k4) / d;
    b3 = 4.0 * (wc4 - s * wc3 * k + s * wc * k3 - k4) / d;
    b4 = (k4 - 2.0 * s * wc3 * k + wc4 - 2.0 * s * wc * k3 + 4.0 * wc2 * k2) / d;

    const double lowTaps[5] = { 1.0, 4.0, 6.0, 4.0, 1.0 };
    const double highTaps[5] = { 1.0, -4.0, 6.0, -4.0, 1.0 };
    for (int i = 0; i < 5; ++i)
    {
        // The low taps add up to 16, which matches the feedback side at 0 Hz and gives a gain of 1
        // there; the high taps add up to 0, so a constant signal is blocked.
        lowA[i] = lowTaps[i] * wc4 / d;
        highA[i] = highTaps[i] * k4 / d;
    }
    // Past outputs belong to the old coefficients and could cause a jump under the new ones.
    clear();
}

void LinkwitzRileyCrossover::clear()
{
    x1 = x2 = x3 = x4 = 0.0;
    yl1 = yl2 = yl3 = yl4 = 0.0;
    yh1 = yh2 = yh3 = yh4 = 0.0;
}

// One input history serves both filters, but each needs its own past outputs.
void LinkwitzRileyCrossover::step (double x, double& lowOut, double& highOut)
{
    lowOut = lowA[0] * x + lowA[1] * x1 + lowA[2] * x2 + lowA[3] * x3 + lowA[4] * x4 - b1 * yl1 - b2 * yl2 - b3 * yl3
             - b4 * yl4;
    highOut = highA[0] * x + highA[1] * x1 + highA[2] * x2 + highA[3] * x3 + highA[4] * x4 - b1 * yh1 - b2 * yh2
              - b3 * yh3 - b4 * yh4;
    // The oldest value is overwritten first; in the opposite order the newest sample would fill
    // all four places.
    x4 = x3, x3 = x2, x2 = x1, x1 = x;
    yl4 = yl3, yl3 = yl2, yl2 = yl1, yl1 = lowOut;
    yh4 = yh3, yh3 = yh2, yh2 = yh1, yh1 = highOut;
}

//==============================================================================
ThreeBandDjFilter::ThreeBandDjFilter()
    : EngineProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo())
                                .withOutput ("Output", juce::AudioChannelSet::stereo()))
{
    for (int c = 0; c < 2; ++c)
    {
        low[c].setup (44100.0, lowCrossover);
        high[c].setup (44100.0, highCrossover);
    }
    // Each name carries its own value; the crossover frequencies are fixed.
    addParameter (new FieldParameter<double> ("Low EQ Gain", &lowGain));
    addParameter (new FieldParameter<double> ("Low Crossover Frequency", nullptr));
    addParameter (new FieldParameter<double> ("Mid EQ Gain", &midGain));
    addParameter (new FieldParameter<double> ("High EQ Gain", &highGain));
    addParameter (new FieldParameter<double> ("High Crossover Frequency", nullptr));
}

ThreeBandDjFilter::~ThreeBandDjFilter() = default;

void ThreeBandDjFilter::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    for (int c = 0; c < 2; ++c)
    {
        low[c].setup (sampleRate, lowCrossover);
        high[c].setup (sampleRate, highCrossover);
    }
    // All bands start at zero gain, so the filter is silent until gains are set, and the first
    // block after that fades in.
    lowGain = midGain = highGain = 0.0;
    previousLow = previousMid = previousHigh = 0.0;
}

void ThreeBandDjFilter::reset()
{
    for (int c = 0; c < 2; ++c)
    {
        low[c].clear();
        high[c].clear();
    }
    // The set gains stay as they are; only the ramp restarts, so the next block rises from silence
    // to them.
    previousLow = previousMid = previousHigh = 0.0;
}

void ThreeBandDjFilter::setBandGains (double l, double m, double h)
{
    lowGain = l;
    midGain = m;
    highGain = h;
}

void ThreeBandDjFilter::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, 0, buffer.getNumSamples());
}

void ThreeBandDjFilter::process (juce::AudioBuffer<float>& buffer, int startSample, int n)
{
    // Audio thread.
    const double gl = lowGain.load(), gm = midGain.load(), gh = highGain.load();
    if (n > 0)
    {
        // The ramp stops one step short of its target, which the next block starts on: from 0 to 1
        // over 4 samples gives 0, 0.25, 0.5, 0.75, then 1.
        const double stepL = (gl - previousLow) / n, stepM = (gm - previousMid) / n, stepH = (gh - previousHigh) / n;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto& lowSection = low[c == 0 ? 0 : 1];
            auto& highSection = high[c == 0 ? 0 : 1];
            float* data = buffer.getWritePointer (c, startSample);
            for (int i = 0; i < n; ++i)
            {
                double l, rest, m, h;
                lowSection.step ((double) data[i], l, rest);
                highSection.step (rest, m, h);
                const double gainL = previousLow + i * stepL, gainM = previousMid + i * stepM,
                             gainH = previousHigh + i * stepH;
                data[i] = (float) l * (float) gainL + (float) m * (float) gainM + (float) h * (float) gainH;
            }
        }
    }
    // Stored only after the channel loop, so that each channel ramps from the same starting gains.
    previousLow = gl;
    previousMid = gm;
    previousHigh = gh;
}
