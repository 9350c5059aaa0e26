/*
 * Plays one song's file in step with the play head. A block covers the beats between the previous
 * and the present play-head position; render turns them into file frames through the song's beat
 * grid and sends those through the stretcher, the equaliser and the gain and fade stage. Clip
 * data, source, curves and buffers are swapped in under processorLock, which the audio thread
 * merely tries. Sound needs an open source, both fade curves, a prepared stretcher and a
 * syncToPlayHead after the file was opened. Where playback breaks off or jumps, the last sample
 * played is faded out.
 */
#include "engine/AudioFilePlaybackProcessor.h"

#include "engine/FieldParameter.h"
#include "library/SongItem.h"
#include "library/audio/AudioFormatRegistry.h"
#include "timebase/Timebase.h"

#include <algorithm>
#include <cmath>

namespace
{
// How long a re-synchronisation waits for the first frames of its new place.
constexpr int seekWaitMs = 200;
constexpr double waitAheadBeats = 4.0;
// A derived stretch closer than this many file frames per block to the tempo
// ratio is drift noise of the grid's whole-sample positions, not drift.
constexpr double driftTolerance = 1.0;
constexpr double maxCorrection = 0.1;

bool isUsableRate (double rate) { return rate > 0.0 && std::isfinite (rate); }
} // namespace

AudioFilePlaybackProcessor::AudioFilePlaybackProcessor()
    : EngineProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo())),
      stretcher (std::make_unique<TimeStretcher>())
{
    // Gives the base class a usable rate and block size before the first prepareToPlay.
    setRateAndBufferSizeDetails (defaultSampleRate, defaultBlockSize);
    // Each name carries its own value; the frequencies and Q are fixed.
    addParameter (new FieldParameter<float> ("Volume", &volume));
    // Parameters are indexed in the order they are added, so one inserted in the middle shifts the
    // index of those after it.
    addParameter (new FieldParameter<float> ("Pitch", &pitch));
    addParameter (new FieldParameter<float> ("Low EQ Gain", &lowValue));
    addParameter (new FieldParameter<float> ("Low EQ Frequency", nullptr));
    addParameter (new FieldParameter<float> ("Mid EQ Gain", &midValue));
    addParameter (new FieldParameter<float> ("Mid EQ Frequency", nullptr));
    addParameter (new FieldParameter<float> ("Mid EQ Q", nullptr));
    addParameter (new FieldParameter<float> ("High EQ Gain", &highValue));
    addParameter (new FieldParameter<float> ("High EQ Frequency", nullptr));
}

AudioFilePlaybackProcessor::~AudioFilePlaybackProcessor() = default;

//==============================================================================
void AudioFilePlaybackProcessor::setSongItem (SongItem& clip, bool open)
{
    // Fetched before the lock and swapped in under it; the old vectors are freed when the function
    // returns, so the audio thread is locked out only for the swaps.
    auto positions = clip.getBeatVector();
    auto tempos = clip.getBpmVector();
    {
        const juce::ScopedLock sl (processorLock);
        clipStart = clip.getArrangementStart();
        // The index of the last grid beat: 4 for five positions, -1 for an empty grid.
        lastBeat = (double) positions.size() - 1.0;
        length = clip.getLengthSamples();
        beatOffset = clip.getOneBeatIndex();
        volume = clip.getGain();
        pitch = clip.getPitch();
        peakFactor = peakHeadroom * clip.getPeakGain();
        std::swap (beatPositions, positions);
        std::swap (beatTempos, tempos);
    }
    // With open false the present source stays, and only the clip's values and automation are
    // renewed.
    if (open)
        clip.setFileLoaded (openFile (clip.getFullPath()));

    AutomationPath::Ptr paths[4] = { clip.getAutomationPath (AutomationType::volume),
                                     clip.getAutomationPath (AutomationType::lowGain),
                                     clip.getAutomationPath (AutomationType::midGain),
                                     clip.getAutomationPath (AutomationType::highGain) };
    {
        const juce::ScopedLock sl (processorLock);
        std::swap (volumePath, paths[0]);
        std::swap (lowPath, paths[1]);
        std::swap (midPath, paths[2]);
        std::swap (highPath, paths[3]);
    }
    // The replaced paths are released here, on this thread.
}

