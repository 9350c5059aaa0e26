#include "library/analysis/SpectralBeatTracker.h"

#include "library/analysis/AnalysisFormat.h"
#include "library/analysis/RealFft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numeric>

namespace
{
constexpr double pi = 3.141592653589793;

struct TrackerSettings
{
    int fluxFftSize, fluxHop;            // onset features: 23 ms frames every 5.8 ms at 44.1 kHz
    int pitchFftSize, pitchHop;          // pitch-class features for bar lines
    float compression;                   // log(1 + c * magnitude), full-scale sine at magnitude 1
    std::array<float, SpectralBeatTracker::numBands + 1> bandEdgesHz;
    std::array<float, SpectralBeatTracker::numBands> tempoWeights;   // onset mix for periodicity
    std::array<float, SpectralBeatTracker::numBands> phaseWeights;   // onset mix for beat placement
    int detrendFrames;                   // half width of the moving mean taken off the onsets
    double minBpm, maxBpm, bpmStep;      // tempos a DJ counts
    double priorCentreBpm, priorOctaves; // log-normal preference among octave candidates
    double backbeatWeight, priorWeight, kickWeight, kickFloor, hatWeight;
    double hatBeatShare;                 // of the hats' pulse at the beat itself in the hat cue
    double offBeatMargin;                // kicks and snares this much stronger half a beat away move the beats there
    double latencyMs;                    // how late flux peaks come after the attack (negative: before it)
    float looseGroove, tightGroove;      // groove parameters from which the grid follows closely / stays constant
    int normalWindowBeats, looseWindowBeats; // beats either side that a followed beat is smoothed over
    double walkGain, walkTempoGain;      // how far a walked beat moves to its onset, and its tempo with it
    double walkFloorShare;               // onsets weaker than this share of the beats where the steady grid fits best do not move the walk
    double driftFrames;                  // a steady grid this far from the music's beats ...
    int driftBeats;                      // ... on this many beats is followed instead
    double leastCurveDriftFrames;        // unless one smooth curve through the beats strays less than this from it
    float pitchLowHz, pitchHighHz;
    float lowestGivenBpm, highestGivenBpm; // a given tempo outside these (a damaged record) is refused
    double leastRepetition;              // onsets repeating less than this at every tempo ...
    double leastPeriodicity;             // ... or no tempo standing out this far: the audio has no beat
};

constexpr TrackerSettings settings {
    1024, 256, 4096, 2048, 1000.0f,
    { { 30.0f, 130.0f, 1000.0f, 6000.0f, 16000.0f } },
    { { 1.0f, 1.0f, 1.0f, 0.6f } },
    { { 1.0f, 0.5f, 1.0f, 0.25f } },
    16,
    60.0, 180.0, 0.25,
    120.0, 3.0,
    2.0, 1.0, 2.0, 0.3, 1.0,
    0.2,
    1.2,
    -2.7,
    1.0f, 40.0f, 8, 4, 0.5, 0.1, 0.25, 2.0, 8, 8.0,
    100.0f, 2500.0f,
    1.0f, 1000.0f,
    0.05, 1.0,
};

constexpr int maxCombMultiple = 4;

// Onsets minus their moving mean, negative parts cut: what stands out locally.
std::vector<float> detrend (const std::vector<float>& x, int halfWidth)
{
    const auto n = x.size();
    std::vector<double> sum (n + 1, 0.0);
    for (size_t i = 0; i < n; ++i)
        sum[i + 1] = sum[i] + x[i];
    std::vector<float> out (n);
    for (size_t i = 0; i < n; ++i)
    {
        const auto lo = (size_t) std::max<long long> (0, (long long) i - halfWidth);
        const auto hi = std::min (n, i + (size_t) halfWidth + 1);
        const double mean = (sum[hi] - sum[lo]) / (double) (hi - lo);
        out[i] = (float) std::max (0.0, x[i] - mean);
    }
    return out;
}

// Autocorrelation per lag, divided by the number of products.
std::vector<double> autocorrelation (const std::vector<float>& x, int maxLag)
{
    std::vector<double> r ((size_t) maxLag + 1, 0.0);
    const int n = (int) x.size();
    for (int lag = 0; lag <= maxLag && lag < n; ++lag)
    {
        double s = 0.0;
        const float* a = x.data();
        const float* b = x.data() + lag;
        for (int i = 0; i < n - lag; ++i)
            s += (double) a[i] * b[i];
        r[(size_t) lag] = s / (double) (n - lag);
    }
    return r;
}

std::vector<double> smooth (const std::vector<double>& x)
{
    std::vector<double> y (x);
    for (size_t i = 1; i + 1 < x.size(); ++i)
        y[i] = 0.25 * x[i - 1] + 0.5 * x[i] + 0.25 * x[i + 1];
    return y;
}

// A series read between its points.
template <typename T>
double valueAt (const std::vector<T>& x, double pos)
{
    if (pos < 0.0)
        return 0.0;
    const auto i = (size_t) pos;
    if (i + 1 >= x.size())
        return i < x.size() ? (double) x[i] : 0.0;
    const double f = pos - (double) i;
    return x[i] + f * ((double) x[i + 1] - x[i]);
}

// The strongest onset within `reach` frames of `centre`, placed between frames by a parabola.
struct OnsetPeak
{
    double position = 0.0, strength = 0.0;
};

bool findOnsetPeak (const std::vector<float>& onsets, double centre, double reach, OnsetPeak& peak)
{
    const int n = (int) onsets.size();
    const int lo = std::max (1, (int) std::ceil (centre - reach)), hi = std::min (n - 2, (int) std::floor (centre + reach));
    int best = -1;
    for (int i = lo; i <= hi; ++i)
        if (best < 0 || onsets[(size_t) i] > onsets[(size_t) best])
            best = i;
    if (best < 0 || onsets[(size_t) best] <= 0.0f)
        return false;
    const double a = onsets[(size_t) best - 1], b = onsets[(size_t) best], c = onsets[(size_t) best + 1];
    const double denom = a - 2.0 * b + c;
    peak.position = best + (denom < 0.0 ? juce::jlimit (-0.5, 0.5, 0.5 * (a - c) / denom) : 0.0);
    peak.strength = b;
    return true;
}

// Half the median of the strengths: only onsets at least that clear take part.
double clearOnsetFloor (std::vector<float> strengths)
{
    std::nth_element (strengths.begin(), strengths.begin() + (long) strengths.size() / 2, strengths.end());
    return 0.5 * strengths[strengths.size() / 2];
}

// Natural log to about 2e-6, several times faster than the library's: the onset
// features are computed for every bin of every frame.
inline float fastLog (float x)
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    const float exponent = (float) ((int) ((bits >> 23) & 255) - 127);
    const uint32_t mantissaBits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float mantissa;
    std::memcpy (&mantissa, &mantissaBits, sizeof (mantissa));
    const float m = mantissa - 1.0f; // in [0, 1)
    // log2 (1 + m) by a minimax polynomial
    const float log2m = m * (1.4425449f + m * (-0.7181452f + m * (0.4575485f + m * (-0.2779042f + m * (0.1217970f - m * 0.0258411f)))));
    return (exponent + log2m) * 0.6931471805599453f;
}

