#pragma once

#include "common/TaskProgressWindow.h"
#include "library/analysis/BpmDetector.h"
#include "library/SongItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What the two one-song windows ("Analyzing...") share: a copy of the song,
// the caller's detector (which may hold null) and the outcome.
class SongAnalysisWindow : public TaskProgressWindow
{
public:
    bool wasSuccessful() const { return success; }
    // The window's copy; the caller copies the result back from it.
    SongItem& getSong() { return song; }

protected:
    SongAnalysisWindow (bool hasCancelButton, const SongItem& song, BpmDetector::Ptr* detector);

    bool success = false;
    SongItem song;
    BpmDetector::Ptr ownDetector; // keeps the shared detector alive
    BpmDetector::Ptr* detector;
};

// One song analysed anew, as if newly imported ("Restore" of the song editor).
class AnalyzeProgressWindow : public SongAnalysisWindow
{
public:
    AnalyzeProgressWindow (const SongItem& song, BpmDetector::Ptr* detector);
    void run() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyzeProgressWindow)
};

// One song's beat grid rebuilt at its own tempo, groove and first bar line.
// The song editor may call run() directly when its detector is already fed.
class BarAnalyzerProgressWindow : public SongAnalysisWindow
{
public:
    BarAnalyzerProgressWindow (const juce::File& file, const SongItem& song, BpmDetector::Ptr* detector);
    void run() override;

private:
    juce::File file;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarAnalyzerProgressWindow)
};

// "Updating Library": marks every library song for re-analysis of its tempo,
// its key or both, as the library's re-analysis options say; the background
// analysis thread then does the work.
class LibraryReAnalyzerProgressWindow : public TaskProgressWindow
{
public:
    explicit LibraryReAnalyzerProgressWindow (int libraryVersion);

    void run() override;

    // A song's analysis state with the passes to redo added (bit 2 tempo, bit 4
    // key); a song never analysed yet (state 1) is left as it is.
    static int markedState (int state, bool tempo, bool key);
    // "Song 2 of 3" + "\n\n" + the file name.
    static juce::String statusText (int index, int count, const juce::String& fileName);

private:
    int libraryVersion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryReAnalyzerProgressWindow)
};
