/*
 * Works through a queue of song ids on one background thread and keeps the outcomes until another
 * thread takes them. For each id, run copies the song out of the library, analyses the copy
 * without holding the lock, then stores it or records a failure before telling the listeners. One
 * lock guards the queue, the results, the file name and the runEnding flag. That flag settles the
 * race between a worker that is leaving and a caller that has just queued an id. The free
 * functions at the end drive the single instance.
 */
#include "library/import/ImportAnalyzeThread.h"

#include "common/LazySingleton.h"
#include "common/ExceptionReporting.h"
#include "library/analysis/AudioAnalyzer.h"
#include "library/LibraryManager.h"
#include "library/analysis/ProgressCallbacks.h"

namespace
{
constexpr int stopTimeoutMs = 3000;

// A function-local static is built on first use, so the lock exists however early the first caller
// comes.
juce::CriticalSection& creationLock()
{
    static juce::CriticalSection lock;
    return lock;
}

LazySingleton<ImportAnalyzeThread> instance;

} // namespace

//==============================================================================
ImportAnalyzeThread* ImportAnalyzeThread::getInstance()
{
    return instance.getOrCreate (creationLock(), [] { return new ImportAnalyzeThread(); });
}

ImportAnalyzeThread* ImportAnalyzeThread::getInstanceWithoutCreating()
{
    return instance.get();
}

void ImportAnalyzeThread::deleteInstance()
{
    instance.destroy (creationLock());
}

ImportAnalyzeThread::ImportAnalyzeThread() : juce::Thread ("Analyzing Songs")
{
    analyser = [] (const juce::File& file, SongItem& song, Functor& callback) {
        BpmDetector::Ptr detector;
        return analyseSongFile (file, song, callback, &detector);
    };
}

// The stop comes first: a worker that is cut short leaves its file name behind, and the warning
// reads that name.
ImportAnalyzeThread::~ImportAnalyzeThread()
{
    stopThread (stopTimeoutMs);
    warnUnfinishedImports();
}

//==============================================================================
void ImportAnalyzeThread::addSong (int songId, bool start)
{
    const juce::ScopedLock sl (lock);
    pendingIds.add (songId);
    if (start)
        startWorker();
}

// With 4, 7, 9, 7 pending, passing 7 gives 7, 4, 9. The current song is left out, since putting it
// back would queue it a second time.
void ImportAnalyzeThread::removeSong (int songId)
{
    const juce::ScopedLock sl (lock);
    if (songId == currentSongId)
        return;
    pendingIds.removeAllInstancesOf (songId);
    pendingIds.insert (0, songId);
}

// An empty queue gives 0, which looks like an id, so run checks for empty first under the same
// lock.
int ImportAnalyzeThread::popNextSong()
{
    const juce::ScopedLock sl (lock);
    return pendingIds.removeAndReturn (0);
}

int ImportAnalyzeThread::getNumPending()
{
    const juce::ScopedLock sl (lock);
    return pendingIds.size();
}

juce::Array<int> ImportAnalyzeThread::getPendingSongIds()
{
    const juce::ScopedLock sl (lock);
    return pendingIds;
}

int ImportAnalyzeThread::getCurrentSongId()
{
    const juce::ScopedLock sl (lock);
    return currentSongId;
}

// A second result for the same id replaces the first and frees it.
void ImportAnalyzeThread::storeAnalyzedSong (int songId, std::unique_ptr<SongItem> song)
{
    const juce::ScopedLock sl (lock);
    analysedSongs[songId] = std::move (song);
}

std::unique_ptr<SongItem> ImportAnalyzeThread::takeAnalyzedSong (int songId)
{
    const juce::ScopedLock sl (lock);
    const auto it = analysedSongs.find (songId);
    if (it == analysedSongs.end())
        return nullptr;
    auto song = std::move (it->second);
    analysedSongs.erase (it);
    return song;
}

// The result tells run whether to announce: failures that join an untaken list are covered by the
// message already sent for its first entry.
bool ImportAnalyzeThread::addFailedSong (int songId)
{
    const juce::ScopedLock sl (lock);
    failedIds.add (songId);
    return failedIds.size() == 1;
}

// Copying and clearing under one lock loses no failure: one that arrives later starts a new list
// and so a new message.
juce::Array<int> ImportAnalyzeThread::takeFailedSongIds()
{
    const juce::ScopedLock sl (lock);
    auto ids = failedIds;
    failedIds.clear();
    return ids;
}

void ImportAnalyzeThread::sendProgressMessage (int percent)
{
    sendAnalysisProgress (analysisThreadListType, getCurrentSongId(), percent);
}

// The name is copied so that the lock is not held while logging. An empty name means no song was
// cut short.
void ImportAnalyzeThread::warnUnfinishedImports()
{
    juce::String name;
    {
        const juce::ScopedLock sl (lock);
        name = currentFileName;
    }
    if (name.isNotEmpty())
        juce::Logger::writeToLog ("Import Warning: Song '" + name + "' did not finish importing."
                                  + "\nIf there were no errors, importing will resume upon next application start.");
}

