#pragma once

#include "library/analysis/KeyProfiler.h"

#include <juce_core/juce_core.h>

#include <vector>

class RealFft;

// Our key profiler: a long-window spectrum every 186 ms mapped onto a
// log-frequency grid of fifths of a semitone, with the spectral envelope (drums,
// noise, the skirts of loud notes) taken off so that only the peaks of notes
// remain, weighted towards the middle register and summed over the song, its
// opening seconds (where a song most often states its tonic chord) counting extra; the
// tuning is read from the summed grid before it is folded into twelve pitch
// classes.
class ChromaKeyProfiler : public KeyProfiler
{
public:
    ChromaKeyProfiler (double sampleRate, int numChannels, double referenceHz);
    ~ChromaKeyProfiler() override;

    int process (const float* const* channels, int numFrames) override;
    int getResult (float* tuningHz, float* profile, float* keyStrengths) override;

private:
    void analyseFrame();

    const double sampleRate;
    const int numChannels;
    const double reference;
    const int fftSize, hop;

    std::unique_ptr<RealFft> fft;
    std::vector<float> window, magnitudes;
    std::vector<float> pending;          // mono samples not yet analysed
    std::vector<double> binLow, binHigh; // FFT bin range of each grid bin
    std::vector<float> grid;             // one frame
    std::vector<double> gridSum;         // the song
    std::vector<float> frameTotals;      // each frame's weighted peaks, summed
    std::vector<std::vector<float>> openingFrames; // the first frames' weighted peaks
    long long framesAnalysed = 0;
    bool flushed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChromaKeyProfiler)
};
