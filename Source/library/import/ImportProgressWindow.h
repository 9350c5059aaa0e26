#pragma once

#include "common/TaskProgressWindow.h"
#include "library/SongItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// The modal progress window "Adding Songs to Library": on its own thread it
// finds the song files among dropped or chosen files and folders, skips those
// the library holds, and makes a new song (tags read, state "newly imported")
// of each other one. The caller hands the new songs to the library.
class ImportProgressWindow : public TaskProgressWindow
{
public:
    explicit ImportProgressWindow (const juce::Array<juce::File>& filesAndFolders);
    ~ImportProgressWindow() override;

    void run() override;

    // The songs made, in scan order; the library takes them from the front.
    juce::OwnedArray<SongItem>& getNewSongs() { return newSongs; }
    int getFileCount() const { return fileCount; }
    int getScanIndex() const { return scanIndex; }

    // Runs an import window over the files modally, adds its songs to the
    // library and queues them for analysis; returns the number of songs made.
    static int importFiles (const juce::Array<juce::File>& filesAndFolders);

private:
    void setCurrentFileName (const juce::String& name);

    juce::OwnedArray<SongItem> newSongs;
    juce::Array<juce::File> inputs;
    std::atomic<int> scanIndex { 0 };
    std::atomic<int> fileCount { 0 };
    juce::CriticalSection nameLock;
    juce::String currentFileName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImportProgressWindow)
};
