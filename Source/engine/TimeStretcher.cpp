/*
 * Turns a stream of input frames into blocks of the promised length, by copying them from a ring
 * or by running them through the Rubber Band engine. Each block takes two calls in order:
 * framesNeeded fixes the promised length and says how much input to bring, and process uses that
 * promise up. Input at another rate is converted, then kept in inputRing, read by absolute frame
 * number for copying and for priming the engine. Engine output waits in outputFifo, and the runs
 * beside it turn frames handed out back into input frames, which tells process where to switch
 * paths.
 */
#include "engine/TimeStretcher.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

namespace
{
using RubberBand::RubberBandStretcher;

// Real-time mode lets the ratio and pitch change between process calls, and without threads of its
// own the engine does all its work on the caller's thread.
constexpr int engineOptions = RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFaster
                              | RubberBandStretcher::OptionThreadingNever;

// The smallest power of two not below n: 5000 gives 8192, 4096 stays 4096, and 0 gives 1. The ring
// and the FIFO need such sizes because their indexes wrap by masking with size - 1.
int64_t nextPowerOfTwo (int64_t n)
{
    int64_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// Fades `from` out and `into` in over n frames, leaving the result in `into`.
void crossfade (const juce::AudioBuffer<float>& from, float* const* into, int n)
{
    for (int c = 0; c < TimeStretcher::numChannels; ++c)
    {
        const float* a = from.getReadPointer (c);
        float* b = into[c];
        for (int i = 0; i < n; ++i)
        {
            // The gain is taken at the middle of each frame, so 4 frames get 0.125, 0.375, 0.625
            // and 0.875: neither end repeats a pure frame of one side.
            const float g = ((float) i + 0.5f) / (float) n;
            b[i] = a[i] + g * (b[i] - a[i]);
        }
    }
}
} // namespace

TimeStretcher::TimeStretcher() = default;
TimeStretcher::~TimeStretcher() = default;

// The order matters: the engine must exist before its pad and delay can be read, those give the
// read-ahead, and the read-ahead sizes the ring.
void TimeStretcher::prepare (double rate, int maxOutput, double inputRate)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    maxOutputFrames = std::max (1, maxOutput);
    resampling = inputRate > 0.0 && inputRate != sampleRate;

    engine = std::make_unique<RubberBandStretcher> ((size_t) sampleRate, (size_t) numChannels, engineOptions, 1.0, 1.0);
    engineChunk = 2048;
    engine->setMaxProcessSize ((size_t) engineChunk);
    warmUpEngine();
    startPad = (int) engine->getPreferredStartPad();
    startDelay = (int) engine->getStartDelay();
    // The engine hands out the output of a frame about one window after it was
    // given; reading that far ahead keeps its output ahead of what is asked.
    readAhead = startPad + startDelay + 3072;

    // The largest demand comes at the smallest factor: 512 output frames at 0.1 use about 5120
    // input frames, on top of the read-ahead.
    maxInputFrames = (int) std::ceil (maxOutputFrames / minimumFactor) + readAhead + 16;
    maxFileInputFrames = maxInputFrames;
    if (resampling)
    {
        const double step = inputRate / sampleRate;
        maxFileInputFrames = (int) std::ceil (maxInputFrames * step) + 2 * StreamResampler::halfTaps + 16;
        resampler.prepare (inputRate, sampleRate, maxFileInputFrames);
        resampled.setSize (numChannels, resampler.maxOutputFor (maxFileInputFrames));
        maxInputFrames = resampled.getNumSamples();
    }

    // Room for the pad before the output position, the read-ahead after it and the blocks in
    // between, so primeEngineAt still finds the older frames it needs.
    const auto ringSize = nextPowerOfTwo (startPad + readAhead + 2 * (int64_t) maxInputFrames + 2 * maxOutputFrames);
    inputRing.setSize (numChannels, (int) ringSize);
    inputMask = ringSize - 1;

    outputFifo.setSize (numChannels, (int) nextPowerOfTwo (8 * (int64_t) maxOutputFrames + 16384));
    switchBlock.setSize (numChannels, maxOutputFrames);
    scratch.setSize (numChannels, std::max ({ engineChunk, startPad + readAhead, maxOutputFrames }));
    reset();
}

