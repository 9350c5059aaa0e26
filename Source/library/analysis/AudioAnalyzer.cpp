/*
 * Analyses an audio file and writes tempo, beat grid, peak and key into a song. The constructor
 * opens the reader, validateSong() must then accept the song and set ready, and one of the analyze
 * methods runs the passes and clears ready again. The tempo pass feeds the whole file to the beat
 * detector, or reuses one already fed, and the key pass reads the file once more. Both passes
 * share the progress, cancel and incomplete flags. analyseSongFile() wraps this sequence and
 * restores a song whose re-analysis did not succeed.
 */
#include "library/analysis/AudioAnalyzer.h"

#include "library/audio/AudioFileIO.h"
#include "library/audio/AudioFormatRegistry.h"
#include "library/analysis/KeyDetector.h"
#include "library/SongItem.h"
#include "library/audio/ThreadedInputStream.h"

#include <cmath>

namespace
{
struct SongLimits
{
    // In microseconds: 20 seconds to 20 minutes, both ends accepted.
    int64_t shortestMicros, longestMicros;
    unsigned int sampleRate;
    unsigned int maxChannels;
    float loudFraction;         // the first loud frame reaches this share of the peak
    int minimumBars;            // fewer bar lines re-track from the start of the song
    int tempoWeight;            // share of the progress bar for the tempo pass of a new song
};
constexpr SongLimits limits { 20000000, 1200000000, 44100, 2, 0.7f, 8, 50 };

constexpr int fullWeight = 100;
} // namespace

int16_t peakToSampleValue (float peak)
{
    // A floating-point file may go past full scale; the record holds at most 32767.
    const float v = 32767.0f * peak;
    // Written as a negated test so that a NaN also gives 0. A peak of 0.5 gives 16383, the
    // fraction being cut.
    if (! (v > 0.0f))
        return 0;
    return v >= 32767.0f ? (int16_t) 32767 : (int16_t) v;
}

void logAnalysisFailure (const SongItem& song, const juce::String& reason)
{
    juce::Logger::writeToLog ("Analysis Failed: " + song.getFileName() + (reason.isNotEmpty() ? " - " + reason : juce::String()));
}

//==============================================================================
AudioAnalyzer::AudioAnalyzer (const juce::File& file, BpmDetector::Ptr* callerDetector)
{
    if (callerDetector != nullptr)
        detector = *callerDetector;
    openReader (file);
}

AudioAnalyzer::~AudioAnalyzer() = default;

void AudioAnalyzer::openReader (const juce::File& file)
{
    filePath = file.getFullPathName();
    reader.reset();

    const auto name = file.getFileName();
    // "a.b.mp3" gives ".mp3". A name without a dot finds no format, and the reader stays null for
    // validateSong() to report.
    const auto extension = name.containsChar ('.') ? name.fromLastOccurrenceOf (".", true, false) : juce::String();
    auto* format = extension.isNotEmpty() ? getAudioFormatManager().findFormatForFileExtension (extension) : nullptr;
    if (format == nullptr)
        return;
    auto fileStream = std::make_unique<juce::FileInputStream> (file);
    if (! fileStream->openedOk())
        return;
    // The decoder's many small reads become a few large ones.
    auto* readAhead = new ThreadedInputStream (fileStream.release(), readAheadBytes, true);
    // createReaderFor() takes over the stream and, with true, deletes it when no reader can be
    // made, so readAhead is not freed here.
    reader.reset (format->createReaderFor (readAhead, true));
}

// Keeps pointers to the song and the callback, so both must outlive the analysis that follows. The
// file's properties are written to the song even if it is then refused; only a song that passes
// every check sets ready.
void AudioAnalyzer::validateSong (SongItem& s, Functor* cb)
{
    clearReady();
    song = &s;
    callback = cb;
    incompletePass = false;
    noBeat = false;

    if (reader == nullptr)
    {
        s.setLength (0);
        logAnalysisFailure (s, "File reader could not be opened");
        return;
    }

    s.setLength (AudioFileIO::getLengthMicroseconds (*reader));
    s.setSampleRate (AudioFileIO::getFileSampleRate (*reader)); // the file's own rate: compressed readers deliver 44100 Hz
    s.setNumChannels (reader->numChannels);
    s.setBitsPerSample (reader->bitsPerSample);

    if (s.getLength() < limits.shortestMicros)
        logAnalysisFailure (s, "Song Length too small");
    else if (s.getLength() > limits.longestMicros)
        logAnalysisFailure (s, "Song Length too large");
    else if (s.getSampleRate() != limits.sampleRate)
        logAnalysisFailure (s, "Sample Rate not supported");
    else if (s.getNumChannels() == 0 || s.getNumChannels() > limits.maxChannels)
        logAnalysisFailure (s, "Number of Channels not supported");
    else
        ready = true;
}

