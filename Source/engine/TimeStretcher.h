#pragma once

#include "engine/StreamResampler.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>

namespace RubberBand
{
class RubberBandStretcher;
}

// The clip player's time stretcher: stretches a stream of file frames by a
// factor (output length / input length) and shifts its pitch, promising exactly
// the output frames asked for. Over Rubber Band's R2 engine in real-time mode,
// with its start pad and output delay compensated, so the output stays aligned
// with the input. While stretch and pitch are exactly 1 the stream is copied
// instead (most of a mix); switching between the two is cross-faded over one
// block and keeps the timing.
//
// The stretcher asks for a fixed read-ahead of input frames beyond its output,
// which it keeps, so that a switch can prime the engine from the frames around
// the output position.
//
// Input at another rate than the output (songs at 44.1 kHz on a 48 kHz device)
// is first converted to the output rate, so stretch and pitch stay the music's
// own and a song at the mix tempo is still only copied. Frame counts and the
// position are in input frames.
//
// Threads: one thread at a time (the audio or recording thread); after prepare
// nothing allocates, locks or waits.
class TimeStretcher
{
public:
    static constexpr int numChannels = 2;
    static constexpr float minimumFactor = 0.1f, maximumFactor = 10.0f;

    TimeStretcher();
    ~TimeStretcher();

    // Sizes every buffer for blocks of up to maxOutputFrames at that rate, for
    // input at inputRate (the output rate when 0). Not on the audio thread.
    void prepare (double sampleRate, int maxOutputFrames, double inputRate = 0.0);
    bool isPrepared() const { return engine != nullptr; }

    // Forgets all buffered audio; the next input starts a new stream.
    void reset();
    // For the following process call; the stretch is kept within 0.1 to 10.
    void setStretchAndPitch (float stretch, float pitch);
    // Input frames the next process call must be given to write outputFrames.
    int framesNeeded (int outputFrames);
    // Consumes numInputFrames (those asked for by framesNeeded) and writes the
    // promised output frames into both output channels.
    void process (const float* const* input, int numInputFrames, float* const* output);
    // Input frames since the last reset up to which the output so far reaches.
    int position() const;

    bool isBypassed() const { return bypassing; }
    // Input frames the stretcher may ask for at most in one call.
    int getMaxInputFrames() const { return maxFileInputFrames; }
    // Output frames the engine could not deliver in time since the last reset
    // (filled with silence); 0 in normal use.
    int64_t getShortfall() const { return shortfall; }

private:
    void warmUpEngine();
    bool wantsBypass() const { return stretch == 1.0f && pitch == 1.0f; }
    void appendInput (const float* const* input, int n);
    // Output-rate frames up to which the output reaches, since the reset.
    double internalPosition() const;
    void copyFromInput (int64_t from, float* const* dest, int destOffset, int n) const;
    void feedEngine (const float* const* input, int n);
    void feedEngineFromRing (int64_t from, int n);
    void primeEngineAt (int64_t inputFrame);
    void collectEngineOutput();
    void popOutput (float* const* dest, int n);
    double stretchedPosition() const;

    std::unique_ptr<RubberBand::RubberBandStretcher> engine;
    double sampleRate = 44100.0;
    int maxOutputFrames = 0, maxInputFrames = 0, maxFileInputFrames = 0, engineChunk = 0;
    bool resampling = false;
    StreamResampler resampler;
    juce::AudioBuffer<float> resampled;
    int64_t inputGiven = 0; // input frames since the reset
    int startPad = 0, startDelay = 0, readAhead = 0;

    float stretch = 1.0f, pitch = 1.0f;
    float engineStretch = 1.0f, enginePitch = 1.0f;
    bool bypassing = true;
    int promised = 0;

    // Every input frame since the reset, in a ring indexed by its frame number.
    juce::AudioBuffer<float> inputRing;
    int64_t inputMask = 0, inputEnd = 0;
    // Bypass: the next frame to copy.
    int64_t copyPosition = 0;
    // Stretching: the engine was primed at input frame base; the output handed
    // out so far reaches base + reach input frames.
    int64_t engineBase = 0;
    double engineReach = 0.0;
    int toDiscard = 0;
    // The frames in the output FIFO in runs of one ratio each: the engine applies
    // the ratio in force when it processes, which may differ from the one a
    // frame was given at, so each output frame stands for 1 / that ratio.
    struct Run
    {
        int frames = 0;
        float ratio = 1.0f;
    };
    static constexpr int maxRuns = 256;
    Run runs[maxRuns];
    int firstRun = 0, numRuns = 0;
    void addRun (int frames, float ratio);
    int64_t shortfall = 0;

    // The engine's output not yet handed out.
    juce::AudioBuffer<float> outputFifo;
    int outputRead = 0, outputCount = 0;
    // A block of the other path while switching, and the engine's retrieve scratch.
    juce::AudioBuffer<float> switchBlock, scratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeStretcher)
};