void TimeStretcher::warmUpEngine()
{
    // The engine grows its buffers for the ratios it meets, the first time it
    // meets them: meeting the range a mix uses here, off the audio thread,
    // leaves nothing to allocate while playing.
    juce::AudioBuffer<float> silence (numChannels, engineChunk);
    silence.clear();
    const float* in[numChannels] = { silence.getReadPointer (0), silence.getReadPointer (1) };
    juce::AudioBuffer<float> sink (numChannels, 8 * engineChunk);
    float* out[numChannels] = { sink.getWritePointer (0), sink.getWritePointer (1) };
    const double nominalPitch = 44100.0 / sampleRate;
    for (double ratio : { 0.5, 1.0, 2.0 })
        for (double shift : { 1.0, nominalPitch })
        {
            engine->setTimeRatio (ratio);
            engine->setPitchScale (shift);
            for (int k = 0; k < 2; ++k)
            {
                engine->process (in, (size_t) engineChunk, false);
                while (engine->available() > 0)
                    engine->retrieve (out, (size_t) std::min ((int) engine->available(), sink.getNumSamples()));
            }
        }
    engine->setTimeRatio (1.0);
    engine->setPitchScale (1.0);
    engine->process (in, (size_t) engineChunk, false);
    engine->reset();
}

void TimeStretcher::reset()
{
    if (resampling)
        resampler.reset();
    inputGiven = 0;
    inputEnd = 0;
    copyPosition = 0;
    // The engine itself is not reset here: starting in bypass means that stretching can only begin
    // through primeEngineAt, which does it. Stretch and pitch keep their values.
    bypassing = true;
    engineBase = 0;
    engineReach = 0.0;
    toDiscard = 0;
    outputRead = outputCount = 0;
    firstRun = numRuns = 0;
    shortfall = 0;
    promised = 0;
}

// Only stores the values, so call it before framesNeeded, which already counts with the new
// stretch; the engine gets them in process. A pitch of 0 or less becomes 1.
void TimeStretcher::setStretchAndPitch (float newStretch, float newPitch)
{
    stretch = juce::jlimit (minimumFactor, maximumFactor, newStretch);
    pitch = newPitch > 0.0f ? newPitch : 1.0f;
}

double TimeStretcher::stretchedPosition() const { return (double) engineBase + engineReach; }

void TimeStretcher::addRun (int frames, float ratio)
{
    if (numRuns > 0)
    {
        auto& last = runs[(firstRun + numRuns - 1) % maxRuns];
        // Frames at an unchanged ratio join the last run. When all 256 runs are in use they join
        // it as well, taking its ratio, so the runs still add up to outputCount.
        if (last.ratio == ratio || numRuns == maxRuns)
        {
            last.frames += frames;
            return;
        }
    }
    runs[(firstRun + numRuns) % maxRuns] = { frames, ratio };
    ++numRuns;
}

double TimeStretcher::internalPosition() const { return bypassing ? (double) copyPosition : stretchedPosition(); }

int TimeStretcher::position() const
{
    if (! isPrepared())
        return 0;
    return (int) std::llround (internalPosition() * (resampling ? resampler.getStep() : 1.0));
}

// The first call asks for the block plus the whole read-ahead, later ones for about what the block
// uses up: 512 output frames at stretch 2 need 256 more input frames. More than maxOutputFrames is
// cut to it, and the promise holds for one process call.
int TimeStretcher::framesNeeded (int outputFrames)
{
    promised = juce::jlimit (0, maxOutputFrames, outputFrames);
    const double reach = internalPosition() + promised / (double) stretch + readAhead;
    int need = (int) std::ceil (reach - (double) inputEnd);
    // Should the engine ever hold back more than the read-ahead covers, it
    // gets what it asks for rather than starving.
    if (! bypassing && outputCount < promised)
        need = std::max (need, (int) engine->getSamplesRequired());
    if (resampling)
    {
        // The input that converts to that reach, with the converter's look-ahead.
        const auto inputReach = (int64_t) std::ceil ((double) (inputEnd + need) * resampler.getStep())
                                + StreamResampler::halfTaps + 1;
        // Worked out from the start of the stream, not block by block, so roundings do not add up.
        need = (int) (inputReach - inputGiven);
    }
    return juce::jlimit (0, maxFileInputFrames, need);
}

