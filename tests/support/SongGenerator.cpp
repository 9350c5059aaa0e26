/*
 * Turns a recipe into audio, along with the timing facts that a test can compare its results with.
 * generateSong first lays out a table of sixteenth-note times, then walks the song bar by bar,
 * adding chords, bass, lead and drum hits to a Renderer's two buffers, and finally scales these
 * into the output channels. Tones come from wavetables and drums from short samples, both made
 * once per song. A single random generator serves the whole render, so the order of its draws is
 * part of the result: adding or moving one changes the songs of existing seeds.
 */
#include "support/SongGenerator.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cmath>
#include <vector>

namespace testing_support
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr int stepsPerBar = 16;

struct Hit
{
    int step;
    float velocity;
};

// Both values count sixteenths. In the patterns here no note runs past its bar; { 10, 6 } ends
// exactly on step 16.
struct Note
{
    int step, length;
};

struct DrumPattern
{
    std::vector<Hit> kick, snare, clap, closedHat, openHat;
    std::vector<Note> bass;
};

// The braced results fill DrumPattern by position, so their order must stay kick, snare, clap,
// closed hat, open hat, bass. The style without drums falls through to a single bass note held for
// the whole bar.
DrumPattern patternFor (DrumStyle style)
{
    std::vector<Hit> eighths, sixteenths;
    for (int s = 0; s < stepsPerBar; ++s)
    {
        sixteenths.push_back ({ s, s % 2 == 0 ? 0.8f : 0.45f });
        if (s % 2 == 0)
            eighths.push_back ({ s, s % 4 == 0 ? 0.9f : 0.7f });
    }

    switch (style)
    {
        case DrumStyle::fourOnTheFloor:
            return { { { 0, 1.0f }, { 4, 1.0f }, { 8, 1.0f }, { 12, 1.0f } },
                     {},
                     { { 4, 1.0f }, { 12, 1.0f } },
                     { { 1, 0.4f }, { 3, 0.4f }, { 5, 0.4f }, { 7, 0.4f }, { 9, 0.4f }, { 11, 0.4f }, { 13, 0.4f }, { 15, 0.4f } },
                     { { 2, 0.8f }, { 6, 0.8f }, { 10, 0.8f }, { 14, 0.8f } },
                     { { 2, 2 }, { 6, 2 }, { 10, 2 }, { 14, 2 } } };
        case DrumStyle::backbeat:
            return { { { 0, 1.0f }, { 10, 0.9f } }, { { 4, 1.0f }, { 12, 1.0f } }, {}, eighths, {},
                     { { 0, 6 }, { 10, 4 } } };
        case DrumStyle::twoStep:
            return { { { 0, 1.0f }, { 10, 0.95f } }, { { 4, 1.0f }, { 12, 1.0f }, { 15, 0.25f } }, {}, eighths, {},
                     { { 0, 8 }, { 10, 6 } } };
        case DrumStyle::breakbeat:
            return { { { 0, 1.0f }, { 6, 0.7f }, { 10, 0.9f } }, { { 4, 1.0f }, { 12, 1.0f }, { 14, 0.3f } }, {},
                     sixteenths, {}, { { 0, 3 }, { 6, 3 }, { 10, 4 } } };
        case DrumStyle::none:
            break;
    }
    return { {}, {}, {}, {}, {}, { { 0, 16 } } };
}

struct Chord
{
    int degree;  // semitones above the tonic
    bool minor;
};

// Progressions that establish their key: the tonic chord opens each four bars and comes twice.
const std::array<std::array<Chord, 4>, 4> majorProgressions { {
    { { { 0, false }, { 5, false }, { 7, false }, { 0, false } } },
    { { { 0, false }, { 9, true }, { 7, false }, { 0, false } } },
    { { { 0, false }, { 7, false }, { 5, false }, { 0, false } } },
    { { { 0, false }, { 5, false }, { 0, false }, { 7, false } } },
} };
// Degree 7 is a major chord here although the key is minor: in A minor it is E, G#, B. Its G# is
// outside the natural minor scale, so the lead line in generateSong makes an exception for this
// chord.
const std::array<std::array<Chord, 4>, 4> minorProgressions { {
    { { { 0, true }, { 5, true }, { 7, false }, { 0, true } } },
    { { { 0, true }, { 8, false }, { 10, false }, { 0, true } } },
    { { { 0, true }, { 5, true }, { 10, false }, { 0, true } } },
    { { { 0, true }, { 8, false }, { 7, false }, { 0, true } } },
} };