bool AudioAnalyzer::reportProgress (int percent)
{
    // Once cancelled, the answer sticks and the callback is not called again; pollCancel() instead
    // asks afresh while there is a callback.
    if (! cancelled && callback != nullptr)
        cancelled = (*callback) (percent);
    return cancelled;
}

bool AudioAnalyzer::pollCancel()
{
    if (callback != nullptr)
        cancelled = callback->shouldCancel();
    return cancelled;
}

void AudioAnalyzer::clearReady()
{
    if (ready)
    {
        ready = false;
        callback = nullptr;
    }
}

//==============================================================================
int AudioAnalyzer::analyzeNewSong()
{
    if (! ready)
        return -1;
    // Feeding the detector leaves its last percent in progressDone. If that is 49, the key pass
    // spreads the remaining 51; a detector already fed does not advance it, so the key pass then
    // gets the larger share.
    analyzeTempo (limits.tempoWeight);
    if (pollCancel() || noBeat)
    {
        clearReady();
        progressDone = 0;
        return -1;
    }
    song->setPeak (peakToSampleValue (peak));
    analyzeKey (fullWeight - progressDone);
    clearReady();
    progressDone = 0;
    return 0;
}

int AudioAnalyzer::analyze (SongItem& s, bool tempo, bool key)
{
    // 0 comes back even when nothing was done. The caller must check isReady() before the call,
    // and isCancelled() and hasIncompletePass() after it, as analyseSongFile() does.
    if (! ready)
        return 0;
    song = &s;
    if (tempo)
        analyzeTempo (limits.tempoWeight);
    if (key && ! noBeat)
        analyzeKey (fullWeight - progressDone);
    clearReady();
    return 0;
}

bool AudioAnalyzer::analyzeBars (SongItem& s, Functor* cb)
{
    validateSong (s, cb);
    if (! ready)
        return false;

    if (detector == nullptr)
        detector = new BpmDetector ((int) s.getNumChannels());
    if (detector->isFed())
    {
        peak = detector->getPeak();
        detector->reapplyTempoEstimate();
    }
    else
    {
        feedBpmDetector (fullWeight);
    }

    // A beat of 500000 microseconds gives 60000000 / 500000 = 120 BPM. Tempo, anchor and groove
    // are set before retrack(), and the grid is built after it.
    detector->setTempo (s.getBeatTime() > 0.0 ? (float) (60000000.0 / s.getBeatTime()) : 0.0f);
    detector->setAnchorFrame ((int) (s.getBeatOffset() * 44100 / 1000000));
    detector->setGrooveMode (s.getGrooveMode());
    detector->setAnchorOnly (false);
    detector->retrack();
    detector->buildBeatGrid (s);

    progressDone = 0;
    clearReady();
    return true;
}

//==============================================================================
bool AudioAnalyzer::feedBpmDetector (int weight)
{
    // Fits an int: the longest accepted song, 1200 seconds at 44100 Hz, has 52920000 frames.
    const int total = (int) reader->lengthInSamples;
    const int numChannels = (int) song->getNumChannels();
    juce::AudioBuffer<float> buffer (numChannels, blockFrames);
    int lastPercent = 0;

    for (int position = 0; position < total;)
    {
        const int n = std::min (blockFrames, total - position);
        reader->read (buffer.getArrayOfWritePointers(), numChannels, position, n);
        peak = std::max (peak, buffer.getMagnitude (0, n));

        const int percent = (int) ((float) position * (float) weight / (float) total);
        progressDone = percent;
        if (percent != lastPercent)
        {
            if (reportProgress (percent))
                return false;
            lastPercent = percent;
        }

        if (detector->process (buffer.getArrayOfReadPointers(), n) != 0)
            return false;
        position += n;
    }

    detector->finish();
    // Stored with the detector so that a later analysis using it gets the peak without reading the
    // file. A cancelled or failed feed returns before this.
    detector->setPeak (peak);
    return true;
}

int AudioAnalyzer::findFirstLoudFrame()
{
    if (! (peak > 0.0f))
        return 0;
    // With a peak of 0.8 the first sample of at least 0.56 on either side of zero, in any channel,
    // decides the frame.
    const float threshold = limits.loudFraction * peak;
    const int total = (int) reader->lengthInSamples;
    const int numChannels = (int) reader->numChannels;
    juce::AudioBuffer<float> buffer (numChannels, blockFrames);

    for (int position = 0; position < total; position += blockFrames)
    {
        // The last block may reach past the end of the file; the reader fills that part with
        // zeros, which stay below a threshold above 0.
        reader->read (buffer.getArrayOfWritePointers(), numChannels, position, blockFrames);
        for (int i = 0; i < blockFrames; ++i)
            for (int c = 0; c < numChannels; ++c)
                if (std::abs (buffer.getSample (c, i)) >= threshold)
                    return position + i;
    }
    return 0;
}

