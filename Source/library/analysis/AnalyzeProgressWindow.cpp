/*
 * Runs song analysis and library marking as tasks behind progress windows. The two one-song
 * windows work on their own copy of the song and record the outcome, so the caller checks
 * wasSuccessful() after run() before using getSong(). The library window analyses nothing itself:
 * it adds redo bits to copies of the songs and hands them back to the library.
 */
#include "library/analysis/AnalyzeProgressWindow.h"

#include "library/analysis/AudioAnalyzer.h"
#include "common/ExceptionReporting.h"
#include "library/LibraryManager.h"
#include "library/analysis/ProgressCallbacks.h"

namespace
{
constexpr int stopTimeoutMs = 10000;
constexpr int newSongState = 1, redoTempoBit = 2, redoKeyBit = 4;
// The framework draws a progress outside 0..1 as a busy bar, shown until the
// analysis reports its first percent.
constexpr double busyProgress = -1.0;
} // namespace

// detector points at the caller's own pointer variable, which must therefore outlive the window;
// without one it points at ownDetector, which is then null.
SongAnalysisWindow::SongAnalysisWindow (bool hasCancelButton, const SongItem& s, BpmDetector::Ptr* shared)
    : TaskProgressWindow ("Analyzing...", true, hasCancelButton, stopTimeoutMs, "Cancel"),
      song (s),
      ownDetector (shared != nullptr ? *shared : nullptr),
      detector (shared != nullptr ? shared : &ownDetector)
{
}

AnalyzeProgressWindow::AnalyzeProgressWindow (const SongItem& s, BpmDetector::Ptr* shared)
    : SongAnalysisWindow (true, s, shared)
{
}

void AnalyzeProgressWindow::run()
{
    guarded ("AnalyzeProgressWindow", __LINE__, [this] {
        if (! song.getFile().existsAsFile())
            return;
        setProgress (busyProgress);
        // State 1 makes analyseSongFile() take its new-song path, which does both tempo and key.
        // That path does not restore the song on failure, so the copy may then hold partial
        // results.
        song.setAnalysisState (newSongState);
        ImportProgressCallback callback (this);
        success = analyseSongFile (song.getFile(), song, callback, detector) == 0;
        song.setAnalysisState (0);
    });
}

BarAnalyzerProgressWindow::BarAnalyzerProgressWindow (const juce::File& f, const SongItem& s, BpmDetector::Ptr* shared)
    : SongAnalysisWindow (false, s, shared), file (f)
{
}

void BarAnalyzerProgressWindow::run()
{
    guarded ("AnalyzeProgressWindow", __LINE__, [this] {
        setProgress (0.0);
        AudioAnalyzer analyzer (file, detector);
        BarProgressCallback callback (this);
        success = analyzer.analyzeBars (song, &callback);
    });
}

LibraryReAnalyzerProgressWindow::LibraryReAnalyzerProgressWindow (int version)
    : TaskProgressWindow ("Updating Library", true, false, stopTimeoutMs), libraryVersion (version)
{
}

int LibraryReAnalyzerProgressWindow::markedState (int state, bool tempo, bool key)
{
    // Adding a bit here would give 1 | 2 = 3, which analyseSongFile() no longer takes for a new
    // song. State 0 with both flags becomes 6.
    if (state == newSongState)
        return state; // its first analysis does everything anyway
    return state | (tempo ? redoTempoBit : 0) | (key ? redoKeyBit : 0);
}

juce::String LibraryReAnalyzerProgressWindow::statusText (int index, int count, const juce::String& fileName)
{
    return "Song " + juce::String (index + 1) + " of " + juce::String (count) + "\n\n" + fileName;
}

void LibraryReAnalyzerProgressWindow::run()
{
    guarded ("AnalyzeProgressWindow", __LINE__, [this] {
        auto* library = LibraryManager::getInstance();
        juce::OwnedArray<SongItem> copies;
        library->getSongCopies (copies);
        const bool tempo = library->shouldReanalyzeTempo();
        const bool key = library->shouldReanalyzeKey();
        const int n = copies.size();
        bool changed = false;
        for (int i = 0; i < n; ++i)
        {
            auto* song = copies[i];
            setProgress ((double) ((float) i / (float) n));
            setStatusMessage (statusText (i, n, song->getFileName()));
            const int state = markedState (song->getAnalysisState(), tempo, key);
            if (state != song->getAnalysisState())
            {
                song->setAnalysisState (state);
                changed = true;
            }
        }
        // Songs that already carry the wanted bits cause no replacement, but one changed song
        // hands all the copies back.
        if (changed)
            library->replaceSongs (copies);
    });
}