double midiToHz (double midi) { return 440.0 * std::pow (2.0, (midi - 69.0) / 12.0); }

// One cycle of a band-limited waveform with the given harmonic amplitudes.
std::vector<float> makeWavetable (const std::vector<float>& harmonics)
{
    std::vector<float> table (4096);
    for (size_t i = 0; i < table.size(); ++i)
    {
        double v = 0.0;
        for (size_t h = 0; h < harmonics.size(); ++h)
            v += harmonics[h] * std::sin (twoPi * (double) (h + 1) * (double) i / (double) table.size());
        table[i] = (float) v;
    }
    // Scaling to a peak of 1 keeps a tone's loudness governed by its level and not by how many
    // harmonics it has. The division needs at least one harmonic that isn't zero; the callers all
    // start with 1.
    float peak = 0.0f;
    for (auto v : table)
        peak = std::max (peak, std::abs (v));
    for (auto& v : table)
        v /= peak;
    return table;
}

// Sums everything into a mono mix plus a side signal, which generateSong adds to the first channel
// and subtracts from the others. Only addSample writes to side, so tones sit in the centre.
class Renderer
{
public:
    Renderer (int numFrames, double sr) : mix ((size_t) numFrames, 0.0f), side ((size_t) numFrames, 0.0f), rate (sr) {}

    // Adds a tone from a wavetable with an attack-decay-sustain-release envelope.
    void addTone (const std::vector<float>& table, double hz, double start, double length, float level, double detune = 0.0)
    {
        const auto first = (long long) std::llround (start * rate);
        const auto attack = 0.005 * rate, decay = 0.12 * rate, release = 0.04 * rate;
        const auto held = length * rate;
        const auto total = (long long) (held + release);
        // Table positions to advance per frame: 440 Hz at 44100 Hz with 4096 entries gives about
        // 40.87.
        const double inc = hz * (1.0 + detune) * (double) table.size() / rate;
        double phase = 0.0;
        for (long long i = 0; i < total; ++i)
        {
            const auto n = first + i;
            if (n < 0 || n >= (long long) mix.size())
                break;
            // Rises to 1 during the attack, falls in a straight line to 0.7 during the decay and
            // stays there. The release multiplies whatever level this gives, so it reaches zero at
            // the end of the tone even when the note was too short to finish its decay.
            double env = i < attack ? i / attack : (i < attack + decay ? 1.0 - 0.3 * (i - attack) / decay : 0.7);
            if (i > held)
                env *= 1.0 - (i - held) / release;
            const auto idx = (size_t) phase;
            const float frac = (float) (phase - (double) idx);
            // Interpolates between neighbouring entries. The modulo lets the last entry blend into
            // the first, so the cycle closes without a step.
            const float a = table[idx % table.size()], b = table[(idx + 1) % table.size()];
            mix[(size_t) n] += level * (float) env * (a + frac * (b - a));
            phase += inc;
            // One subtraction is enough as long as a frame advances by less than a whole table,
            // which means a frequency below the sample rate.
            if (phase >= (double) table.size())
                phase -= (double) table.size();
        }
    }

    void addSample (const std::vector<float>& sample, double start, float level, float sideLevel = 0.0f)
    {
        const auto first = (long long) std::llround (start * rate);
        for (size_t i = 0; i < sample.size(); ++i)
        {
            const auto n = first + (long long) i;
            // Early drum hits can start before frame 0 when there is no lead-in. Only the part
            // before the song is skipped, and the rest still sounds.
            if (n < 0)
                continue;
            if (n >= (long long) mix.size())
                break;
            mix[(size_t) n] += level * sample[i];
            side[(size_t) n] += sideLevel * sample[i];
        }
    }

    std::vector<float> mix, side;
    double rate;
};