bool AudioFilePlaybackProcessor::openFile (const juce::String& path)
{
    const juce::File file (path);
    std::unique_ptr<ClipReadAhead> opened;
    // The format is chosen by the file's extension alone. createReaderFor takes over the stream
    // and, because of the true, deletes it when it can make no reader.
    if (auto* format = getAudioFormatManager().findFormatForFileExtension (file.getFileExtension()))
        if (auto stream = file.createInputStream())
            if (auto* reader = format->createReaderFor (stream.release(), true))
                opened = std::make_unique<ClipReadAhead> (std::unique_ptr<juce::AudioFormatReader> (reader));

    const bool ok = opened != nullptr;
    if (opened != nullptr)
        opened->setCapacity (2 * maxInputFramesFor (blockSize));
    {
        const juce::ScopedLock sl (processorLock);
        if (opened != nullptr)
            opened->setDirect (readDirectly);
    }
    {
        const juce::ScopedLock sl (processorLock);
        songFile = file;
        std::swap (source, opened);
        // The positions still belong to the previous file, so render stays silent until
        // syncToPlayHead has placed the new one. After a failed open the source is null: the old
        // file does not go on playing. The replaced read-ahead is destroyed after the lock is
        // released.
        ready = false;
    }
    return ok;
}

bool AudioFilePlaybackProcessor::hasSource() const
{
    const juce::ScopedLock sl (processorLock);
    return source != nullptr;
}

void AudioFilePlaybackProcessor::setStartBeat (double beat)
{
    const juce::ScopedLock sl (processorLock);
    clipStart = beat;
}

double AudioFilePlaybackProcessor::getStartBeat() const
{
    const juce::ScopedLock sl (processorLock);
    return clipStart;
}

void AudioFilePlaybackProcessor::setBeatOffset (int offset)
{
    const juce::ScopedLock sl (processorLock);
    beatOffset = offset;
}

// Takes no lock: applyGains loads the value once per block and, outside a fade, ramps to it over
// that block.
void AudioFilePlaybackProcessor::setVolume (float gain) { volume = gain; }
void AudioFilePlaybackProcessor::setPitch (float p) { pitch = p; }

//==============================================================================
void AudioFilePlaybackProcessor::setFadeInCurve (double start, double end, int code)
{
    auto curve = createClipFadeCurve (start, end, code, false);
    {
        const juce::ScopedLock sl (processorLock);
        curve = fades.swapFadeIn (std::move (curve));
    }
    // The replaced curve is deleted here, outside the lock.
}

// Both curves have to be set before anything sounds: render gives silence while either is null.
void AudioFilePlaybackProcessor::setFadeOutCurve (double start, double end, int code)
{
    auto curve = createClipFadeCurve (start, end, code, true);
    {
        const juce::ScopedLock sl (processorLock);
        curve = fades.swapFadeOut (std::move (curve));
    }
}

float AudioFilePlaybackProcessor::crossfadeGainAt (double clipBeat) const
{
    const juce::ScopedLock sl (processorLock);
    return fades.crossfadeGainAt (clipBeat);
}

bool AudioFilePlaybackProcessor::isInFadeIn (double clipBeat) const
{
    const juce::ScopedLock sl (processorLock);
    return fades.isInFadeIn (clipBeat);
}

bool AudioFilePlaybackProcessor::isInFadeOut (double clipBeat) const
{
    const juce::ScopedLock sl (processorLock);
    return fades.isInFadeOut (clipBeat);
}

