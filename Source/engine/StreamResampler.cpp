/*
 * Converts a stereo stream between sample rates by weighting 32 input frames around each output
 * position with a row of precomputed filter taps. prepare builds the table and sizes the history;
 * process appends input, writes the outputs it can complete and drops input no longer needed.
 * Positions are counted in whole frames since the last reset, so the block sizes used do not shift
 * the output.
 */
#include "engine/StreamResampler.h"

#include <algorithm>
#include <cmath>

void StreamResampler::prepare (double inputRate, double outputRate, int maxInput)
{
    // From 48000 to 44100 step is about 1.088, so the cutoff below is 0.4134 cycles per frame, or
    // 19845 Hz.
    step = inputRate / outputRate;
    // Pass band up to 90 % of the lower Nyquist frequency.
    const double cutoff = 0.45 / std::max (1.0, step); // cycles per input frame
    const double pi = juce::MathConstants<double>::pi;
    constexpr int numTaps = 2 * halfTaps;
    // The extra row is for a fraction that rounds up to 1: 0.9995 x 512 gives row 512.
    taps.assign ((size_t) (numPhases + 1) * numTaps, 0.0f);
    for (int p = 0; p <= numPhases; ++p)
    {
        const double frac = (double) p / numPhases;
        double sum = 0.0;
        std::vector<double> k ((size_t) numTaps);
        for (int j = 0; j < numTaps; ++j)
        {
            const double d = (j - halfTaps + 1) - frac;
            const double x = 2.0 * cutoff * d;
            const double sinc = std::abs (x) < 1e-12 ? 1.0 : std::sin (pi * x) / (pi * x);
            const double w = std::abs (d) >= halfTaps ? 0.0
                                                      : 0.42 + 0.5 * std::cos (pi * d / halfTaps) + 0.08 * std::cos (2.0 * pi * d / halfTaps);
            k[(size_t) j] = sinc * w;
            sum += k[(size_t) j];
        }
        // Dividing by the sum gives each row a gain of 1 for a constant signal, so the level does
        // not vary with the phase.
        for (int j = 0; j < numTaps; ++j)
            taps[(size_t) (p * numTaps + j)] = (float) (k[(size_t) j] / sum);
    }
    // process leaves at most 32 frames behind, so a full maxInput always fits after them.
    history.setSize (2, maxInput + 4 * halfTaps + 16);
    reset();
}

void StreamResampler::reset()
{
    history.clear();
    historyStart = 0;
    historyCount = 0;
    inputCount = 0;
    nextOutput = 0;
}

int StreamResampler::process (const float* const* input, int n, float* const* dest)
{
    // Audio thread: the history keeps the input the next outputs still need.
    constexpr int numTaps = 2 * halfTaps;
    const int room = history.getNumSamples() - historyCount;
    n = std::min (n, std::max (0, room));
    for (int c = 0; c < 2; ++c)
        history.copyFrom (c, historyCount, input[c], n);
    historyCount += n;
    inputCount += n;

    int written = 0;
    for (;;)
    {
        // Multiplying afresh, instead of adding step each time, keeps rounding errors from
        // building up.
        const double at = (double) nextOutput * step;
        const auto centre = (int64_t) std::floor (at);
        // The last tap reads frame centre + 16, so the first output, at position 0, has to wait
        // for 17 input frames.
        if (centre + halfTaps >= inputCount)
            break;
        const double frac = at - (double) centre;
        const float* k = taps.data() + (size_t) ((int) std::lround (frac * numPhases) * numTaps);
        const int64_t first = centre - halfTaps + 1;
        for (int c = 0; c < 2; ++c)
        {
            const float* h = history.getReadPointer (c);
            float y = 0.0f;
            for (int j = 0; j < numTaps; ++j)
            {
                const int64_t i = first + j - historyStart;
                // Only the first outputs reach before frame 0; those missing frames count as
                // silence.
                if (i >= 0)
                    y += k[j] * h[i];
            }
            dest[c][written] = y;
        }
        ++written;
        ++nextOutput;
    }

    // Drop what no later output reaches back to.
    const int64_t keepFrom = std::max<int64_t> (historyStart, (int64_t) std::floor ((double) nextOutput * step) - halfTaps);
    const int drop = (int) std::min<int64_t> (keepFrom - historyStart, historyCount);
    if (drop > 0)
    {
        for (int c = 0; c < 2; ++c)
        {
            float* h = history.getWritePointer (c);
            // The two ranges can overlap, which memmove allows and memcpy does not.
            std::memmove (h, h + drop, sizeof (float) * (size_t) (historyCount - drop));
        }
        historyCount -= drop;
        historyStart += drop;
    }
    return written;
}