bool AudioAnalyzer::analyzeTempo (int weight)
{
    if (detector == nullptr)
        detector = new BpmDetector ((int) song->getNumChannels());

    if (detector->isFed())
    {
        peak = detector->getPeak();
        detector->reapplyTempoEstimate();
    }
    else if (! feedBpmDetector (weight))
    {
        incompletePass = true;
        return false;
    }
    if (detector->foundNoBeat())
    {
        // No tempo, grid or key is made up for it: the song fails as one too short does.
        logAnalysisFailure (*song, "No beat found");
        noBeat = true;
        incompletePass = true;
        return false;
    }

    detector->setGrooveMode (song->getGrooveMode());
    detector->setAnchorFrame (findFirstLoudFrame());
    detector->setAnchorOnly (true);
    if (detector->retrack() != 0)
    {
        incompletePass = true;
        return false;
    }
    // The tempo is folded first and the grid folded to the same beat time, so that the value
    // stored in the song and the grid built for it agree.
    const double beatTime = TempoRules::foldBeatTime (TempoRules::beatTimeFromTempo (detector->getTempo()));
    detector->foldGridTo (beatTime);
    // The loud frame picks the bar; the tracker's downbeat picks its first beat.
    detector->anchorToBarLine();

    song->setBeatTime (beatTime);
    detector->buildBeatGrid (*song);

    // The size is cast before the subtraction, so an empty list gives -1 and not a huge number.
    // Nine entries pass, as 9 - 1 = 8; eight are tracked again.
    if ((int) song->getBarVector().size() - 1 < limits.minimumBars)
        retrackFromStart();
    return true;
}

// Tracks again with the first frame as anchor in place of the loud one, which may lie late in the
// song. The beat time already stored in the song is not set again.
void AudioAnalyzer::retrackFromStart()
{
    detector->setAnchorFrame (0);
    detector->setAnchorOnly (true);
    detector->retrack();
    detector->anchorToBarLine();
    detector->buildBeatGrid (*song);
}

bool AudioAnalyzer::analyzeKey (int weight)
{
    const int numChannels = (int) song->getNumChannels();
    KeyDetector keyDetector (numChannels);
    const int total = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> buffer (numChannels, blockFrames);

    for (int position = 0; position < total; position += blockFrames)
    {
        reader->read (buffer.getArrayOfWritePointers(), numChannels, position, blockFrames);
        if (keyDetector.process (buffer.getArrayOfReadPointers(), blockFrames) != 0)
        {
            incompletePass = true;
            return false;
        }
        // Halfway through, a weight of 51 after a progressDone of 49 gives 25 + 49 = 74.
        const int percent = (int) ((double) position / (double) total * weight) + progressDone;
        // A cancel during the tempo pass also ends here after one block, since analyze() still
        // starts the key pass then.
        if (cancelled || reportProgress (percent))
        {
            incompletePass = true;
            return false;
        }
    }

    // Reached only after the whole file went through, so a pass that ended early leaves the song's
    // key untouched.
    const int key = keyDetector.getKeyIndex();
    song->setKeyIndex (key);
    song->setKeyName (KeyDetector::keyName (key));
    return true;
}

//==============================================================================
int analyseSongFile (const juce::File& file, SongItem& song, Functor& callback, BpmDetector::Ptr* detector)
{
    AudioAnalyzer analyzer (file, detector);
    if (callback.shouldCancel())
        return analysisFailedStatus;

    // State 1 gets both passes; for another state its redo bits choose them. This function does
    // not set the state back, which is left to the caller.
    const int state = song.getAnalysisState();
    const bool newSong = state == 1;
    // A re-analysis that does not succeed gives the song back as it was.
    SongItem before;
    if (! newSong)
        before.copyDataFrom (song);
    else
        song.stampDateCreated();

    analyzer.validateSong (song, &callback);

    int result = analysisFailedStatus;
    if (! callback.shouldCancel())
    {
        // Asked before the passes, because they clear ready at their end and analyze() returns 0
        // for a refused song too.
        const bool validated = analyzer.isReady();
        const int r = newSong ? analyzer.analyzeNewSong()
                              : analyzer.analyze (song, (state & songinfo_t::redoTempoBit) != 0,
                                                  (state & songinfo_t::redoKeyBit) != 0);
        // For a new song r is already -1 when it was refused, cancelled or had no beat. A
        // re-analysis returns 0 regardless, so it must also have been validated and have no
        // incomplete pass.
        if (r == 0 && ! analyzer.isCancelled() && (newSong || (validated && ! analyzer.hasIncompletePass())))
            result = 0;
    }

    // Also undoes what validateSong() wrote, such as a length of 0 for a file that could not be
    // opened. A new song has no earlier data to go back to.
    if (! newSong && result != 0)
        song.copyDataFrom (before);
    analyzer.clearReady();
    return result;
}
