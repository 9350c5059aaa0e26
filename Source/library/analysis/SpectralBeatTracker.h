#pragma once

#include "library/analysis/BeatTracker.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

class RealFft;

// Our beat tracker. While fed it keeps only compact features of the audio: a
// band-wise spectral flux and band level every 256 samples and a pitch-class
// vector every 2048, so a song can be re-tracked at any tempo without reading it
// again. Finishing finds the tempo a DJ counts (the snare's backbeat falls on 2
// and 4, whatever octave the periodicity alone suggests), pins it with a line
// through every beat's onset, and lays half-beat marks with the bar lines where
// the harmonies change and the kick, not the snare, plays. Mark list 0 follows a
// drifting tempo (unless the groove is tight); list 1 is always one tempo.
class SpectralBeatTracker : public BeatTracker
{
public:
    static constexpr int numBands = 4;   // kick and bass, low-mid, snare and claps, hats

    SpectralBeatTracker (double sampleRate, int numChannels);
    ~SpectralBeatTracker() override;

    int process (const float* const* channels, int numFrames) override;
    int finish (int flags) override;
    float getTempoEstimate() const override { return estimate; }
    int setTempo (float bpm) override;
    int retrack (float grooveParameter, int anchorFrame, int reserved1, int reserved2) override;

    int getNumMarks (int list) const override;
    float getTempo (int list) const override;
    int getDownbeatValue (int list) const override;
    int getDownbeatMarkIndex (int beatsPerBar, int list) const override;
    BeatMark getMark (int index, int list) const override;

    // What finish found, for tests and tuning.
    struct TempoCandidate
    {
        double bpm = 0.0, comb = 0.0, backbeat = 0.0, kicks = 0.0, hats = 0.0, prior = 0.0, score = 0.0;
    };
    struct Findings
    {
        std::vector<TempoCandidate> candidates;
        double beatPeriodFrames = 0.0;     // in flux frames
        double firstBeatFrame = 0.0;       // in flux frames, the earliest beat at or after 0
        int barPhase = 0;                  // beats from the first beat to the first bar line
        std::array<double, 4> barPhaseScores {};
        bool constantTempo = true;         // mark list 0 is the constant grid
        double periodicity = 0.0;          // how far the strongest beat periodicity stands out of the others (0: not at all)
    };
    const Findings& getFindings() const { return findings; }

private:
    void analyseFluxFrame (const float* frame);
    void analysePitchFrame (const float* frame);
    void consumeFrames (bool flush);
    std::vector<float> mixedOnsets (const std::array<float, numBands>& weights) const;
    const std::vector<float>& drumHits (int band);
    void chooseTempo();
    void placeBeats (double bpm, bool fitTempo);
    std::vector<double> constantBeats() const;
    struct FollowedBeats
    {
        std::vector<double> beats;
        std::vector<bool> supported;   // onsets near the beat placed it
    };
    FollowedBeats followBeats (const std::vector<double>& grid, int halfWindow) const;
    std::vector<double> walkBeats (const std::vector<double>& grid) const;
    void coverSong (std::vector<double>& beats) const;
    void trackBeats (float grooveParameter);
    int findBarPhase (const std::vector<double>& beats, bool keepScores);
    void buildMarks (int list);

    const double sampleRate;
    const int numChannels;

    // Feeding
    std::vector<float> mono;             // pending mono samples, the first at monoStart
    long long monoStart = 0;
    long long samplesFed = 0;
    long long nextFluxFrame = 0, nextPitchFrame = 0;
    std::vector<float> paddedFrame;      // a frame at the song's ends, silence around it
    std::unique_ptr<RealFft> fluxFft, pitchFft;
    std::vector<float> fluxWindow, pitchWindow;
    size_t topFluxBin = 0;               // highest bin the bands read
    std::vector<float> magnitudes, previousLogSpectrum, logSpectrum;
    std::array<std::vector<float>, numBands> bandFlux;     // spectral flux, log magnitudes
    std::array<std::vector<float>, numBands> bandLevel;    // log energy of the band
    std::vector<std::array<float, 12>> pitchClasses;
    std::vector<int> pitchBinClass;
    bool finished = false;

    // Tracking
    std::vector<float> onset;            // detrended onset strength per flux frame, for periodicity
    std::vector<float> beatOnsets;       // the same weighted towards kick and snare, for beat placement
    std::vector<float> kickHits, snareHits; // percussive rises of the kick and snare bands
    float estimate = 0.0f;
    double tempo = 0.0;
    bool tempoGiven = false;             // set by setTempo: the marks keep to it
    float groove = 0.0f;
    std::array<std::vector<double>, 2> beatFrames;   // per mark list, in flux frames
    std::array<int, 2> barPhases { { 0, 0 } };
    std::array<std::vector<BeatMark>, 2> marks;
    std::array<int, 2> downbeatMark { { 0, 0 } };
    Findings findings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectralBeatTracker)
};