// Strength of the periodicity at a beat period and its first harmonics, over the whole song.
double harmonicComb (const std::vector<float>& x, double period)
{
    double total = 0.0;
    for (int k = 1; k <= maxCombMultiple; ++k)
    {
        const double w = -2.0 * pi * k / period;
        const std::complex<double> step (std::cos (w), std::sin (w));
        std::complex<double> rot (1.0, 0.0), acc (0.0, 0.0);
        for (size_t i = 0; i < x.size(); ++i)
        {
            acc += (double) x[i] * rot;
            rot *= step;
            if ((i & 1023) == 1023)
                rot /= std::abs (rot);
        }
        total += std::abs (acc) / k;
    }
    return total;
}

// Maximises f over [lo, hi] by a coarse scan followed by golden-section refinement.
template <typename F>
double maximise (F&& f, double lo, double hi, int scanPoints, double tolerance)
{
    double best = lo, bestValue = -1.0e300;
    for (int i = 0; i <= scanPoints; ++i)
    {
        const double x = lo + (hi - lo) * i / scanPoints;
        const double v = f (x);
        if (v > bestValue)
        {
            bestValue = v;
            best = x;
        }
    }
    double a = std::max (lo, best - (hi - lo) / scanPoints), b = std::min (hi, best + (hi - lo) / scanPoints);
    const double g = 0.6180339887498949;
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = f (c), fd = f (d);
    while (b - a > tolerance)
    {
        if (fc > fd)
        {
            b = d;
            d = c;
            fd = fc;
            c = b - g * (b - a);
            fc = f (c);
        }
        else
        {
            a = c;
            c = d;
            fc = fd;
            d = a + g * (b - a);
            fd = f (d);
        }
    }
    return 0.5 * (a + b);
}

// Weighted line through the onsets found near each beat of a grid (phase + j * period, in frames):
// returns the phase and, when asked, the period of that line; outliers are dropped once.
std::pair<double, double> fitBeatLine (const std::vector<float>& onsets, double phase, double period, bool fitPeriod)
{
    struct Hit
    {
        double beat, frame, weight;
    };
    std::vector<Hit> hits;
    std::vector<float> peaks;
    for (int j = 0; phase + j * period < (double) onsets.size(); ++j)
    {
        OnsetPeak peak;
        if (! findOnsetPeak (onsets, phase + j * period, period / 6.0, peak))
            continue;
        hits.push_back ({ (double) j, peak.position, peak.strength });
        peaks.push_back ((float) peak.strength);
    }
    if (hits.size() < 8)
        return { phase, period };
    const double floor = clearOnsetFloor (peaks);

    double a = phase, b = period;
    for (int pass = 0; pass < 3; ++pass)
    {
        double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const auto& h : hits)
        {
            if (h.weight < floor || std::abs (h.frame - (a + b * h.beat)) > (pass == 0 ? period / 6.0 : 2.0))
                continue;
            sw += h.weight;
            sx += h.weight * h.beat;
            sy += h.weight * h.frame;
            sxx += h.weight * h.beat * h.beat;
            sxy += h.weight * h.beat * h.frame;
        }
        if (sw <= 0.0)
            break;
        const double det = sw * sxx - sx * sx;
        if (fitPeriod && det > 1.0e-9 * sw * sw)
        {
            b = (sw * sxy - sx * sy) / det;
            a = (sy - b * sx) / sw;
        }
        else
        {
            a = (sy - b * sx) / sw;
        }
    }
    if (! (b > period * 0.98 && b < period * 1.02))
        return { phase, period };
    return { a, b };
}
// A cubic through the supported beats (beat time against beat number), outliers left out
// once; true when it lies within `tolerance` frames of nine in ten of them.
bool fitBeatCurve (const std::vector<double>& beats, const std::vector<bool>& supported, double tolerance,
                   std::vector<double>& curve)
{
    constexpr int terms = 4;
    const int n = (int) beats.size();
    if (n < 32)
        return false;
    const double mid = 0.5 * (n - 1);
    auto powers = [&] (int j)
    {
        std::array<double, terms> p {};
        const double x = (j - mid) / mid;
        p[0] = 1.0;
        for (int k = 1; k < terms; ++k)
            p[(size_t) k] = p[(size_t) k - 1] * x;
        return p;
    };
    std::array<double, terms> c {};
    std::vector<bool> use (supported);
    for (int pass = 0; pass < 2; ++pass)
    {
        // Normal equations, solved by elimination with partial pivoting.
        std::array<std::array<double, terms + 1>, terms> m {};
        for (int j = 0; j < n; ++j)
        {
            if (! use[(size_t) j])
                continue;
            const auto p = powers (j);
            for (int r = 0; r < terms; ++r)
            {
                for (int k = 0; k < terms; ++k)
                    m[(size_t) r][(size_t) k] += p[(size_t) r] * p[(size_t) k];
                m[(size_t) r][terms] += p[(size_t) r] * beats[(size_t) j];
            }
        }
        for (int col = 0; col < terms; ++col)
        {
            int pivot = col;
            for (int r = col + 1; r < terms; ++r)
                if (std::abs (m[(size_t) r][(size_t) col]) > std::abs (m[(size_t) pivot][(size_t) col]))
                    pivot = r;
            std::swap (m[(size_t) col], m[(size_t) pivot]);
            if (std::abs (m[(size_t) col][(size_t) col]) < 1.0e-12)
                return false;
            for (int r = 0; r < terms; ++r)
                if (r != col)
                {
                    const double f = m[(size_t) r][(size_t) col] / m[(size_t) col][(size_t) col];
                    for (int k = col; k <= terms; ++k)
                        m[(size_t) r][(size_t) k] -= f * m[(size_t) col][(size_t) k];
                }
        }
        for (int k = 0; k < terms; ++k)
            c[(size_t) k] = m[(size_t) k][terms] / m[(size_t) k][(size_t) k];

        curve.assign ((size_t) n, 0.0);
        int count = 0, near = 0;
        for (int j = 0; j < n; ++j)
        {
            const auto p = powers (j);
            for (int k = 0; k < terms; ++k)
                curve[(size_t) j] += c[(size_t) k] * p[(size_t) k];
            if (! supported[(size_t) j])
                continue;
            const bool within = std::abs (curve[(size_t) j] - beats[(size_t) j]) <= tolerance;
            use[(size_t) j] = within;
            ++count;
            near += within;
        }
        if (pass == 1)
            return count > 0 && near >= 0.9 * count;
    }
    return false;
}
} // namespace

