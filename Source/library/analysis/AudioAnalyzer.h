#pragma once

#include "library/analysis/BpmDetector.h"
#include "library/analysis/Functor.h"

#include <juce_audio_formats/juce_audio_formats.h>

class SongItem;

// Analyses one song file: checks that the song can be mixed here (44100 Hz,
// 1 or 2 channels, 20 s to 20 min), then finds its tempo, beat grid and bars
// and its key, writing each result into a SongItem the caller owns (normally
// a private copy of a library song). Serves one song on one thread.
class AudioAnalyzer
{
public:
    static constexpr int blockFrames = 16384;
    static constexpr int readAheadBytes = 4194304;

    // Takes its own reference to the caller's detector (which may hold null) and opens the file.
    AudioAnalyzer (const juce::File& file, BpmDetector::Ptr* detector);
    virtual ~AudioAnalyzer();

    void openReader (const juce::File& file);
    // Fills the song's format fields and sets ready when the song can be analysed;
    // a refusal is logged.
    void validateSong (SongItem& song, Functor* callback);

    // The full analysis of a newly imported song: 0, or -1 when it was not
    // validated or was cancelled after the tempo pass.
    int analyzeNewSong();
    // Re-analysis of the tempo pass, the key pass or both; 0 (nothing is done
    // for a song that was not validated).
    int analyze (SongItem& song, bool tempo, bool key);
    // Rebuilds the grid at the song's own tempo, groove and first bar line;
    // true when the song passed validation.
    bool analyzeBars (SongItem& song, Functor* callback);

    // The passes; each true when it wrote its results into the song.
    bool analyzeTempo (int weight);
    bool feedBpmDetector (int weight);
    int findFirstLoudFrame();
    void retrackFromStart();
    bool analyzeKey (int weight);

    bool reportProgress (int percent);
    bool pollCancel();
    void clearReady();

    bool isReady() const { return ready; }
    bool isCancelled() const { return cancelled; }
    // True when a pass asked for since validation ended without its results.
    bool hasIncompletePass() const { return incompletePass; }
    int getProgressDone() const { return progressDone; }
    float getPeak() const { return peak; }
    const juce::String& getFilePath() const { return filePath; }
    bool hasReader() const { return reader != nullptr; }

private:
    SongItem* song = nullptr;
    bool ready = false;
    bool cancelled = false;
    Functor* callback = nullptr;
    int progressDone = 0;
    juce::String filePath;
    BpmDetector::Ptr detector;
    float peak = 0.0f;
    std::unique_ptr<juce::AudioFormatReader> reader;
    bool incompletePass = false;
    bool noBeat = false;               // the tempo pass found no beat: the analysis fails

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioAnalyzer)
};

// Status of the song pipeline for an analysis that failed or was cancelled.
constexpr int analysisFailedStatus = -2255;

// Analyses a song file into the song by its analysis state (1 new, otherwise
// the bits 2 tempo and 4 key to redo): 0, or -2255 when validation or the
// analysis failed or the work was cancelled. A re-analysis that does not
// succeed leaves the song as it was.
int analyseSongFile (const juce::File& file, SongItem& song, Functor& callback, BpmDetector::Ptr* detector);

// Logs "Analysis Failed: " + the song's file name (+ " - " + the reason).
void logAnalysisFailure (const SongItem& song, const juce::String& reason);

// The largest sample magnitude as the song record holds it: 32767 x peak, held to 0..32767.
int16_t peakToSampleValue (float peak);