std::vector<float> makeKick (double sr, juce::Random& rng)
{
    std::vector<float> s ((size_t) (0.35 * sr));
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = (double) i / sr;
        const double hz = 48.0 + 110.0 * std::exp (-t / 0.025);
        // The phase is accumulated because the pitch keeps changing, from 158 Hz at the start to
        // about 88 Hz after 25 ms and on towards 48 Hz. Computing sin (twoPi * hz * t) directly
        // would give a different sweep.
        phase += twoPi * hz / sr;
        const double body = std::sin (phase) * std::exp (-t / 0.14);
        const double click = t < 0.004 ? (rng.nextFloat() * 2.0f - 1.0f) * 0.3 * (1.0 - t / 0.004) : 0.0;
        s[i] = (float) (body + click);
    }
    return s;
}

// Filters noise with one band-pass or high-pass biquad (the usual cookbook forms).
std::vector<float> filteredNoise (size_t length, juce::Random& rng, double sr, double hz, double q, bool highPass)
{
    const double w = twoPi * hz / sr, alpha = std::sin (w) / (2.0 * q), cw = std::cos (w);
    double b0, b1, b2;
    if (highPass)
    {
        b0 = (1.0 + cw) / 2.0;
        b1 = -(1.0 + cw);
        b2 = b0;
    }
    else
    {
        // This band-pass form has a gain of 1 at its centre frequency, whatever q is.
        b0 = alpha;
        b1 = 0.0;
        b2 = -alpha;
    }
    const double a0 = 1.0 + alpha, a1 = -2.0 * cw, a2 = 1.0 - alpha;
    std::vector<float> out (length);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (auto& v : out)
    {
        const double x = rng.nextFloat() * 2.0 - 1.0;
        const double y = (b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0;
        // The older value must be moved before the newer one is overwritten, or both delays would
        // hold the same sample.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        v = (float) y;
    }
    return out;
}

// A noise hit with an exponential decay and an optional decaying body tone.
std::vector<float> makeNoiseHit (double sr, juce::Random& rng, double seconds, double decay, double noiseHz, double q,
                                 bool highPass, double toneHz, double toneLevel)
{
    auto s = filteredNoise ((size_t) (seconds * sr), rng, sr, noiseHz, q, highPass);
    // Filtering removes a share of the noise that depends on frequency and q, so the noise is
    // brought to a peak of 1 before its decay is applied. The tone is added after that, and the
    // sum can therefore exceed 1. A toneHz of 0 gives no tone at all.
    float peak = 0.0f;
    for (auto v : s)
        peak = std::max (peak, std::abs (v));
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = (double) i / sr;
        const double tone = toneLevel * std::sin (twoPi * toneHz * t) * std::exp (-t / 0.05);
        s[i] = (float) (s[i] / peak * std::exp (-t / decay) + tone);
    }
    return s;
}

std::vector<float> makeClap (double sr, juce::Random& rng)
{
    auto s = makeNoiseHit (sr, rng, 0.2, 0.06, 1500.0, 0.8, false, 0.0, 0.0);
    // Three quick bursts before the tail, as hand claps have.
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = (double) i / sr;
        // The cosine peaks at 0, 11 and 22 ms and dips to a factor of 0.2 halfway between. At 22
        // ms the factor is back at 1, so the unmodified tail joins without a jump.
        if (t < 0.022)
            s[i] *= (float) (0.6 + 0.4 * std::cos (twoPi * t / 0.011));
    }
    return s;
}
} // namespace

