#pragma once

#include "common/ListViewActionBroadcaster.h"
#include "library/SongItem.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>

class Functor;

// The single background thread "Analyzing Songs": analyses library songs one at
// a time, first in first out, each on a private copy, and announces progress
// (code 8), results (6) and failures (7) as list actions from sender 256. The
// message thread then takes the analysed copies and the failed ids.
class ImportAnalyzeThread : public juce::Thread, public ListViewActionBroadcaster
{
public:
    // Created on first use; null while one is being created.
    static ImportAnalyzeThread* getInstance();
    static ImportAnalyzeThread* getInstanceWithoutCreating();
    static void deleteInstance();

    ~ImportAnalyzeThread() override;

    // The list action listeners (not the framework thread's exit listeners).
    using ListViewActionBroadcaster::addListener;
    using ListViewActionBroadcaster::removeListener;

    // Queues an id (again, when it is pending already); with `start`, starts the
    // thread when it is not working.
    void addSong (int songId, bool start);
    // "Prioritize Analysis": the id moves to (or enters at) the front, once;
    // the song being analysed is left alone.
    void removeSong (int songId);
    int popNextSong();
    int getNumPending();
    juce::Array<int> getPendingSongIds();
    int getCurrentSongId();

    void storeAnalyzedSong (int songId, std::unique_ptr<SongItem> song);
    // The analysed copy for the id, handed over; null when there is none.
    std::unique_ptr<SongItem> takeAnalyzedSong (int songId);
    // True when the list was empty before.
    bool addFailedSong (int songId);
    juce::Array<int> takeFailedSongIds();

    void sendProgressMessage (int percent);
    // Logs the song whose analysis was cut short, when there is one.
    void warnUnfinishedImports();

    // Starts the worker when ids are pending and it is not working.
    bool startIfNeeded();
    // 0-10; a running worker changes to it when it takes its next song.
    void setStartPriority (int priority);

    // The analysis of one song (analyseSongFile by default); tests replace it.
    using Analyser = std::function<int (const juce::File&, SongItem&, Functor&)>;
    void setAnalyser (Analyser analyser);

    void run() override;

private:
    ImportAnalyzeThread();
    bool startWorker();
    void finishedSong (int songId, std::unique_ptr<SongItem> copy, int result);

    juce::CriticalSection lock;
    juce::Array<int> pendingIds;
    int currentSongId = -1;
    std::map<int, std::unique_ptr<SongItem>> analysedSongs;
    juce::Array<int> failedIds;
    juce::String currentFileName;
    int startPriority = 0;
    bool runEnding = false; // the worker found the queue empty and is leaving
    Analyser analyser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImportAnalyzeThread)
};

// The old 0-10 priority scale on the framework's priorities.
juce::Thread::Priority threadPriorityFor (int priority);

bool startImportThreadIfNeeded();
// Asks the thread to stop, waits up to 3000 ms, and deletes it.
void stopImportThread();
void setImportThreadPriority (int priority);
void setImportThreadPriorityLow();
void setImportThreadPriorityNormal();