int createBeatTracker (std::unique_ptr<BeatTracker>& tracker, float sampleRate, int numChannels, int variant)
{
    tracker.reset();
    if (const int error = checkAnalysisFormat (sampleRate, numChannels))
        return error;
    juce::ignoreUnused (variant);
    tracker = std::make_unique<SpectralBeatTracker> (sampleRate, numChannels);
    return 0;
}

SpectralBeatTracker::SpectralBeatTracker (double rate, int channels)
    : sampleRate (rate), numChannels (channels)
{
    fluxFft = std::make_unique<RealFft> (settings.fluxFftSize);
    pitchFft = std::make_unique<RealFft> (settings.pitchFftSize);
    fluxWindow = hannWindow (settings.fluxFftSize);
    pitchWindow = hannWindow (settings.pitchFftSize);
    topFluxBin = std::min ((size_t) (settings.fluxFftSize / 2 - 2),
                           (size_t) (settings.bandEdgesHz[numBands] * settings.fluxFftSize / sampleRate));
    magnitudes.assign ((size_t) settings.fluxFftSize / 2 + 1, 0.0f);
    previousLogSpectrum.assign ((size_t) settings.fluxFftSize / 2 + 1, 0.0f);
    logSpectrum.assign ((size_t) settings.fluxFftSize / 2 + 1, 0.0f);

    pitchBinClass.assign ((size_t) settings.pitchFftSize / 2 + 1, -1);
    for (size_t k = 1; k < pitchBinClass.size(); ++k)
    {
        const double hz = (double) k * sampleRate / settings.pitchFftSize;
        if (hz < settings.pitchLowHz || hz > settings.pitchHighHz)
            continue;
        const auto semitone = (int) std::lround (12.0 * std::log2 (hz / 440.0));
        pitchBinClass[k] = ((semitone % 12) + 12) % 12;
    }

    // Frames are centred on multiples of their hop; the song is preceded by silence.
    monoStart = -settings.pitchFftSize / 2;
    mono.assign ((size_t) (settings.pitchFftSize / 2), 0.0f);
    paddedFrame.assign ((size_t) settings.pitchFftSize, 0.0f);
}

SpectralBeatTracker::~SpectralBeatTracker() = default;

int SpectralBeatTracker::process (const float* const* channels, int numFrames)
{
    if (finished || numFrames < 0 || channels == nullptr)
        return -1;
    const auto start = mono.size();
    mono.resize (start + (size_t) numFrames);
    const float scale = 1.0f / (float) numChannels;
    for (int c = 0; c < numChannels; ++c)
    {
        if (channels[c] == nullptr)
            return -1;
        for (int i = 0; i < numFrames; ++i)
            mono[start + (size_t) i] += channels[c][i] * scale;
    }
    samplesFed += numFrames;
    consumeFrames (false);
    return 0;
}

void SpectralBeatTracker::consumeFrames (bool flush)
{
    const long long end = monoStart + (long long) mono.size();
    auto& frame = paddedFrame;

    // The frame in place, or a copy padded with silence at the ends of the song.
    auto frameAt = [&] (long long first, int size) -> const float*
    {
        if (first >= monoStart && first + size <= end)
            return mono.data() + (first - monoStart);
        for (int i = 0; i < size; ++i)
        {
            const long long n = first + i;
            frame[(size_t) i] = (n >= monoStart && n < end) ? mono[(size_t) (n - monoStart)] : 0.0f;
        }
        return frame.data();
    };

    const int fluxHalf = settings.fluxFftSize / 2, pitchHalf = settings.pitchFftSize / 2;
    for (;;)
    {
        const long long centre = nextFluxFrame * settings.fluxHop;
        if (! (centre + fluxHalf <= end || (flush && centre < samplesFed)))
            break;
        analyseFluxFrame (frameAt (centre - fluxHalf, settings.fluxFftSize));
        ++nextFluxFrame;
    }
    for (;;)
    {
        const long long centre = nextPitchFrame * settings.pitchHop;
        if (! (centre + pitchHalf <= end || (flush && centre < samplesFed)))
            break;
        analysePitchFrame (frameAt (centre - pitchHalf, settings.pitchFftSize));
        ++nextPitchFrame;
    }

    const long long keepFrom = std::min (nextFluxFrame * settings.fluxHop - fluxHalf,
                                         nextPitchFrame * settings.pitchHop - pitchHalf);
    if (keepFrom - monoStart > 65536 || flush)
    {
        const auto drop = (size_t) std::clamp<long long> (keepFrom - monoStart, 0, (long long) mono.size());
        mono.erase (mono.begin(), mono.begin() + (long) drop);
        monoStart += (long long) drop;
    }
}