//==============================================================================
double AudioFilePlaybackProcessor::tempoAtBeat (double b) const
{
    // The tempo is constant within a beat, not interpolated: beat 2.7 reads entry 2. Beats outside
    // the grid take the first or last entry.
    if (beatTempos.empty())
        return tempo::defaultBpm;
    if (b < 0.0)
        return beatTempos.front();
    if (b >= (double) beatTempos.size())
        return beatTempos.back();
    return beatTempos[(size_t) b];
}

int AudioFilePlaybackProcessor::beatToSample (double b) const
{
    // Linear between two grid positions: with 0, 22050 and 44100, beat 1.5 gives 22050 + 22050 *
    // 0.5 = 33075. Beats past the end stay at the last position, and negative ones give frame 0.
    // The grid is read without locking here, so callers need to hold processorLock.
    if (b < 0.0 || beatPositions.empty())
        return 0;
    const auto last = (int64_t) beatPositions.size() - 1;
    const auto i = b > (double) last ? last : (int64_t) std::floor (b);
    const int s = beatPositions[(size_t) i];
    if (i < last)
        return s + (int) ((beatPositions[(size_t) i + 1] - s) * (b - (double) i));
    return s;
}

int AudioFilePlaybackProcessor::maxInputFramesFor (int frames) const
{
    // A stretch factor is output frames per file frame, so the smallest factor needs the most
    // input.
    return (int) std::ceil (frames / TimeStretcher::minimumFactor) + 8192;
}

//==============================================================================
void AudioFilePlaybackProcessor::prepareToPlay (double rate, int maximumBlockSize)
{
    // Without a device the set-up can read 0: keep the last usable one.
    if (! isUsableRate (rate) || maximumBlockSize <= 0)
    {
        rate = sampleRate;
        maximumBlockSize = blockSize;
    }

    // A recording play head switches the source to direct reading whatever readDirectly says; a
    // later setReadDirectly replaces that choice.
    bool recording = false;
    if (auto* head = getPlayHead())
        if (auto position = head->getPosition())
            recording = position->getIsRecording();

    // Prepared already for this set-up (the graph prepares a clip the mix graph
    // prepared when adding it): the buffers stay, only the state starts again.
    bool sameSetUp = false;
    {
        const juce::ScopedLock sl (processorLock);
        sameSetUp = stretcher->isPrepared() && rate == sampleRate && maximumBlockSize == blockSize;
        if (sameSetUp)
        {
            if (source != nullptr)
                source->setDirect (recording || readDirectly);
            equaliser.prepareToPlay (rate, maximumBlockSize);
            running = false;
        }
    }
    if (sameSetUp)
    {
        syncToPlayHead();
        return;
    }

    // Everything is made before the lock: the node may already render.
    auto newStretcher = std::make_unique<TimeStretcher>();
    newStretcher->prepare (rate, maximumBlockSize, SongItem::gridSampleRate);
    // Scrubbing bypasses the stretcher and may take up to ten file frames per output frame, 5120
    // for a block of 512, so the buffer must hold that as well.
    const int maxInput = std::max (newStretcher->getMaxInputFrames(), 10 * maximumBlockSize);
    juce::AudioBuffer<float> newInput (2, maxInput), newOffset (2, maximumBlockSize);
    {
        const juce::ScopedLock sl (processorLock);
        if (source != nullptr)
        {
            source->setCapacity (2 * maxInput);
            source->setDirect (recording || readDirectly);
        }
        setRateAndBufferSizeDetails (rate, maximumBlockSize);
        sampleRate = rate;
        blockSize = maximumBlockSize;
        // Swapped rather than assigned, so the old stretcher and buffers are freed after the lock
        // is released.
        std::swap (stretcher, newStretcher);
        std::swap (inputBuffer, newInput);
        std::swap (offsetBuffer, newOffset);
        // At this rate the crossovers stay at 300 and 4000 Hz.
        equaliser.prepareToPlay (rate, maximumBlockSize);
        running = false;
    }
    // The graph prepares after releasing: the clip picks up where the play head is.
    syncToPlayHead();
}