GeneratedSong generateSong (const SongRecipe& recipe)
{
    const double sr = recipe.sampleRate;
    const int numFrames = (int) (recipe.seconds * sr);
    juce::Random rng ((juce::int64) recipe.seed * 7919 + 17);
    Renderer r (numFrames, sr);

    const double spb = 60.0 / recipe.bpm;
    const auto pattern = patternFor (recipe.drums);

    // When each sixteenth falls, the tempo moving steadily by tempoDrift over the song.
    std::vector<double> stepTimes { recipe.leadInSeconds };
    // Sixteenths in the music at the starting tempo, used only to measure how far the drift has
    // come. With drift the real number differs a little, and the cap on progress below holds the
    // final tempo from then on.
    const double totalSteps = (recipe.seconds - recipe.leadInSeconds) / spb * 4.0;
    // The table runs 4 seconds past the end because the last bar starts before the end but its
    // notes need later step times. That is one full bar at 60 BPM.
    while (stepTimes.back() < recipe.seconds + 4.0)
    {
        const double progress = std::min (1.0, (double) stepTimes.size() / std::max (1.0, totalSteps));
        // A sixteenth lasts 60 / bpm / 4 seconds, so 15 / bpm: 0.125 s at 120 BPM.
        stepTimes.push_back (stepTimes.back() + 15.0 / (recipe.bpm + recipe.tempoDrift * progress));
    }
    // Gives the time of a fractional step by interpolating in the table. Steps past the table
    // continue at its last spacing. A step slightly below 0, from an early hit in the first bar,
    // truncates to index 0 and is extrapolated backwards from the first bar line.
    auto at = [&stepTimes] (int bar, double step)
    {
        const double s = bar * stepsPerBar + step;
        const auto i = std::min ((size_t) s, stepTimes.size() - 2);
        return stepTimes[i] + (s - (double) i) * (stepTimes[i + 1] - stepTimes[i]);
    };

    const int tonic = recipe.keyIndex % 12;  // 0 = A
    const bool minorKey = recipe.keyIndex >= 12;
    const auto& progression = (minorKey ? minorProgressions : majorProgressions)[(size_t) ((recipe.seed + (juce::uint32) recipe.keyIndex) % 4)];

    // Chord timbre from the seed: 4 to 12 harmonics rolling off at 1/h^0.7 .. 1/h^1.5.
    std::vector<float> chordHarmonics;
    // Seed 1, for example, gives 4 + 5 = 9 harmonics and an exponent of 0.7 + 0.3 = 1.0.
    const int numHarmonics = 4 + (int) (recipe.seed * 5 % 9);
    const float rolloff = 0.7f + 0.1f * (float) (recipe.seed * 3 % 9);
    for (int h = 1; h <= numHarmonics; ++h)
        chordHarmonics.push_back (std::pow ((float) h, -rolloff));
    const auto chordTable = makeWavetable (chordHarmonics);
    const auto leadTable = makeWavetable ({ 1.0f, 0.3f, 0.15f });
    // Scale degrees of the key (the leading tone raised over a major V in minor).
    const std::array<int, 7> majorScale { { 0, 2, 4, 5, 7, 9, 11 } }, minorScale { { 0, 2, 3, 5, 7, 8, 10 } };
    const auto bassTable = makeWavetable ({ 1.0f, 0.45f, 0.2f, 0.1f });
    const auto kick = makeKick (sr, rng);
    const auto snare = makeNoiseHit (sr, rng, 0.25, 0.08, 2500.0, 0.5, false, 190.0, 0.6);
    const auto clap = makeClap (sr, rng);
    const auto closedHat = makeNoiseHit (sr, rng, 0.06, 0.012, 7000.0, 0.7, true, 0.0, 0.0);
    const auto openHat = makeNoiseHit (sr, rng, 0.2, 0.05, 7000.0, 0.7, true, 0.0, 0.0);

    for (int b = 0; at (b, 0) < recipe.seconds; ++b)
    {
        const double barStart = at (b, 0), bar = at (b + 1, 0) - barStart;
        const auto chord = progression[(size_t) (b % 4)];
        const int rootPc = (tonic + chord.degree) % 12;
        // Chord tones around A3..G#4, inverted by the seed.
        std::array<int, 3> notes { 57 + rootPc, 57 + rootPc + (chord.minor ? 3 : 4), 57 + rootPc + 7 };
        // Raising the lowest one or two notes by an octave makes the inversion. If the root then
        // lies above 64, the whole chord drops an octave, which keeps the notes between 48 and 72.
        // An F major chord (65, 69, 72) in first inversion becomes 77, 69, 72 and then 65, 57, 60.
        const int inversion = rng.nextInt (3);
        for (int i = 0; i < inversion; ++i)
            notes[(size_t) i] += 12;
        if (notes[0] > 64)
            for (auto& n : notes)
                n -= 12;
        // Bars count from 0, so with 2 intro bars and 4 breakdown bars the drums play in bars 2 to
        // 9, rest in 10 to 13 and return in 14.
        const bool inBreakdown = b >= recipe.introBars + 8 && b < recipe.introBars + 8 + recipe.breakdownBars;
        const bool drumsPlay = b >= recipe.introBars && recipe.drums != DrumStyle::none && ! inBreakdown;
        const float chordLevel = recipe.chordLevel * (drumsPlay ? 0.09f : 0.11f) * (0.9f + 0.2f * rng.nextFloat());
        // The tone is held until 50 ms before the bar line and its release takes 40 ms, so a chord
        // is silent before the next one starts. Each note is detuned by at most 0.075 percent.
        for (int n : notes)
            r.addTone (chordTable, midiToHz (n), barStart, bar - 0.05, chordLevel, 0.0015 * (rng.nextFloat() - 0.5f));

        const int bassMidi = 33 + rootPc; // A1..G#2
        const auto bassNotes = drumsPlay ? pattern.bass : std::vector<Note> { { 0, 16 } };
        for (const auto& note : bassNotes)
            r.addTone (bassTable, midiToHz (bassMidi), at (b, note.step), at (b, note.step + note.length) - at (b, note.step) - 0.02,
                       recipe.bassLevel * (drumsPlay ? 0.28f : 0.18f));

        if (! drumsPlay)
            continue;

        // A lead line in eighths: mostly chord tones, sometimes other notes of the scale.
        for (int e = 0; e < 8; ++e)
        {
            if (rng.nextFloat() < 0.3f)
                continue;
            int pc;
            // Chord notes can lie below 57 after the octave drop, and adding 120 keeps the
            // remainder from going negative: 48 gives 111 % 12 = 3, a C counted from A.
            if (rng.nextFloat() < 0.65f)
                pc = (notes[(size_t) rng.nextInt (3)] - 57 + 120) % 12;
            else
            {
                int degree = (minorKey ? minorScale : majorScale)[(size_t) rng.nextInt (7)];
                // Over the major chord on degree 7, the scale's 10 would clash with the chord's
                // third, which is 11 semitones above the tonic.
                if (minorKey && degree == 10 && chord.degree == 7 && ! chord.minor)
                    degree = 11;
                pc = (tonic + degree) % 12;
            }
            r.addTone (leadTable, midiToHz (69 + pc), at (b, e * 2), at (b, e * 2 + 2) - at (b, e * 2) - 0.01, 0.06f);
        }
        // Swing is already a share of a sixteenth, while jitter is in milliseconds and is divided
        // by the length of the step: 5 ms at 120 BPM is 0.04 of a step.
        auto play = [&] (const std::vector<Hit>& hits, const std::vector<float>& sample, float level, float side)
        {
            for (const auto& h : hits)
            {
                // Swing delays the off sixteenths; jitter is a drummer's looseness.
                const double late = (h.step % 2 == 1 ? recipe.swing : 0.0) + recipe.jitterMs * 0.001 * (2.0 * rng.nextDouble() - 1.0) * (1.0 / (at (b, h.step + 1) - at (b, h.step)));
                r.addSample (sample, at (b, h.step + late), level * h.velocity * (0.92f + 0.08f * rng.nextFloat()), side);
            }
        };
        // A positive side level makes a sound louder in the left channel and a negative one in the
        // right, so the two hats lean apart while kick and snare stay central.
        play (pattern.kick, kick, 0.95f * recipe.drumLevel, 0.0f);
        play (pattern.snare, snare, 0.55f * recipe.drumLevel, 0.0f);
        play (pattern.clap, clap, 0.5f * recipe.drumLevel, 0.05f);
        play (pattern.closedHat, closedHat, 0.16f * recipe.hatLevel, 0.05f);
        play (pattern.openHat, openHat, 0.14f * recipe.hatLevel, -0.04f);
    }

    GeneratedSong song;
    song.sampleRate = sr;
    song.secondsPerBeat = spb;
    song.firstBarSeconds = recipe.leadInSeconds;
    song.firstDrumBarSeconds = at (recipe.drums == DrumStyle::none ? 0 : recipe.introBars, 0);
    // Every fourth sixteenth is a beat. Taking the times from the same table the notes used keeps
    // them right under tempo drift, where multiples of secondsPerBeat would wander off.
    for (size_t i = 0; i < stepTimes.size() && stepTimes[i] < recipe.seconds; i += 4)
        song.beatSeconds.push_back (stepTimes[i]);
    song.audio.setSize (recipe.numChannels, numFrames);
    float peak = 0.0f;
    for (auto v : r.mix)
        peak = std::max (peak, std::abs (v));
    // The peak is taken from the mix alone, so adding the side signal can go above 0.89, and the
    // limiter below catches what would pass full scale. A silent mix keeps a gain of 1 to avoid
    // dividing by zero.
    const float gain = peak > 0.0f ? 0.89f / peak : 1.0f;
    for (int c = 0; c < recipe.numChannels; ++c)
    {
        auto* out = song.audio.getWritePointer (c);
        // With one channel the side signal is dropped, leaving the plain mix.
        const float sideSign = recipe.numChannels > 1 ? (c == 0 ? 1.0f : -1.0f) : 0.0f;
        for (int i = 0; i < numFrames; ++i)
            out[i] = juce::jlimit (-1.0f, 1.0f, gain * (r.mix[(size_t) i] + sideSign * r.side[(size_t) i]));
    }
    return song;
}