void SpectralBeatTracker::analyseFluxFrame (const float* frame)
{
    const int n = settings.fluxFftSize;
    float* in = fluxFft->input();
    for (int i = 0; i < n; ++i)
        in[i] = frame[i] * fluxWindow[(size_t) i];
    fluxFft->perform();

    // Only the bins the bands read (and one beyond, for the neighbour rule).
    const double norm = 4.0 / n;
    for (size_t k = 0; k <= topFluxBin + 1; ++k)
    {
        const double m = fluxFft->magnitude ((int) k) * norm;
        magnitudes[k] = (float) m;
        logSpectrum[k] = fastLog (1.0f + settings.compression * (float) m);
    }

    const double binHz = sampleRate / n;
    for (int b = 0; b < numBands; ++b)
    {
        const auto lo = (size_t) std::max (1.0, std::ceil (settings.bandEdgesHz[(size_t) b] / binHz));
        const auto hi = std::min (topFluxBin, (size_t) (settings.bandEdgesHz[(size_t) b + 1] / binHz));
        float flux = 0.0f;
        double energy = 0.0;
        for (size_t k = lo; k <= hi; ++k)
        {
            energy += (double) magnitudes[k] * magnitudes[k];
            // Against the louder neighbour of the previous frame, so a gliding partial is not an onset.
            const float before = std::max ({ previousLogSpectrum[k - 1], previousLogSpectrum[k], previousLogSpectrum[k + 1] });
            flux += std::max (0.0f, logSpectrum[k] - before);
        }
        bandFlux[(size_t) b].push_back (flux);
        bandLevel[(size_t) b].push_back ((float) std::log (energy + 1.0e-10));
    }
    std::swap (logSpectrum, previousLogSpectrum);
}

void SpectralBeatTracker::analysePitchFrame (const float* frame)
{
    const int n = settings.pitchFftSize;
    float* in = pitchFft->input();
    for (int i = 0; i < n; ++i)
        in[i] = frame[i] * pitchWindow[(size_t) i];
    pitchFft->perform();

    std::array<float, 12> pc {};
    const double norm = 4.0 / n;
    for (size_t k = 0; k < pitchBinClass.size(); ++k)
        if (pitchBinClass[k] >= 0)
        {
            const double m = pitchFft->magnitude ((int) k) * norm;
            pc[(size_t) pitchBinClass[k]] += fastLog (1.0f + 100.0f * (float) m);
        }
    pitchClasses.push_back (pc);
}

int SpectralBeatTracker::finish (int flags)
{
    juce::ignoreUnused (flags);
    if (finished)
        return 0;
    consumeFrames (true);
    finished = true;
    if (bandFlux[0].size() < 64)
        return -1;

    chooseTempo();
    placeBeats (tempo, true);
    estimate = (float) tempo;
    trackBeats (groove);
    // Silence, a held tone or noise: a grid would be made up.
    return findings.periodicity < settings.leastPeriodicity ? beatTrackerNoBeat : 0;
}

std::vector<float> SpectralBeatTracker::mixedOnsets (const std::array<float, numBands>& weights) const
{
    // Each band counts by its weight, relative to its own mean flux.
    const size_t n = bandFlux[0].size();
    std::vector<float> x (n, 0.0f);
    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        const double mean = std::accumulate (bandFlux[b].begin(), bandFlux[b].end(), 0.0) / (double) n + 1.0e-9;
        for (size_t i = 0; i < n; ++i)
            x[i] += (float) (weights[b] * bandFlux[b][i] / mean);
    }
    return detrend (x, settings.detrendFrames);
}

const std::vector<float>& SpectralBeatTracker::drumHits (int band)
{
    // Loud rises of a band's amplitude (so quiet hats count little) that die away
    // within a tenth of a second, unlike the onsets of bass notes, chords and pads.
    auto& hits = band == 0 ? kickHits : snareHits;
    const size_t n = bandLevel[(size_t) band].size();
    if (hits.size() == n)
        return hits;
    hits.assign (n, 0.0f);
    std::vector<float> amp (n);
    for (size_t i = 0; i < n; ++i)
        amp[i] = std::exp (0.5f * bandLevel[(size_t) band][i]);
    for (size_t i = 2; i + 14 < n; ++i)
    {
        const float rise = amp[i] - amp[i - 2];
        if (rise <= 0.0f)
            continue;
        float later = 0.0f;
        for (size_t j = i + 6; j <= i + 14; ++j)
            later += amp[j];
        later /= 9.0f;
        const float peak = std::max (amp[i], amp[i + 1]);
        const float decay = juce::jlimit (0.0f, 1.0f, (peak - later) / (peak + 1.0e-12f));
        hits[i] = rise * decay;
    }
    return hits;
}