bool ImportAnalyzeThread::startIfNeeded()
{
    const juce::ScopedLock sl (lock);
    // A thread that still runs but has set runEnding takes no more songs, so it does not count as
    // working.
    if (pendingIds.isEmpty() || (isThreadRunning() && ! runEnding))
        return false;
    return startWorker();
}

void ImportAnalyzeThread::setStartPriority (int priority)
{
    const juce::ScopedLock sl (lock);
    startPriority = priority; // a running worker takes it up with its next song
}

void ImportAnalyzeThread::setAnalyser (Analyser newAnalyser)
{
    const juce::ScopedLock sl (lock);
    analyser = std::move (newAnalyser);
}

// Under the lock. The worker decides to leave under the lock too and takes it
// no more once it has, so waiting for it here cannot deadlock; an id queued in
// that moment thus still gets a worker.
bool ImportAnalyzeThread::startWorker()
{
    if (isThreadRunning())
    {
        if (! runEnding)
            return false;
        waitForThreadToExit (-1);
    }
    // The flag still describes the previous run. Left true, the next start request would wait for
    // a busy worker while holding the lock that worker needs.
    runEnding = false;
    return startThread (threadPriorityFor (startPriority));
}

//==============================================================================
void ImportAnalyzeThread::run()
{
    bool queueEmptied = false;
    guarded ("ImportAnalyzeThread", __LINE__, [&] {
        for (;;)
        {
            int id = -1;
            Analyser analyse;
            juce::Thread::Priority priority;
            {
                const juce::ScopedLock sl (lock);
                // Finding the queue empty and setting runEnding are one locked step, so an id
                // added afterwards sees a leaving worker and gets a new one.
                if (pendingIds.isEmpty())
                {
                    runEnding = queueEmptied = true;
                    return;
                }
                // popNextSong takes the lock again, which works because the framework's
                // CriticalSection is re-entrant. Setting currentSongId in the same step keeps
                // removeSong from queueing this id in between.
                id = currentSongId = popNextSong();
                // A copy, so that setAnalyser can replace the member during an analysis; the new
                // one serves the next song.
                analyse = analyser;
                priority = threadPriorityFor (startPriority);
            }
            // The framework changes a thread's priority only from the thread itself.
            setPriority (priority);
            const auto setFileName = [this] (const juce::String& name) {
                const juce::ScopedLock sl (lock);
                currentFileName = name;
            };

            // Null too when the library no longer holds the id.
            auto* library = LibraryManager::getInstanceWithoutCreating();
            auto copy = library != nullptr ? library->getSongCopy (id) : nullptr;
            if (copy == nullptr || copy->isAnalysisComplete())
            {
                setFileName ({});
                continue;
            }
            if (threadShouldExit())
                return; // the song keeps its state; the next start queues it again

            const auto file = copy->getFile();
            setFileName (file.getFileName());
            int result = analysisFailedStatus;
            {
                ProgressCallback<ImportAnalyzeThread> callback (this);
                result = analyse (file, *copy, callback);
            }
            // This changes the private copy alone. After a failure the copy is dropped and the
            // library's song keeps its state, by which AnalysisResults recognises a new song.
            copy->setAnalysisState (0);
            copy->setAnalysisProgress (0);
            if (result == 0)
            {
                // Stored before the message goes out, so a listener that reacts at once finds the
                // copy.
                storeAnalyzedSong (id, std::move (copy));
                sendSongAnalyzed (analysisThreadListType, id);
            }
            else if (addFailedSong (id))
            {
                sendAnalysisFailed (analysisThreadListType);
            }
            if (threadShouldExit())
                return; // the file name stays for the unfinished-import warning
            setFileName ({});
        }
    });
    // After an emptied queue the lock must not be taken again: startWorker may hold it while
    // waiting for this thread to end. Other exits, such as a stop request, still have to set the
    // flag.
    if (! queueEmptied)
    {
        const juce::ScopedLock sl (lock);
        runEnding = true;
    }
}

//==============================================================================
juce::Thread::Priority threadPriorityFor (int priority)
{
    // 0 is the lowest the framework has short of an idle-only thread, which a
    // busy machine could starve for good.
    if (priority <= 3)
        return juce::Thread::Priority::low;
    // The bands are 0-3, 4-6, 7-8 and 9 upwards, so the two presets at the end, 0 and 5, give low
    // and normal.
    if (priority <= 6)
        return juce::Thread::Priority::normal;
    if (priority <= 8)
        return juce::Thread::Priority::high;
    return juce::Thread::Priority::highest;
}

bool startImportThreadIfNeeded()
{
    auto* thread = ImportAnalyzeThread::getInstance();
    return thread != nullptr && thread->startIfNeeded();
}

void stopImportThread()
{
    // Looked up without creating, so that stopping does not build a thread just to delete it.
    if (auto* thread = ImportAnalyzeThread::getInstanceWithoutCreating())
        if (thread->isThreadRunning())
            thread->stopThread (stopTimeoutMs);
    ImportAnalyzeThread::deleteInstance();
}

void setImportThreadPriority (int priority)
{
    if (auto* thread = ImportAnalyzeThread::getInstance())
        thread->setStartPriority (juce::jlimit (0, 10, priority));
}

void setImportThreadPriorityLow() { setImportThreadPriority (0); }
void setImportThreadPriorityNormal() { setImportThreadPriority (5); }
