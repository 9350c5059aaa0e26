#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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