void TimeStretcher::appendInput (const float* const* input, int n)
{
    const auto size = inputRing.getNumSamples();
    for (int done = 0; done < n;)
    {
        const int at = (int) ((inputEnd + done) & inputMask);
        const int run = std::min (n - done, size - at);
        for (int c = 0; c < numChannels; ++c)
            inputRing.copyFrom (c, at, input[c] + done, run);
        done += run;
    }
    inputEnd += n;
}

void TimeStretcher::copyFromInput (int64_t from, float* const* dest, int destOffset, int n) const
{
    // Frames the ring no longer holds, or never held, are silent.
    const auto oldest = std::max<int64_t> (0, inputEnd - inputRing.getNumSamples());
    for (int i = 0; i < n;)
    {
        const auto frame = from + i;
        if (frame < oldest || frame >= inputEnd)
        {
            for (int c = 0; c < numChannels; ++c)
                dest[c][destOffset + i] = 0.0f;
            ++i;
            continue;
        }
        const int at = (int) (frame & inputMask);
        const int run = (int) std::min<int64_t> ({ (int64_t) (n - i), inputRing.getNumSamples() - (int64_t) at, inputEnd - frame });
        for (int c = 0; c < numChannels; ++c)
            std::copy_n (inputRing.getReadPointer (c, at), run, dest[c] + destOffset + i);
        i += run;
    }
}

// Chunks stay within the size given to setMaxProcessSize, and collecting after each one keeps
// output from piling up in the engine.
void TimeStretcher::feedEngine (const float* const* input, int n)
{
    const float* chunk[numChannels];
    for (int done = 0; done < n;)
    {
        const int run = std::min (engineChunk, n - done);
        for (int c = 0; c < numChannels; ++c)
            chunk[c] = input[c] + done;
        engine->process (chunk, (size_t) run, false);
        collectEngineOutput();
        done += run;
    }
}

void TimeStretcher::feedEngineFromRing (int64_t from, int n)
{
    float* dest[numChannels] = { scratch.getWritePointer (0), scratch.getWritePointer (1) };
    for (int done = 0; done < n;)
    {
        const int run = std::min ({ engineChunk, n - done, scratch.getNumSamples() });
        copyFromInput (from + done, dest, 0, run);
        const float* chunk[numChannels] = { dest[0], dest[1] };
        engine->process (chunk, (size_t) run, false);
        collectEngineOutput();
        done += run;
    }
}

void TimeStretcher::primeEngineAt (int64_t frame)
{
    engine->reset();
    engine->setTimeRatio (stretch);
    engine->setPitchScale (pitch);
    // Set before any feeding, because collectEngineOutput labels its runs with engineStretch.
    engineStretch = stretch;
    enginePitch = pitch;
    // Asked for at the settings now in force and before the first chunk goes in, since
    // collectEngineOutput starts dropping at once.
    toDiscard = (int) engine->getStartDelay();
    outputRead = outputCount = 0;
    firstRun = numRuns = 0;

    // The pad is the music before the frame where there is some, so the output
    // starts exactly at the frame with its full sound.
    const int pad = (int) engine->getPreferredStartPad();
    // Near the start the pad reaches below frame 0: at frame 100 with a pad of 1024, frames -924
    // to -1 are fed as silence.
    feedEngineFromRing (frame - pad, pad);

    engineBase = frame;
    engineReach = 0.0;
    // Gives everything from the frame on that the ring holds, including the current block, so
    // process must not feed that block again.
    feedEngineFromRing (frame, (int) std::max<int64_t> (0, inputEnd - frame));
}

// Stops when the engine is empty or the FIFO is full; in the second case the rest stays in the
// engine until a later call.
void TimeStretcher::collectEngineOutput()
{
    const int size = outputFifo.getNumSamples();
    for (;;)
    {
        const int available = (int) engine->available();
        if (available <= 0)
            return;
        if (toDiscard > 0)
        {
            const int n = std::min ({ available, toDiscard, scratch.getNumSamples() });
            float* dest[numChannels] = { scratch.getWritePointer (0), scratch.getWritePointer (1) };
            engine->retrieve (dest, (size_t) n);
            toDiscard -= n;
            continue;
        }
        const int space = size - outputCount;
        if (space <= 0)
            return;
        const int at = (outputRead + outputCount) & (size - 1);
        const int n = std::min ({ available, space, size - at });
        float* dest[numChannels] = { outputFifo.getWritePointer (0, at), outputFifo.getWritePointer (1, at) };
        engine->retrieve (dest, (size_t) n);
        outputCount += n;
        addRun (n, engineStretch);
    }
}

