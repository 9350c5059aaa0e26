#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class SongItem;

// The small "Analyzing..." window of the locate flows: reads a chosen file's
// length, rate, channels and bits into a song copy on its thread. It cannot be
// cancelled and stays up at least a second, so the user sees the check happen.
class QuickAnalyzer : public juce::ThreadWithProgressWindow
{
public:
    static constexpr int stopTimeoutMs = 10000;
    static constexpr int minimumShowMs = 1000;

    // Both are the caller's and must outlive the window.
    QuickAnalyzer (const juce::File& chosenFile, SongItem& songCopy);

    void run() override;

    // False when the file could not be opened as audio (the copy then says nothing of it).
    bool couldReadFile() const noexcept { return readable; }

private:
    const juce::File& file;
    SongItem& song;
    std::atomic<bool> readable { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuickAnalyzer)
};

// What the locate flows decide about a chosen file.
namespace SongLocate
{
constexpr const char* refusedTitle = "Song Load Failed";
// A file whose audio is a whole second longer or shorter than the song's is another recording.
constexpr int64_t lengthToleranceMicros = 1000000;

bool lengthMatches (int64_t storedMicros, int64_t foundMicros);
juce::String audioMismatchMessage (const juce::String& chosenFileName, const juce::String& songTitle);
juce::String fileMismatchMessage (const juce::String& chosenFileName);

// Runs the quick analysis of the file over a copy of the song (modal, message
// thread): true when the file opens as audio and its length fits the song's.
bool audioMatches (const juce::File& chosenFile, const SongItem& song);
} // namespace SongLocate
