/*
 * Decides whether a file the user chose can stand for a stored song. The song is copied, a modal
 * window analyses the file into the copy on its own thread, and the two lengths are then compared,
 * so the stored song is only read.
 */
#include "shell/QuickAnalyzer.h"

#include "common/ExceptionReporting.h"
#include "library/SongItem.h"
#include "library/analysis/AudioAnalyzer.h"

QuickAnalyzer::QuickAnalyzer (const juce::File& chosenFile, SongItem& songCopy)
    : juce::ThreadWithProgressWindow ("Analyzing...", true, false, stopTimeoutMs),
      file (chosenFile),
      song (songCopy)
{
    setProgress (1.0);
}

void QuickAnalyzer::run()
{
    guarded ("QuickAnalyzer", __LINE__, [this] {
        {
            // The inner block ends the analyzer before the wait below begins.
            AudioAnalyzer analyzer (file, nullptr);
            // Its verdict (rate, channels, length limits) is not ours: only the length is compared.
            analyzer.validateSong (song, nullptr);
            readable = analyzer.hasReader();
        }
        // Added to the analysis time: 300 ms of work keeps the window up for about 1300 ms.
        juce::Thread::sleep (minimumShowMs);
    });
}

namespace SongLocate
{
bool lengthMatches (int64_t storedMicros, int64_t foundMicros)
{
    // Exactly one second is already too much: 180000000 against 180999999 matches, against
    // 181000000 does not.
    const int64_t difference = foundMicros > storedMicros ? foundMicros - storedMicros : storedMicros - foundMicros;
    return difference < lengthToleranceMicros;
}

juce::String audioMismatchMessage (const juce::String& chosenFileName, const juce::String& songTitle)
{
    return "The audio in the file '" + chosenFileName + "' does not match the information stored in the song '"
           + songTitle + "'. Please try to locate the file again.";
}

juce::String fileMismatchMessage (const juce::String& chosenFileName)
{
    return "The file '" + chosenFileName
           + "' does not match the information stored in your library. Please try to locate the file again.";
}

bool audioMatches (const juce::File& chosenFile, const SongItem& song)
{
    JUCE_ASSERT_MESSAGE_THREAD
    SongItem copy (song);
    QuickAnalyzer analyzer (chosenFile, copy);
    // Blocks until the thread is done, so the copy is read only after run() has finished with it.
    analyzer.runThread (juce::Thread::Priority::normal);
    // A file that is no audio leaves the copy's length as stored: refused on its own account.
    return analyzer.couldReadFile() && lengthMatches (song.getLength(), copy.getLength());
}
} // namespace SongLocate