void TimeStretcher::popOutput (float* const* dest, int n)
{
    const int size = outputFifo.getNumSamples();
    const int fromFifo = std::min (n, outputCount);
    for (int done = 0; done < fromFifo;)
    {
        const int run = std::min (fromFifo - done, size - outputRead);
        for (int c = 0; c < numChannels; ++c)
            std::copy_n (outputFifo.getReadPointer (c, outputRead), run, dest[c] + done);
        outputRead = (outputRead + run) & (size - 1);
        outputCount -= run;
        done += run;
    }
    // Frames the engine could not deliver carry no input: the position waits.
    for (int left = fromFifo; left > 0 && numRuns > 0;)
    {
        auto& r = runs[firstRun];
        const int take = std::min (left, r.frames);
        // 512 frames made at ratio 2 move the position by 256 input frames.
        engineReach += take / (double) r.ratio;
        r.frames -= take;
        left -= take;
        if (r.frames == 0)
        {
            firstRun = (firstRun + 1) % maxRuns;
            --numRuns;
        }
    }
    for (int c = 0; c < numChannels; ++c)
        std::fill (dest[c] + fromFifo, dest[c] + n, 0.0f);
    shortfall += n - fromFifo;
}

void TimeStretcher::process (const float* const* input, int numInputFrames, float* const* output)
{
    // Audio thread: nothing allocates.
    if (! isPrepared())
        return;
    // The promise is spent here: a second process call without framesNeeded would write no frames.
    const int n = promised;
    promised = 0;
    // Read before the input is appended. A new stream has no earlier sound to fade from.
    const bool freshStream = inputEnd == 0;
    numInputFrames = juce::jlimit (0, maxFileInputFrames, numInputFrames);
    inputGiven += numInputFrames;
    const float* convertedIn[numChannels] = {};
    if (resampling)
    {
        float* converted[numChannels] = { resampled.getWritePointer (0), resampled.getWritePointer (1) };
        numInputFrames = resampler.process (input, numInputFrames, converted);
        convertedIn[0] = converted[0];
        convertedIn[1] = converted[1];
        input = convertedIn;
    }
    appendInput (input, numInputFrames);

    const bool toBypass = wantsBypass();
    float* other[numChannels] = { switchBlock.getWritePointer (0), switchBlock.getWritePointer (1) };

    if (bypassing && toBypass)
    {
        copyFromInput (copyPosition, output, 0, n);
        copyPosition += n;
        return;
    }

    if (bypassing)
    {
        // Into stretching: the engine starts at the copy's position.
        copyFromInput (copyPosition, other, 0, n);
        primeEngineAt (copyPosition);
        bypassing = false;
        popOutput (output, n);
        if (! freshStream)
            crossfade (switchBlock, output, n);
        return;
    }

    // Frames already in the FIFO keep the ratio of their runs; only what the engine gives from
    // here on is counted at the new one.
    if (stretch != engineStretch || pitch != enginePitch)
    {
        engine->setTimeRatio (stretch);
        engine->setPitchScale (pitch);
        engineStretch = stretch;
        enginePitch = pitch;
    }
    feedEngine (input, numInputFrames);

    if (! toBypass)
    {
        popOutput (output, n);
        return;
    }

    // Out of stretching: the copy takes over where the engine's output reaches.
    const auto reach = (int64_t) std::llround (stretchedPosition());
    // reach had to be read first, since this call moves the position past the block. The engine's
    // frames are still needed for the fade.
    popOutput (output, n);
    copyFromInput (reach, other, 0, n);
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::copy (scratch.getWritePointer (c), output[c], n);
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::copy (output[c], other[c], n);
    crossfade (scratch, output, n);
    copyPosition = reach + n;
    bypassing = true;
}