void AudioFilePlaybackProcessor::setReadDirectly (bool direct)
{
    const juce::ScopedLock sl (processorLock);
    readDirectly = direct;
    if (source != nullptr)
        source->setDirect (direct);
}

// With a prepared stretcher this takes the short way through prepareToPlay: the buffers stay, and
// the equaliser, reading mode and position are set anew.
void AudioFilePlaybackProcessor::reprepare() { prepareToPlay (sampleRate, blockSize); }

void AudioFilePlaybackProcessor::releaseResources()
{
    const juce::ScopedLock sl (processorLock);
    // Source and buffers are kept; render stays silent until syncToPlayHead sets the flag again.
    ready = false;
}

void AudioFilePlaybackProcessor::syncToPlayHead()
{
    // Without a play head, a position or a source this returns with the state untouched, so a clip
    // that was not ready stays silent.
    auto* head = getPlayHead();
    if (head == nullptr)
        return;
    const auto position = head->getPosition();
    if (! position.hasValue())
        return;

    const juce::ScopedLock sl (processorLock);
    if (source == nullptr)
        return;
    ready = false;
    lastPosition = position->getPpqPosition().orFallback (0.0);
    // With the clip at beat 16 and a beat offset of 2, a play head at 20 gives grid beat 6. A play
    // head before the clip gives beat 2, the place where the clip will begin.
    const int p = beatToSample (std::max (lastPosition - clipStart, 0.0) + beatOffset);
    // readPosition is the next file frame to read; syncPosition is the base to which render adds
    // the stretcher's own position. They start equal, which is why the stretcher is reset below.
    readPosition = syncPosition = p;
    // Only a clip that sounds at once waits for its first frames; the others
    // have time to fill before the play head reaches them.
    const double rel = lastPosition - clipStart;
    // A clip at beat 16 counts as sounding soon from play-head beat 12 up to its last grid beat.
    const bool soundsSoon = rel >= -waitAheadBeats && rel <= lastBeat;
    // The wait happens under processorLock, so blocks asked for meanwhile fail to get the lock and
    // play the tail fade.
    source->seek (p, soundsSoon ? seekWaitMs : 0);
    beatAccumulator = 0.0;
    stretcher->reset();
    // The first block after this ramps up from silence, unless a fade curve shapes it.
    previousGain = 0.0f;
    equaliser.reset();
    running = false;
    resynchronised = true;
    ready = true;
}

//==============================================================================
void AudioFilePlaybackProcessor::silence (juce::AudioBuffer<float>& buffer, double playHeadBeat)
{
    // Moving lastPosition along keeps the next block from covering the silent beats; clearing
    // running makes it take its read position from the grid again.
    lastPosition = playHeadBeat;
    buffer.clear();
    running = false;
}

// Adds the remembered sample with falling weight, so the buffer must already hold the new sound or
// zeros. Over four samples the weights are 0.75, 0.5, 0.25 and 0; a short buffer shortens the
// ramp, so it still ends at 0.
void AudioFilePlaybackProcessor::TailFade::fadeInto (juce::AudioBuffer<float>& buffer)
{
    const int n = std::min (buffer.getNumSamples(), length);
    for (int c = 0; c < 2 && c < buffer.getNumChannels(); ++c)
    {
        float* d = buffer.getWritePointer (c);
        for (int i = 0; i < n; ++i)
            d[i] += last[c] * (1.0f - (float) (i + 1) / (float) n);
    }
}

// Called after the fade: a silent block that has faded to zero leaves 0 here, and the next silent
// block has nothing more to fade.
void AudioFilePlaybackProcessor::TailFade::remember (const juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    for (int c = 0; c < 2; ++c)
        last[c] = n > 0 && c < buffer.getNumChannels() ? buffer.getSample (c, n - 1) : 0.0f;
}

void AudioFilePlaybackProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Audio or recording thread: only tries the lock; allocates nothing.
    const juce::ScopedTryLock sl (processorLock);
    if (! sl.isLocked())
    {
        // No position is moved here, so the next render measures its beats from the last block
        // that got the lock.
        buffer.clear();
        tail.fadeInto (buffer);
        tail.remember (buffer);
        return;
    }
    // Silence or a re-synchronisation would step away from the last sample
    // played: that sample fades out instead.
    const bool sounded = render (buffer);
    if (! sounded || resynchronised)
        tail.fadeInto (buffer);
    resynchronised = false;
    tail.remember (buffer);
}

// Returns false when the buffer was cleared, which tells processBlock to fade the last sample into
// it. The caller holds processorLock.
bool AudioFilePlaybackProcessor::render (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    const auto* fadeIn = fades.getFadeIn();
    const auto* fadeOut = fades.getFadeOut();
    // Blocks longer than the prepared size are refused because the input and offset buffers were
    // sized for it.
    if (! ready || source == nullptr || fadeIn == nullptr || fadeOut == nullptr || n > blockSize
        || buffer.getNumChannels() < 2 || ! stretcher->isPrepared())
    {
        buffer.clear();
        running = false;
        return false;
    }

    auto* head = getPlayHead();
    const auto position = head != nullptr ? head->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();
    if (! position.hasValue() || ! (position->getIsPlaying() || position->getIsRecording()))
    {
        previousGain = 0.0f;
        buffer.clear();
        running = false;
        return false;
    }
    const double now = position->getPpqPosition().orFallback (0.0);
    const double bpm = position->getBpm().orFallback (tempo::defaultBpm);
    const auto* timebase = dynamic_cast<const Timebase*> (head);
    const bool scrubbing = timebase != nullptr && timebase->isScrubbing();

    // Both ends of the block in beats from the clip's start: with the clip at 16 and the play head
    // moving from 19.98 to 20, the block covers 3.98 to 4.
    const double relPrev = lastPosition - clipStart;
    const double relNow = now - clipStart;
    // Silent when the block lies wholly after the fade-out, wholly before the fade-in, or when the
    // play head has not moved.
    if (relPrev > fadeOut->getEnd() || fadeIn->getStart() > relNow || relNow == relPrev)
    {
        silence (buffer, now);
        return false;
    }

    double endRel = relNow;
    // Past the last grid beat beatToSample stands still, and past the fade-out the interval is cut
    // short. Either way toConsume no longer fits a whole block, so atEnd suppresses the drift
    // correction.
    bool atEnd = relNow > lastBeat;
    if (relNow > fadeOut->getEnd())
    {
        endRel = fadeOut->getEnd();
        atEnd = true;
    }

    int startOffset = 0;
    if (clipStart > lastPosition)
    {
        buffer.clear();
        if (clipStart > now)
        {
            // Silent like any block before the clip, so the next block starts here.
            lastPosition = now;
            running = false;
            return false;
        }
        // The clip begins inside this block. At 48000 Hz and 120 bpm, relNow = 0.01 beat is 240
        // samples, so in a block of 512 the sound starts at sample 272. The limit leaves at least
        // one sample to render.
        startOffset = juce::jlimit (0, n - 1, n - (int) (relNow * sampleRate / bpm * 60.0));
    }

    // The file frames still needed to reach the grid's place for the end of the block, counted
    // from where syncPosition and the stretcher stand now.
    double toConsume = (double) (beatToSample (beatOffset + endRel) - stretcher->position() - syncPosition);

    // Output frames per file frame: the tempo ratio times the device rate over
    // the grid's, so the clip keeps its pitch and the grid at any rate.
    const double rateRatio = sampleRate / SongItem::gridSampleRate;
    // A 120 bpm beat in a 100 bpm mix gives 1.2: more output than input frames, so the beat is
    // drawn out.
    const double tempoRatio = tempoAtBeat (beatOffset + relPrev) / bpm;
    const double tempoFactor = tempoRatio * rateRatio;
    double factor = tempoFactor;
    if (running && ! atEnd)
    {
        beatAccumulator += endRel - relPrev;
        // Considered once per beat or so and in force for that one block. With n = 512 and a tempo
        // factor of 1, toConsume = 520 gives 0.985, while 400 would give 1.28 and is held to 1.1.
        if (beatAccumulator > 1.0)
        {
            beatAccumulator = 0.0;
            // Re-derived from the read positions, which absorbs drift; by at most
            // a tenth of the tempo ratio per beat, so a large drift is taken up
            // over a few beats instead of one audible lurch (which would also
            // make the stretcher resize its windows on this thread).
            if (std::abs (toConsume - n / tempoFactor) > driftTolerance && toConsume > 0.0)
                factor = juce::jlimit (tempoFactor * (1.0 - maxCorrection), tempoFactor * (1.0 + maxCorrection),
                                       n / toConsume);
        }
    }
    if (! running)
    {
        // First block after silence: whatever the stretcher held belongs to an earlier place, so
        // both positions restart from the grid and toConsume is computed again from them.
        readPosition = syncPosition = beatToSample (std::max (relPrev, 0.0) + beatOffset);
        stretcher->reset();
        toConsume = (double) (beatToSample (beatOffset + endRel) - syncPosition);
    }
    stretchFactor = (float) factor;

    int framesIn = 0;
    if (scrubbing)
    {
        // Standing still, moving backwards or running faster than ten file frames per output frame
        // is silent. The upper bound matches the input room made in prepareToPlay.
        if (! (toConsume >= 1.0 && toConsume <= 10.0 * n))
        {
            silence (buffer, now);
            return false;
        }
        framesIn = (int) toConsume;
    }
    else
    {
        // Written as a negated range so that NaN is skipped too, as is the infinity that a tempo
        // of 0 gives.
        if (! (factor >= TimeStretcher::minimumFactor && factor <= TimeStretcher::maximumFactor))
        {
            // Skipped: the next block starts where this one ends.
            const int p = beatToSample (std::max (endRel, 0.0) + beatOffset);
            // Both counters move by the same amount, which keeps the distance between them: read
            // 1000 and sync 900 with p = 1500 become 1500 and 1400.
            syncPosition += p - readPosition;
            readPosition = p;
            lastPosition = now;
            buffer.clear();
            return false;
        }
        // The stretcher converts the file's rate itself: it is given the music's
        // own stretch (exactly 1 for a song at the mix tempo) and pitch.
        stretcher->setStretchAndPitch ((float) (factor == tempoFactor ? tempoRatio : factor / rateRatio), pitch.load());
        framesIn = stretcher->framesNeeded (n - startOffset);
        // Not set while scrubbing, so a scrub that began from silence takes its read position from
        // the grid at each block.
        running = true;
    }

    // Past the song's end the input is silence, so the stretcher's read-ahead
    // still plays out the last frames.
    if (syncPosition + stretcher->position() >= length)
    {
        buffer.clear();
        return false;
    }
    framesIn = std::min (framesIn, inputBuffer.getNumSamples());
    float* in[2] = { inputBuffer.getWritePointer (0), inputBuffer.getWritePointer (1) };
    // With 100 frames left of the song and 256 wanted, 100 are read and the loop below zeroes the
    // other 156. The lower limit covers a read position already past the end.
    const int fromFile = (int) juce::jlimit<int64_t> (0, framesIn, length - readPosition);
    source->read (readPosition, in, 0, fromFile);
    for (int c = 0; c < 2; ++c)
        std::fill (in[c] + fromFile, in[c] + framesIn, 0.0f);

    if (scrubbing)
    {
        renderScrub (inputBuffer, framesIn, buffer);
        // The stretcher took no part, so its position did not advance; the frames are counted here
        // instead.
        syncPosition += framesIn;
    }
    else if (startOffset > 0)
    {
        // Rendered aside and copied behind the silent start, which was cleared when the offset was
        // found.
        float* out[2] = { offsetBuffer.getWritePointer (0), offsetBuffer.getWritePointer (1) };
        stretcher->process (in, framesIn, out);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, startOffset, offsetBuffer, c, 0, n - startOffset);
    }
    else
    {
        float* out[2] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };
        stretcher->process (in, framesIn, out);
    }
    for (int c = 2; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, n);

    readPosition += framesIn;
    lastPosition = now;

    applyGains (buffer, relPrev, endRel, bpm, beatOffset + relPrev);
    return true;
}