void SpectralBeatTracker::chooseTempo()
{
    const double fps = sampleRate / settings.fluxHop;

    onset = mixedOnsets (settings.tempoWeights);
    // Snares and claps: loud rises of the mid band that die away within a tenth of a second.
    const auto& snare = drumHits (2);
    const int maxLag = (int) std::ceil (maxCombMultiple * 60.0 * fps / settings.minBpm) + 4;
    auto r = smooth (autocorrelation (onset, maxLag));
    const auto rs = smooth (autocorrelation (snare, maxLag));

    // A kick on every beat marks the beat: a tempo whose beats all have one, more than its
    // half beats do (a bass on the off-beats shares the band), is the one counted (four on
    // the floor at 90 is not 180, nor 62 at 124). Kicks that only often fall a beat apart
    // (hip-hop, breaks, half-time drum and bass) say nothing.
    const auto rk = smooth (autocorrelation (drumHits (0), (int) std::ceil (60.0 * fps / settings.minBpm) + 4));
    auto kickPulse = [&] (double lag)
    {
        double best = 0.0;
        for (double l = lag * 0.98; l <= lag * 1.02; l += 0.25)
            best = std::max (best, valueAt (rk, l));
        return best / (rk[0] + 1.0e-12);
    };

    // The hats' own pulse: a tempo whose eighths the hats play, but not its sixteenths, is
    // the one a drummer counts (hats on the sixteenths belong to twice that tempo), and a
    // steady stream of shakers or hats on its thirty-seconds says it is half the tempo
    // (half-time drum and bass is not 87). Swung eighths repeat only by the whole beat: the
    // hats' pulse at the beat itself speaks for the tempo whose beats they repeat on (swung
    // hip-hop at 74 is not 148).
    const auto hats = detrend (bandFlux[3], settings.detrendFrames);
    const auto rh = smooth (autocorrelation (hats, (int) std::ceil (60.0 * fps / settings.minBpm) + 4));
    auto hatPulse = [&] (double lag)
    {
        double best = 0.0;
        for (double l = lag * 0.98; l <= lag * 1.02; l += 0.25)
            best = std::max (best, valueAt (rh, l));
        return best / (rh[0] + 1.0e-12);
    };

    auto comb = [&] (double bpm)
    {
        const double lag = 60.0 * fps / bpm;
        double s = 0.0;
        for (int k = 1; k <= maxCombMultiple; ++k)
            s += valueAt (r, k * lag);
        return s / maxCombMultiple / (r[0] + 1.0e-12);
    };

    std::vector<double> bpms, combs;
    for (double bpm = settings.minBpm; bpm <= settings.maxBpm + 1.0e-9; bpm += settings.bpmStep)
    {
        bpms.push_back (bpm);
        combs.push_back (comb (bpm));
    }
    const double top = *std::max_element (combs.begin(), combs.end());
    findings.candidates.clear();
    // How far the strongest periodicity stands out of the tempo range: noise and held
    // tones correlate with themselves at every lag alike.
    {
        std::vector<double> sorted (combs);
        std::nth_element (sorted.begin(), sorted.begin() + (long) sorted.size() / 2, sorted.end());
        const double median = sorted[sorted.size() / 2];
        // A held tone has onsets only where it starts: nothing repeats at any tempo.
        findings.periodicity = top >= settings.leastRepetition ? top / std::max (median, 1.0e-12) - 1.0 : 0.0;
    }
    if (! (top > 1.0e-9))
    {
        tempo = settings.priorCentreBpm; // nothing periodic: silence or noise
        return;
    }

    // The strongest periodicities and the tempos an octave away from them: the octave is the hard part.
    std::vector<double> tempos;
    auto peakNearBpm = [&] (double bpm)
    {
        double best = bpm, bestValue = -1.0;
        for (size_t i = 0; i < bpms.size(); ++i)
            if (std::abs (bpms[i] - bpm) <= bpm * 0.01 && combs[i] > bestValue)
            {
                bestValue = combs[i];
                best = bpms[i];
            }
        return best;
    };
    for (size_t i = 0; i < combs.size(); ++i)
    {
        const bool peak = (i == 0 || combs[i] >= combs[i - 1]) && (i + 1 == combs.size() || combs[i] > combs[i + 1]);
        if (! peak || combs[i] < 0.9 * top)
            continue;
        for (double f : { 1.0, 0.5, 2.0, 0.25, 4.0 })
        {
            const double t = bpms[i] * f;
            if (t >= settings.minBpm - 1.0 && t <= settings.maxBpm + 1.0)
            {
                const double p = peakNearBpm (juce::jlimit (settings.minBpm, settings.maxBpm, t));
                if (std::none_of (tempos.begin(), tempos.end(), [p] (double q) { return std::abs (p - q) < 0.5; }))
                    tempos.push_back (p);
            }
        }
    }

    for (double t : tempos)
    {
        TempoCandidate c;
        c.bpm = t;
        c.comb = comb (t) / (top + 1.0e-12);
        const double lag = 60.0 * fps / c.bpm;
        c.backbeat = (valueAt (rs, 2.0 * lag) - valueAt (rs, lag)) / (rs[0] + 1.0e-12);
        c.kicks = std::max (0.0, kickPulse (lag) - std::max (kickPulse (lag / 2.0), settings.kickFloor));
        c.hats = hatPulse (lag / 2.0) - hatPulse (lag / 4.0) - hatPulse (lag / 8.0) + settings.hatBeatShare * hatPulse (lag);
        const double octaves = std::log2 (c.bpm / settings.priorCentreBpm) / settings.priorOctaves;
        c.prior = -0.5 * octaves * octaves;
        c.score = std::log (std::max (1.0e-3, c.comb)) + settings.priorWeight * c.prior + settings.backbeatWeight * c.backbeat
                + settings.kickWeight * c.kicks + settings.hatWeight * c.hats;
        findings.candidates.push_back (c);
    }

    if (findings.candidates.empty())
    {
        tempo = settings.priorCentreBpm;
        return;
    }
    const auto best = std::max_element (findings.candidates.begin(), findings.candidates.end(),
                                        [] (const TempoCandidate& a, const TempoCandidate& b) { return a.score < b.score; });

    // The whole song pins the tempo far more precisely than the lag grid.
    const double coarsePeriod = 60.0 * fps / best->bpm;
    const double period = maximise ([this] (double p) { return harmonicComb (onset, p); },
                                    coarsePeriod * 0.985, coarsePeriod * 1.015, 60, coarsePeriod * 1.0e-7);
    tempo = juce::jlimit (settings.minBpm, settings.maxBpm, 60.0 * fps / period);
}

void SpectralBeatTracker::placeBeats (double bpm, bool fitTempo)
{
    const double fps = sampleRate / settings.fluxHop;
    const size_t n = bandFlux[0].size();
    double period = 60.0 * fps / bpm;

    if (beatOnsets.size() != n)
        beatOnsets = mixedOnsets (settings.phaseWeights);

    auto alignment = [&] (double phase)
    {
        double s = 0.0;
        for (double t = phase; t < (double) n; t += period)
            s += valueAt (beatOnsets, t);
        return s;
    };
    double phase = maximise (alignment, 0.0, period, (int) std::ceil (period * 4.0), 0.01);

    // Off-beat hats, shakers and bass notes can outweigh the beat in the onsets; kicks
    // and snares decide which half of the beat is the beat.
    {
        const auto& kicks = drumHits (0);
        const auto& snares = drumHits (2);
        const double kickMean = std::accumulate (kicks.begin(), kicks.end(), 0.0) / (double) std::max<size_t> (1, kicks.size()) + 1.0e-12;
        const double snareMean = std::accumulate (snares.begin(), snares.end(), 0.0) / (double) std::max<size_t> (1, snares.size()) + 1.0e-12;
        auto drums = [&] (double p)
        {
            double sum = 0.0;
            for (double t = p; t < (double) n; t += period)
            {
                double k = 0.0, sn = 0.0;
                for (int i = (int) std::floor (t) - 2; i <= (int) std::ceil (t) + 2; ++i)
                    if (i >= 0 && i < (int) kicks.size())
                    {
                        k = std::max (k, (double) kicks[(size_t) i]);
                        sn = std::max (sn, (double) snares[(size_t) i]);
                    }
                sum += k / kickMean + sn / snareMean;
            }
            return sum;
        };
        const double other = phase + period / 2.0 < period ? phase + period / 2.0 : phase - period / 2.0;
        if (drums (other) > settings.offBeatMargin * drums (phase))
            phase = other;
    }

    // Each beat's own onset, found near the grid: a line through them is the most precise grid there is.
    const auto fit = fitBeatLine (beatOnsets, phase, period, fitTempo);
    phase = fit.first;
    if (fitTempo)
    {
        period = fit.second;
        tempo = juce::jlimit (settings.minBpm * 0.99, settings.maxBpm * 1.01, 60.0 * fps / period);
    }

    findings.beatPeriodFrames = period;
    findings.firstBeatFrame = phase - settings.latencyMs * 0.001 * fps;
    // The first beat may lie a little before the start: it is the start's beat then.
    const double earliest = -period / 8.0;
    while (findings.firstBeatFrame < earliest)
        findings.firstBeatFrame += period;
    while (findings.firstBeatFrame - period >= earliest)
        findings.firstBeatFrame -= period;
}

