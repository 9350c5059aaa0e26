#pragma once

#include "library/BpmDetector.h"
#include "library/SongItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One song analysed anew, as if newly imported ("Restore" of the song editor).
class AnalyzeProgressWindow : public juce::ThreadWithProgressWindow
{
public:
    // Copies the song; shares the caller's detector (which may hold null).
    AnalyzeProgressWindow (const SongItem& song, BpmDetector::Ptr* detector);

    void run() override;

    bool wasSuccessful() const { return success; }
    SongItem& getSong() { return song; }

private:
    bool success = false;
    SongItem song;
    BpmDetector::Ptr ownDetector;
    BpmDetector::Ptr* detector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyzeProgressWindow)
};

// One song's beat grid rebuilt at its own tempo, groove and first bar line.
// The song editor may call run() directly when its detector is already fed.
class BarAnalyzerProgressWindow : public juce::ThreadWithProgressWindow
{
public:
    BarAnalyzerProgressWindow (const juce::File& file, const SongItem& song, BpmDetector::Ptr* detector);

    void run() override;

    bool wasSuccessful() const { return success; }
    SongItem& getSong() { return song; }

private:
    bool success = false;
    SongItem song;
    juce::File file;
    BpmDetector::Ptr ownDetector;
    BpmDetector::Ptr* detector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarAnalyzerProgressWindow)
};

// "Updating Library": marks every library song for re-analysis of its tempo,
// its key or both, as the library's re-analysis options say; the background
// analysis thread then does the work.
class LibraryReAnalyzerProgressWindow : public juce::ThreadWithProgressWindow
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