SongRecipe makeRecipe (double bpm, DrumStyle drums, int keyIndex, juce::uint32 seed, double seconds)
{
    SongRecipe r;
    r.bpm = bpm;
    r.drums = drums;
    r.keyIndex = keyIndex;
    r.seed = seed;
    r.seconds = seconds;
    return r;
}

SongRecipe randomRecipe (juce::uint32 seed, double seconds)
{
    juce::Random rng ((juce::int64) seed);
    SongRecipe r;
    r.seed = seed;
    r.seconds = seconds;
    // Relies on the order of DrumStyle: values 1 to 4 are the styles with drums, and 0, none, is
    // never drawn.
    r.drums = (DrumStyle) (1 + rng.nextInt (4));
    switch (r.drums)
    {
        case DrumStyle::fourOnTheFloor: r.bpm = 110.0 + rng.nextInt (40); break;
        case DrumStyle::backbeat: r.bpm = 70.0 + rng.nextInt (35); break;
        case DrumStyle::breakbeat: r.bpm = 80.0 + rng.nextInt (60); break;
        case DrumStyle::twoStep:
        case DrumStyle::none: r.bpm = 160.0 + rng.nextInt (21); break;
    }
    // The fastest four on the floor is therefore 110 + 39 + 0.5 = 149.5 BPM.
    if (rng.nextBool())
        r.bpm += 0.5;
    r.keyIndex = rng.nextInt (24);
    // An intro appears in one song out of four, with 1 to 4 bars. The length is drawn only when
    // there is one, so the number of draws, and with it every later value, depends on the outcome.
    r.introBars = rng.nextInt (4) == 0 ? 1 + rng.nextInt (4) : 0;
    r.leadInSeconds = rng.nextBool() ? rng.nextDouble() : 0.0;
    r.swing = rng.nextInt (3) == 0 ? 0.3 * rng.nextDouble() : 0.0;
    r.jitterMs = rng.nextInt (3) == 0 ? 6.0 * rng.nextDouble() : 0.0;
    r.breakdownBars = rng.nextInt (3) == 0 ? 2 + rng.nextInt (4) : 0;
    r.drumLevel = 0.5f + 0.7f * rng.nextFloat();
    r.hatLevel = 0.5f + 1.5f * rng.nextFloat();
    r.chordLevel = 0.5f + 1.5f * rng.nextFloat();
    r.bassLevel = 0.5f + rng.nextFloat();
    return r;
}

bool writeWavFile (const GeneratedSong& song, const juce::File& file, int bitsPerSample)
{
    // JUCE's file output stream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        stream.get(), song.sampleRate, (unsigned int) song.audio.getNumChannels(), bitsPerSample, {}, 0));
    if (writer == nullptr)
        return false;
    // Once created, the writer owns the stream, so the unique_ptr must give it up or it would be
    // deleted twice. When no writer is created, the unique_ptr still frees it.
    stream.release();
    return writer->writeFromAudioSampleBuffer (song.audio, 0, song.audio.getNumSamples());
}

juce::String describeRecipe (const SongRecipe& r)
{
    static const char* roots[] = { "A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#" };
    // Indexed by the numeric value of DrumStyle, so the order must match the enum.
    static const char* styles[] = { "no drums", "four on the floor", "backbeat", "two-step", "breakbeat" };
    return juce::String (r.bpm, 2) + " BPM " + styles[(int) r.drums] + ", " + roots[r.keyIndex % 12]
         + (r.keyIndex < 12 ? " Maj" : " Min") + ", intro " + juce::String (r.introBars) + " bars, lead-in "
         + juce::String (r.leadInSeconds, 3) + " s, seed " + juce::String (r.seed);
}
} // namespace testing_support