std::vector<double> SpectralBeatTracker::constantBeats() const
{
    // From the first beat to one past the end of the song.
    std::vector<double> beats;
    const double period = findings.beatPeriodFrames, end = (double) bandFlux[0].size();
    if (period > 0.0)
        for (double t = findings.firstBeatFrame; t < end + period; t += period)
            beats.push_back (t);
    return beats;
}

SpectralBeatTracker::FollowedBeats SpectralBeatTracker::followBeats (const std::vector<double>& grid, int halfWindow) const
{
    const double period = findings.beatPeriodFrames;
    const double latency = settings.latencyMs * 0.001 * sampleRate / settings.fluxHop; // onsets come this much after the beat
    const int numBeats = (int) grid.size();
    std::vector<double> offset ((size_t) numBeats, 0.0);
    FollowedBeats result { grid, std::vector<bool> ((size_t) numBeats, false) };

    for (int pass = 0; pass < 3; ++pass)
    {
        // Each beat's own onset near where the grid so far puts it.
        std::vector<double> hitOffset ((size_t) numBeats, 0.0), hitWeight ((size_t) numBeats, 0.0);
        std::vector<float> strengths;
        for (int j = 0; j < numBeats; ++j)
        {
            OnsetPeak peak;
            if (! findOnsetPeak (beatOnsets, grid[(size_t) j] + offset[(size_t) j] + latency, period / 6.0, peak))
                continue;
            hitOffset[(size_t) j] = peak.position - latency - grid[(size_t) j];
            hitWeight[(size_t) j] = peak.strength;
            strengths.push_back ((float) peak.strength);
        }
        if (strengths.size() < 8)
            return result;
        const double floor = clearOnsetFloor (strengths);

        // A local straight line through the hits around each beat (tricube weights), outliers left out.
        std::vector<double> smoothed ((size_t) numBeats, 0.0);
        std::vector<bool> supported ((size_t) numBeats, false);
        for (int j = 0; j < numBeats; ++j)
        {
            double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
            int count = 0;
            for (int k = std::max (0, j - halfWindow); k <= std::min (numBeats - 1, j + halfWindow); ++k)
            {
                if (hitWeight[(size_t) k] < floor || (pass > 0 && std::abs (hitOffset[(size_t) k] - offset[(size_t) k]) > 2.5))
                    continue;
                const double d = std::abs (k - j) / (halfWindow + 1.0);
                const double w = hitWeight[(size_t) k] * std::pow (1.0 - d * d * d, 3.0);
                const double x = k - j, y = hitOffset[(size_t) k];
                sw += w;
                sx += w * x;
                sy += w * y;
                sxx += w * x * x;
                sxy += w * x * y;
                ++count;
            }
            if (count < 3 || sw <= 0.0)
                continue;
            const double det = sw * sxx - sx * sx;
            smoothed[(size_t) j] = det > 1.0e-9 * sw * sw ? (sy * sxx - sx * sxy) / det : sy / sw;
            supported[(size_t) j] = true;
        }

        // Where nothing marks the beats (intros, breaks) the grid runs straight between its neighbours.
        int previous = -1;
        for (int j = 0; j <= numBeats; ++j)
        {
            if (j < numBeats && ! supported[(size_t) j])
                continue;
            const double left = previous >= 0 ? smoothed[(size_t) previous] : (j < numBeats ? smoothed[(size_t) j] : 0.0);
            const double right = j < numBeats ? smoothed[(size_t) j] : left;
            for (int k = previous + 1; k < j; ++k)
                smoothed[(size_t) k] = previous < 0 || j == numBeats ? (previous < 0 ? right : left)
                                                                      : left + (right - left) * (k - previous) / (double) (j - previous);
            previous = j;
        }
        offset = smoothed;
        result.supported = supported;
    }

    auto& beats = result.beats;
    for (size_t j = 0; j < beats.size(); ++j)
        beats[j] += offset[j];
    for (size_t j = 1; j < beats.size(); ++j)
        beats[j] = std::max (beats[j], beats[j - 1] + period * 0.5); // never backwards
    return result;
}

std::vector<double> SpectralBeatTracker::walkBeats (const std::vector<double>& grid) const
{
    const double period = findings.beatPeriodFrames;
    const double latency = settings.latencyMs * 0.001 * sampleRate / settings.fluxHop;
    const int numBeats = (int) grid.size();
    if (numBeats < 16 || ! (period > 0.0))
        return grid;

    // Where the steady grid meets the music best: the strongest run of onsets right on it.
    std::vector<double> onGrid ((size_t) numBeats, 0.0);
    std::vector<float> strengths;
    for (int j = 0; j < numBeats; ++j)
    {
        OnsetPeak peak;
        if (findOnsetPeak (beatOnsets, grid[(size_t) j] + latency, period / 12.0, peak))
        {
            onGrid[(size_t) j] = peak.strength;
            strengths.push_back ((float) peak.strength);
        }
    }
    if (strengths.size() < 8)
        return grid;
    double floor = clearOnsetFloor (strengths);
    int start = 0;
    double bestRun = -1.0;
    for (int j = 0; j + 8 <= numBeats; ++j)
    {
        const double run = std::accumulate (onGrid.begin() + j, onGrid.begin() + j + 8, 0.0);
        if (run > bestRun)
        {
            bestRun = run;
            start = j + 4;
        }
    }
    // The steady grid is off the beats over much of a ramp, so the onsets it meets are mostly
    // weak ones: the beats where it fits say how strong a beat is. Weaker onsets (a bass line
    // on the off-beats in a breakdown) would pull the walk off the beat.
    floor = std::max (floor, settings.walkFloorShare * bestRun / 8.0);

    // From there both ways, each beat predicted from the tempo of the beats just walked
    // and pulled towards the onset found near it.
    std::vector<double> beats (grid);
    for (int direction : { 1, -1 })
    {
        double local = period;
        for (int j = start + direction; j >= 0 && j < numBeats; j += direction)
        {
            const double previous = beats[(size_t) (j - direction)];
            const double predicted = previous + direction * local;
            double beat = predicted;
            OnsetPeak peak;
            if (findOnsetPeak (beatOnsets, predicted + latency, period / 8.0, peak) && peak.strength >= floor)
                beat = predicted + settings.walkGain * (peak.position - latency - predicted);
            beats[(size_t) j] = beat;
            local = juce::jlimit (period * 0.92, period * 1.08,
                                  local + settings.walkTempoGain * (direction * (beat - previous) - local));
        }
    }

    // The walk's own wobble smoothed away: only the slow departure from the steady grid is kept.
    const int half = settings.normalWindowBeats;
    std::vector<double> smoothed ((size_t) numBeats);
    for (int j = 0; j < numBeats; ++j)
    {
        double sum = 0.0, weights = 0.0;
        for (int k = std::max (0, j - half); k <= std::min (numBeats - 1, j + half); ++k)
        {
            const double w = half + 1.0 - std::abs (k - j);
            sum += w * (beats[(size_t) k] - grid[(size_t) k]);
            weights += w;
        }
        smoothed[(size_t) j] = grid[(size_t) j] + sum / weights;
    }
    return smoothed;
}

