#include "library/analysis/ChromaKeyProfiler.h"

#include "library/analysis/AnalysisFormat.h"
#include "library/analysis/RealFft.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793;

struct ProfilerSettings
{
    double frameSeconds;         // long frames resolve the bass notes
    int binsPerSemitone;
    int lowMidi, highMidi;       // notes that count (E1 .. E7)
    float compression;           // log(1 + c * magnitude), full-scale sine at 1: quiet chord tones count nearly as much as loud ones
    int envelopeBins;            // half width of the spectral envelope taken off (two semitones)
    double registerCentreMidi, registerWidth; // notes far from the middle count less
    float fifthHarmonicShare;    // of a note's peak taken off the peak 28 semitones above it
    double openingSeconds;       // the song's first seconds with notes in them ...
    double openingShare;         // ... count as this share of the whole song
    float openingFloor;          // a frame has notes in it when its peaks reach this share of the song's median frame
    double openingSearchSeconds; // where the opening is looked for
};

constexpr ProfilerSettings settings { 0.37, 5, 28, 100, 10000.0f, 10, 58.0, 24.0, 1.0f, 4.0, 0.25, 0.5, 48.0 };

// Krumhansl and Kessler's probe-tone ratings, index 0 on the root; only for the key strengths output.
constexpr std::array<double, 12> majorRatings { { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 } };
constexpr std::array<double, 12> minorRatings { { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 } };

int fftSizeFor (double sampleRate)
{
    int n = 1024;
    while (n < sampleRate * settings.frameSeconds)
        n *= 2;
    return n;
}

double midiToHz (double midi, double reference) { return reference * std::pow (2.0, (midi - 69.0) / 12.0); }

double correlation (const float* profile, const std::array<double, 12>& ratings, int root)
{
    double mp = 0, mr = 0;
    for (int i = 0; i < 12; ++i)
    {
        mp += profile[i];
        mr += ratings[(size_t) i];
    }
    mp /= 12;
    mr /= 12;
    double pr = 0, pp = 0, rr = 0;
    for (int i = 0; i < 12; ++i)
    {
        const double a = profile[(root + i) % 12] - mp, b = ratings[(size_t) i] - mr;
        pr += a * b;
        pp += a * a;
        rr += b * b;
    }
    return pp > 0 && rr > 0 ? pr / std::sqrt (pp * rr) : 0.0;
}
} // namespace

int createKeyProfiler (std::unique_ptr<KeyProfiler>& profiler, float sampleRate, int numChannels, float referenceTuning)
{
    profiler.reset();
    if (const int error = checkAnalysisFormat (sampleRate, numChannels))
        return error;
    const double reference = referenceTuning > 0.0f ? referenceTuning : 440.0;
    if (reference < 400.0 || reference > 480.0)
        return -4;
    profiler = std::make_unique<ChromaKeyProfiler> (sampleRate, numChannels, reference);
    return 0;
}

ChromaKeyProfiler::ChromaKeyProfiler (double rate, int channels, double referenceHz)
    : sampleRate (rate), numChannels (channels), reference (referenceHz), fftSize (fftSizeFor (rate)), hop (fftSize / 2)
{
    fft = std::make_unique<RealFft> (fftSize);
    window = hannWindow (fftSize);
    magnitudes.resize ((size_t) fftSize / 2 + 1);

    const int numGridBins = (settings.highMidi - settings.lowMidi) * settings.binsPerSemitone;
    const double binHz = sampleRate / fftSize;
    const double halfStep = 0.5 / settings.binsPerSemitone;
    for (int b = 0; b < numGridBins; ++b)
    {
        const double midi = settings.lowMidi + (double) b / settings.binsPerSemitone;
        binLow.push_back (midiToHz (midi - halfStep, reference) / binHz);
        binHigh.push_back (midiToHz (midi + halfStep, reference) / binHz);
    }
    grid.assign ((size_t) numGridBins, 0.0f);
    gridSum.assign ((size_t) numGridBins, 0.0);
    pending.reserve ((size_t) (fftSize * 2));
}

ChromaKeyProfiler::~ChromaKeyProfiler() = default;

int ChromaKeyProfiler::process (const float* const* channels, int numFrames)
{
    if (channels == nullptr || numFrames < 0 || flushed)
        return -1;
    for (int c = 0; c < numChannels; ++c)
        if (channels[c] == nullptr)
            return -1;
    const float scale = 1.0f / (float) numChannels;
    int done = 0;
    while (done < numFrames)
    {
        const int n = std::min (numFrames - done, fftSize - (int) pending.size());
        const auto start = pending.size();
        pending.resize (start + (size_t) n, 0.0f);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < n; ++i)
                pending[start + (size_t) i] += channels[c][done + i] * scale;
        done += n;
        if ((int) pending.size() == fftSize)
        {
            analyseFrame();
            pending.erase (pending.begin(), pending.begin() + hop);
        }
    }
    return 0;
}

