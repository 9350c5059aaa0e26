/*
 * A load only records what is wanted and posts an async update; the handler then finds the file,
 * opens a reader for it and gives it to the transport. Playing during a load just sets a flag the
 * handler picks up, while scratch samples load and start in the same call. Each start lowers the
 * mix gain and starts a timer, and the timer, not the stop call, raises the gain again. The
 * transport only borrows the reader source, so it must be detached before that source is freed.
 */
#include "engine/AudioFilePlayer.h"

#include "common/ExceptionReporting.h"
#include "common/TextBridge.h"
#include "engine/AudioDevice.h"
#include "library/LibraryManager.h"
#include "library/audio/AudioFormatRegistry.h"
#include "mix/ArrangementManager.h"

AudioFilePlayer::AudioFilePlayer()
{
    transport.setGain (gain * gainFactor);
    readAheadThread.startThread (juce::Thread::Priority::high);
}

AudioFilePlayer::~AudioFilePlayer()
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopTimer();
    // A load still queued must not reach the handler once members start going away.
    cancelPendingUpdate();
    transport.stop();
    clearPreviewSource (&transport);
    // The transport lets go of the reader source and the read-ahead thread before either is ended.
    transport.setSource (nullptr);
    readerSource.reset();
    readAheadThread.stopThread (2000);
    // The timer is already stopped, so nothing else would bring the mix back.
    setMixDuck (1.0f);
}

void AudioFilePlayer::setMixDuck (float factor)
{
    if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating())
        arrangement->setMixOutputGain (factor);
}

void AudioFilePlayer::loadSong (int id, bool library, double startSeconds)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (transport.isPlaying())
        transport.stop();
    songId = id;
    fromLibrary = library;
    startTime = startSeconds;
    loading = true;
    sendChangeMessage();
    // Several loads before the handler runs collapse into one update, and the last id and start
    // time win.
    triggerAsyncUpdate();
}

void AudioFilePlayer::loadAndPlay (int id, bool library, double startSeconds)
{
    startWhenLoaded = true;
    loadSong (id, library, startSeconds);
}

void AudioFilePlayer::play (double startSeconds)
{
    JUCE_ASSERT_MESSAGE_THREAD
    startTime = startSeconds;
    if (loading)
    {
        // The handler seeks to the start time just stored; a stop before then clears the flag, so
        // the song loads without playing.
        startWhenLoaded = true;
        return;
    }
    startPreview (songDuck, songDuckCheckMs);
}

void AudioFilePlayer::startPreview (float duck, int checkMs)
{
    setMixDuck (duck);
    startTimer (checkMs);
    setPreviewSource (&transport);
    transport.setPosition (startTime);
    // With nothing loaded the transport does not start, and the next timer tick lifts the duck
    // again.
    transport.start();
}

void AudioFilePlayer::playScratchSample (int scratchId, double startSeconds)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::File file;
    auto* library = getLibraryManager();
    // Leaves before touching the current preview, which plays on if the sample can't be found.
    if (library == nullptr || ! library->getScratchFile (scratchId, file))
        return;

    if (transport.isPlaying())
        transport.stop();
    loadFile (file);
    songinfo_t info;
    if (library->getScratchInfo (scratchId, info))
        songName = fromWxString (info.track);
    startTime = startSeconds;
    startPreview (scratchDuck, scratchDuckCheckMs);
}

bool AudioFilePlayer::stop()
{
    JUCE_ASSERT_MESSAGE_THREAD
    startWhenLoaded = false;
    if (! transport.isPlaying())
        return false;
    // The file stays loaded and the mix stays ducked until the next timer tick sees the transport
    // stopped.
    transport.stop();
    songName.clear();
    return true;
}

void AudioFilePlayer::unload()
{
    JUCE_ASSERT_MESSAGE_THREAD
    transport.stop();
    transport.setSource (nullptr);
    readerSource.reset();
}

void AudioFilePlayer::loadFile (const juce::File& file)
{
    unload();
    std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (file));
    if (reader == nullptr)
        return;
    // Read before release() below empties the pointer; the source then owns the reader.
    const auto rate = reader->sampleRate;
    const auto channels = (int) reader->numChannels;
    readerSource = std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true);
    // The transport resamples from the file's rate to the device's.
    transport.setSource (readerSource.get(), readAheadSamples, &readAheadThread, rate, channels);
}

void AudioFilePlayer::setGain (float g)
{
    // Kept unscaled so getGain returns what was set: 0.5 is stored while the transport gets 0.35.
    gain = g;
    transport.setGain (g * gainFactor);
}

void AudioFilePlayer::setPosition (double seconds)
{
    transport.setPosition (seconds);
}

double AudioFilePlayer::getCurrentPosition() const
{
    return transport.getCurrentPosition();
}

void AudioFilePlayer::setPositionProportional (double fraction)
{
    transport.setNextReadPosition ((juce::int64) ((double) transport.getTotalLength() * fraction));
}

double AudioFilePlayer::getPositionProportional() const
{
    const auto total = transport.getTotalLength();
    // No length, as with nothing loaded, gives 0 instead of a division by zero.
    return total > 0 ? (double) transport.getNextReadPosition() / (double) total : 0.0;
}

void AudioFilePlayer::handleAsyncUpdate()
{
    guarded ("AudioFilePlayer", __LINE__, [this]
    {
        juce::File file;
        juce::String track;
        if (fromLibrary)
        {
            if (auto* library = getLibraryManager())
            {
                file = library->getSongFile (songId);
                track = fromWxString (library->getSongInfo (songId).track);
            }
        }
        else if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating())
        {
            file = arrangement->getSongFileById (songId);
            track = fromWxString (arrangement->getSongInfoById (songId).track);
        }

        loadFile (file);
        songName = track;
        setPreviewSource (&transport);
        transport.setPosition (startTime);

        if (startWhenLoaded)
        {
            setMixDuck (songDuck);
            startTimer (songDuckCheckMs);
            // Used up here, so a later plain load does not start by itself.
            startWhenLoaded = false;
            transport.start();
        }
        loading = false;
        sendChangeMessage();
    });
}

void AudioFilePlayer::timerCallback()
{
    // The check is periodic, so the mix can return up to one interval after the preview ends.
    if (transport.isPlaying() && ! transport.hasStreamFinished())
        return;
    setMixDuck (1.0f);
    stopTimer();
}