void SpectralBeatTracker::coverSong (std::vector<double>& beats) const
{
    // Followed beats are the steady grid's beats moved: where the steady tempo was off, they
    // stop short of the song's ends or run past them. They cover the song as the steady grid
    // does, from the start's beat to one past the end, whatever the steady grid was.
    const double earliest = -findings.beatPeriodFrames / 8.0, end = (double) bandFlux[0].size();
    if (beats.size() < 2)
        return;
    while (beats.size() > 2 && beats[1] < earliest)
        beats.erase (beats.begin());
    while (beats.front() - (beats[1] - beats[0]) >= earliest)
        beats.insert (beats.begin(), beats.front() - (beats[1] - beats[0]));
    while (beats.size() > 2 && beats[beats.size() - 2] >= end)
        beats.pop_back();
    while (beats.back() < end)
        beats.push_back (beats.back() + (beats.back() - beats[beats.size() - 2]));
}

void SpectralBeatTracker::trackBeats (float grooveParameter)
{
    groove = grooveParameter;
    const auto constant = constantBeats();
    beatFrames[1] = constant;
    findings.constantTempo = true;
    beatFrames[0] = constant;
    if (grooveParameter < settings.tightGroove && ! tempoGiven && ! constant.empty())
    {
        const bool loose = grooveParameter >= settings.looseGroove;
        // A slow ramp takes the steady grid a beat or more away from the music at the song's
        // ends, too far to find each beat near it: the beats are walked first, then smoothed.
        auto followed = followBeats (walkBeats (constant), loose ? settings.looseWindowBeats : settings.normalWindowBeats);
        // A steady song keeps its exact constant grid; one whose beats stray from it for
        // two bars or more is followed.
        int strayed = 0;
        for (size_t j = 0; j < constant.size(); ++j)
            if (followed.supported[j] && std::abs (followed.beats[j] - constant[j]) > settings.driftFrames)
                ++strayed;
        if (loose || strayed >= settings.driftBeats)
        {
            // A smooth drift (a ramp, a slow push) is one curve through all the beats: fitted
            // to every beat at once it hangs on no single onset, so a compressed copy of the
            // song gets the same grid. A drift the curve cannot follow is followed beat by beat.
            // A curve that keeps near the steady grid is a drummer's looseness around a steady
            // tempo, not a drift: the steady grid stays, and with it the same grid in every copy.
            std::vector<double> curve;
            const bool smooth = ! loose && fitBeatCurve (followed.beats, followed.supported, settings.driftFrames, curve);
            int drifted = 0;
            for (size_t j = 0; smooth && j < constant.size(); ++j)
                drifted += std::abs (curve[j] - constant[j]) > settings.leastCurveDriftFrames;
            if (! smooth || drifted >= settings.driftBeats)
            {
                beatFrames[0] = std::move (smooth ? curve : followed.beats);
                coverSong (beatFrames[0]);
                findings.constantTempo = false;
            }
        }
    }
    for (size_t list = 0; list < 2; ++list)
    {
        barPhases[list] = findBarPhase (beatFrames[list], list == 0);
        buildMarks ((int) list);
    }
    findings.barPhase = barPhases[0];
}

int SpectralBeatTracker::findBarPhase (const std::vector<double>& beats, bool keepScores)
{
    const int numBeats = (int) beats.size();
    if (numBeats < 8)
        return 0;

    auto strongestNear = [&] (const std::vector<float>& x, double centre)
    {
        float best = 0.0f;
        for (int i = (int) std::floor (centre) - 2; i <= (int) std::ceil (centre) + 2; ++i)
            if (i >= 0 && i < (int) x.size())
                best = std::max (best, x[(size_t) i]);
        return (double) best;
    };

    // Mean pitch-class vector of each beat.
    const double pitchPerFlux = (double) settings.fluxHop / settings.pitchHop;
    std::vector<std::array<double, 12>> beatChroma ((size_t) numBeats);
    std::vector<double> kick ((size_t) numBeats), snare ((size_t) numBeats), change ((size_t) numBeats, 0.0);
    for (int j = 0; j < numBeats; ++j)
    {
        const double t = beats[(size_t) j];
        const double next = j + 1 < numBeats ? beats[(size_t) j + 1] : t + findings.beatPeriodFrames;
        kick[(size_t) j] = strongestNear (bandFlux[0], t);
        snare[(size_t) j] = strongestNear (bandFlux[2], t);
        const int p0 = (int) std::ceil (t * pitchPerFlux), p1 = (int) std::ceil (next * pitchPerFlux);
        auto& c = beatChroma[(size_t) j];
        c.fill (0.0);
        for (int p = p0; p < p1; ++p)
            if (p >= 0 && p < (int) pitchClasses.size())
                for (size_t k = 0; k < 12; ++k)
                    c[k] += pitchClasses[(size_t) p][k];
    }
    auto cosine = [] (const std::array<double, 12>& a, const std::array<double, 12>& b)
    {
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (size_t k = 0; k < 12; ++k)
        {
            ab += a[k] * b[k];
            aa += a[k] * a[k];
            bb += b[k] * b[k];
        }
        return aa > 0.0 && bb > 0.0 ? ab / std::sqrt (aa * bb) : 1.0;
    };
    for (int j = 2; j + 1 < numBeats; ++j)
    {
        std::array<double, 12> before {}, after {};
        for (size_t k = 0; k < 12; ++k)
        {
            before[k] = beatChroma[(size_t) j - 2][k] + beatChroma[(size_t) j - 1][k];
            after[k] = beatChroma[(size_t) j][k] + beatChroma[(size_t) j + 1][k];
        }
        change[(size_t) j] = 1.0 - cosine (before, after);
    }

    auto standardise = [] (std::vector<double>& x)
    {
        const double m = std::accumulate (x.begin(), x.end(), 0.0) / (double) x.size();
        double v = 0.0;
        for (auto a : x)
            v += (a - m) * (a - m);
        const double sd = std::sqrt (v / (double) x.size()) + 1.0e-12;
        for (auto& a : x)
            a = (a - m) / sd;
    };
    standardise (kick);
    standardise (snare);
    standardise (change);

    // Bar lines fall where the harmonies change and the kick, not the snare, plays.
    std::array<double, 4> score {};
    std::array<int, 4> count {};
    for (int j = 0; j < numBeats; ++j)
    {
        score[(size_t) (j % 4)] += kick[(size_t) j] - snare[(size_t) j] + 2.0 * change[(size_t) j];
        ++count[(size_t) (j % 4)];
    }
    for (size_t b = 0; b < 4; ++b)
        score[b] /= std::max (1, count[b]);
    if (keepScores)
        findings.barPhaseScores = score;
    return (int) (std::max_element (score.begin(), score.end()) - score.begin());
}