void ChromaKeyProfiler::analyseFrame()
{
    float* in = fft->input();
    for (int i = 0; i < fftSize; ++i)
        in[i] = (i < (int) pending.size() ? pending[(size_t) i] : 0.0f) * window[(size_t) i];
    fft->perform();
    for (size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = fft->magnitude ((int) k);
    const double norm = 4.0 / fftSize;
    const int lastBin = fftSize / 2;

    // Magnitudes on the log-frequency grid: the strongest FFT bin in each grid bin,
    // or the spectrum read between bins where the grid is finer than the FFT.
    for (size_t b = 0; b < grid.size(); ++b)
    {
        const int lo = (int) std::ceil (binLow[b]), hi = (int) std::floor (binHigh[b]);
        double m = 0.0;
        if (hi >= lo)
        {
            for (int k = lo; k <= std::min (hi, lastBin); ++k)
                m = std::max (m, (double) magnitudes[(size_t) k]);
        }
        else
        {
            const double centre = 0.5 * (binLow[b] + binHigh[b]);
            const auto k = (int) centre;
            if (k + 1 <= lastBin)
                m = magnitudes[(size_t) k] + (centre - k) * (magnitudes[(size_t) k + 1] - magnitudes[(size_t) k]);
        }
        grid[b] = std::log (1.0f + settings.compression * (float) (m * norm));
    }

    // Take off the spectral envelope: what remains are the peaks of notes.
    const int w = settings.envelopeBins;
    std::vector<double> sum (grid.size() + 1, 0.0);
    for (size_t b = 0; b < grid.size(); ++b)
        sum[b + 1] = sum[b] + grid[b];
    std::vector<float> peaks (grid.size());
    for (size_t b = 0; b < grid.size(); ++b)
    {
        const auto lo = (size_t) std::max (0, (int) b - w), hi = std::min (grid.size(), b + (size_t) w + 1);
        peaks[b] = std::max (0.0f, grid[b] - (float) ((sum[hi] - sum[lo]) / (double) (hi - lo)));
    }

    // A note's fifth harmonic lies two octaves and a major third above it: a tonic held
    // in the bass would otherwise lend its major third to a minor key.
    // Downwards, so each peak is reduced by the unreduced peak below it.
    const size_t fifthHarmonic = (size_t) (28 * settings.binsPerSemitone);
    for (size_t b = peaks.size(); b-- > fifthHarmonic;)
        peaks[b] = std::max (0.0f, peaks[b] - settings.fifthHarmonicShare * peaks[b - fifthHarmonic]);

    double total = 0.0;
    for (size_t b = 0; b < peaks.size(); ++b)
    {
        const double midi = settings.lowMidi + (double) b / settings.binsPerSemitone;
        const double r = (midi - settings.registerCentreMidi) / settings.registerWidth;
        peaks[b] *= (float) std::exp (-0.5 * r * r);
        gridSum[b] += peaks[b];
        total += peaks[b];
    }
    frameTotals.push_back ((float) total);
    if ((double) openingFrames.size() * hop < settings.openingSearchSeconds * sampleRate)
        openingFrames.push_back (std::move (peaks));
    ++framesAnalysed;
}

int ChromaKeyProfiler::getResult (float* tuningHz, float* profile, float* keyStrengths)
{
    if (! flushed)
    {
        // The last part of the song, padded with silence.
        if (pending.size() > (size_t) (fftSize - hop) || framesAnalysed == 0)
            analyseFrame();
        flushed = true;
    }

    const int numNoteBins = (settings.highMidi - settings.lowMidi) * settings.binsPerSemitone;
    const int per = settings.binsPerSemitone;

    // Tuning: where within the semitone the energy sits, as a circular mean.
    double re = 0.0, im = 0.0;
    for (int b = 0; b < numNoteBins; ++b)
    {
        const double angle = 2.0 * pi * (b % per) / per;
        re += gridSum[(size_t) b] * std::cos (angle);
        im += gridSum[(size_t) b] * std::sin (angle);
    }
    const double offset = (re == 0.0 && im == 0.0) ? 0.0 : std::atan2 (im, re) / (2.0 * pi); // semitones, -0.5..0.5

    // A song most often opens on its tonic chord: its first seconds with notes in them (not
    // silence, nor drums alone) count for more, so that a progression dwelling on the dominant's
    // chords, or a bass whose overtones stress the fifth, does not make the dominant the key.
    std::vector<double> opening (gridSum.size(), 0.0);
    double openingTotal = 0.0, songTotal = 0.0;
    if (! frameTotals.empty())
    {
        std::vector<float> sorted (frameTotals);
        std::nth_element (sorted.begin(), sorted.begin() + (long) sorted.size() / 2, sorted.end());
        const double floor = settings.openingFloor * sorted[sorted.size() / 2];
        const auto wanted = (size_t) std::lround (settings.openingSeconds * sampleRate / hop);
        for (size_t f = 0, taken = 0; f < openingFrames.size() && taken < wanted; ++f)
            if (frameTotals[f] > 0.0f && frameTotals[f] >= floor)
            {
                ++taken;
                for (size_t b = 0; b < opening.size(); ++b)
                    opening[b] += openingFrames[f][b];
                openingTotal += frameTotals[f];
            }
        for (auto t : frameTotals)
            songTotal += t;
    }
    const double openingWeight = openingTotal > 0.0 ? settings.openingShare * songTotal / openingTotal : 0.0;

    std::array<float, 12> pcp {};
    for (int b = 0; b < numNoteBins; ++b)
    {
        const double semitone = settings.lowMidi + (double) b / per - offset;
        const double nearest = std::round (semitone);
        const double d = semitone - nearest;
        const double weight = std::cos (pi * d) * std::cos (pi * d);
        const int pc = (((int) nearest - 69) % 12 + 12) % 12;
        pcp[(size_t) pc] += (float) (weight * (gridSum[(size_t) b] + openingWeight * opening[(size_t) b]));
    }
    const float top = *std::max_element (pcp.begin(), pcp.end());
    if (top > 0.0f)
        for (auto& v : pcp)
            v /= top;

    if (tuningHz != nullptr)
        *tuningHz = (float) (reference * std::pow (2.0, offset / 12.0));
    if (profile != nullptr)
        std::copy (pcp.begin(), pcp.end(), profile);
    if (keyStrengths != nullptr)
        for (int k = 0; k < numKeys; ++k)
            keyStrengths[k] = (float) correlation (pcp.data(), k < 12 ? majorRatings : minorRatings, k % 12);
    return top > 0.0f ? 0 : -1;
}