// Automation is read once per block, at the block's first beat. A band's path overwrites the value
// its parameter shares, while the volume path multiplies the clip's volume. The equaliser runs
// before the gain. render has checked that both fade curves exist.
void AudioFilePlaybackProcessor::applyGains (juce::AudioBuffer<float>& buffer, double relPrev, double endRel,
                                             double bpm, double songBeat)
{
    // Audio thread: the paths read their published points without waiting.
    if (lowPath != nullptr)
        lowValue = (float) lowPath->getValueAt (songBeat);
    if (midPath != nullptr)
        midValue = (float) midPath->getValueAt (songBeat);
    if (highPath != nullptr)
        highValue = (float) highPath->getValueAt (songBeat);
    equaliser.setBandGains (lowValue.load(), midValue.load(), highValue.load());
    equaliser.process (buffer, 0, buffer.getNumSamples());

    if (volumePath != nullptr)
        volumeValue = (float) volumePath->getValueAt (songBeat);
    const float blockGain = volume.load() * volumeValue * peakFactor;

    const int n = buffer.getNumSamples();
    const auto* fadeIn = fades.getFadeIn();
    const auto* fadeOut = fades.getFadeOut();
    const Crossfader* fade = nullptr;
    // In a clip so short that both fades touch the block, the fade-in wins.
    if (fadeIn->overlaps ((float) relPrev, (float) endRel))
        fade = fadeIn;
    else if (fadeOut->overlaps ((float) relPrev, (float) endRel))
        fade = fadeOut;

    if (fade != nullptr)
    {
        const float len = fade->getLength();
        float t = (float) relPrev - fade->getStart();
        // At 120 bpm and 48000 Hz a block of 512 samples advances t by about 0.021 beat.
        const float beatsPerSample = (float) bpm / (float) sampleRate / 60.0f;
        for (int i = 0; i < n; ++i)
        {
            const float g = fade->gain (t, len) * blockGain;
            for (int c = 0; c < 2; ++c)
                buffer.getWritePointer (c)[i] *= g;
            // Keeps the last gain applied, so the first block after the fade ramps on from it
            // without a step.
            previousGain = g;
            t += beatsPerSample;
        }
        return;
    }

    if (blockGain == previousGain)
    {
        for (int c = 0; c < 2; ++c)
            buffer.applyGain (c, 0, n, blockGain);
    }
    else
    {
        for (int c = 0; c < 2; ++c)
            buffer.applyGainRamp (c, 0, n, previousGain, blockGain);
        previousGain = blockGain;
    }
}

void AudioFilePlaybackProcessor::renderScrub (const juce::AudioBuffer<float>& input, int inputFrames,
                                              juce::AudioBuffer<float>& output)
{
    // Picks the input frame at or before each step without interpolating, so pitch follows the
    // scrub speed: 1024 frames into 512 takes every second one, 256 into 512 plays each twice. The
    // caller guarantees at least one input frame; the limit catches rounding built up in x.
    const int n = output.getNumSamples();
    const float step = (float) inputFrames / (float) n;
    for (int c = 0; c < 2; ++c)
    {
        const float* src = input.getReadPointer (c);
        float* dest = output.getWritePointer (c);
        float x = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            dest[i] = src[juce::jlimit (0, inputFrames - 1, (int) x)];
            x += step;
        }
    }
}