void SpectralBeatTracker::buildMarks (int list)
{
    auto& m = marks[(size_t) list];
    const auto& beats = beatFrames[(size_t) list];
    m.clear();
    downbeatMark[(size_t) list] = 0;
    if (beats.size() < 2)
        return;

    const double hop = settings.fluxHop, end = (double) samplesFed, fps = sampleRate / settings.fluxHop;
    const bool constant = list == 1 || findings.constantTempo;
    auto localTempo = [&] (size_t j)
    {
        const size_t k = std::min (j, beats.size() - 2);
        return constant ? (float) tempo : (float) (60.0 * fps / (beats[k + 1] - beats[k]));
    };
    auto add = [&] (double frame, float bpm)
    {
        // A beat a little before the start of the song is its first frame.
        m.push_back ({ (int) std::lround (std::max (0.0, frame * hop)), bpm, 1.0f });
    };

    // The half beat before the first beat, when the song has room for it.
    if (beats[0] - 0.5 * (beats[1] - beats[0]) >= 0.0)
        add (beats[0] - 0.5 * (beats[1] - beats[0]), localTempo (0));
    bool downbeatFound = false;
    for (size_t j = 0; j < beats.size() && beats[j] * hop <= end; ++j)
    {
        if (! downbeatFound && (((int) j - barPhases[(size_t) list]) % 4 + 4) % 4 == 0)
        {
            downbeatMark[(size_t) list] = (int) m.size();
            downbeatFound = true;
        }
        add (beats[j], localTempo (j));
        if (j + 1 < beats.size() && 0.5 * (beats[j] + beats[j + 1]) * hop <= end)
            add (0.5 * (beats[j] + beats[j + 1]), localTempo (j));
    }
}

int SpectralBeatTracker::setTempo (float bpm)
{
    // Beyond these the beat period nears zero or the song's length, and the grid with it.
    if (! finished || ! (bpm >= settings.lowestGivenBpm && bpm <= settings.highestGivenBpm))
        return -1;
    tempo = bpm;
    // A tempo of its own (not the estimate given back) holds the grid to it.
    tempoGiven = std::abs (bpm - estimate) > 0.005f;
    placeBeats (tempo, false);
    trackBeats (groove);
    return 0;
}

int SpectralBeatTracker::retrack (float grooveParameter, int anchorFrame, int, int)
{
    juce::ignoreUnused (anchorFrame);
    if (! finished)
    {
        // A feed that did not finish: track what arrived so far.
        consumeFrames (false);
        if (bandFlux[0].size() < 64)
            return -1;
        if (! (tempo > 0.0))
        {
            chooseTempo();
            placeBeats (tempo, true);
        }
    }
    if (! (tempo > 0.0))
        return -1;
    placeBeats (tempo, false);
    trackBeats (grooveParameter);
    return 0;
}

int SpectralBeatTracker::getNumMarks (int list) const { return (int) marks[list == 1 ? 1 : 0].size(); }

float SpectralBeatTracker::getTempo (int list) const
{
    // A followed grid's tempo is its average over the song: beats counted between two fixed
    // times, so that a beat more or less at the song's ends changes nothing.
    const auto& beats = beatFrames[list == 1 ? 1 : 0];
    if (list == 1 || findings.constantTempo || beats.size() < 2)
        return (float) tempo;
    const double fps = sampleRate / settings.fluxHop;
    const double from = std::max (beats.front(), 0.05 * (double) samplesFed / settings.fluxHop);
    const double to = std::min (beats.back(), 0.95 * (double) samplesFed / settings.fluxHop);
    auto beatNumberAt = [&] (double t)
    {
        const auto k = (size_t) std::max<long> (0, (long) (std::upper_bound (beats.begin(), beats.end(), t) - beats.begin()) - 1);
        if (k + 1 >= beats.size())
            return (double) k;
        return (double) k + (t - beats[k]) / (beats[k + 1] - beats[k]);
    };
    if (! (to > from))
        return (float) (60.0 * fps * (double) (beats.size() - 1) / (beats.back() - beats.front()));
    return (float) (60.0 * fps * (beatNumberAt (to) - beatNumberAt (from)) / (to - from));
}

int SpectralBeatTracker::getDownbeatValue (int) const { return 4; }

int SpectralBeatTracker::getDownbeatMarkIndex (int beatsPerBar, int list) const
{
    juce::ignoreUnused (beatsPerBar);
    return downbeatMark[list == 1 ? 1 : 0];
}

BeatMark SpectralBeatTracker::getMark (int index, int list) const
{
    const auto& m = marks[list == 1 ? 1 : 0];
    if (index < 0 || index >= (int) m.size())
        return {};
    return m[(size_t) index];
}
