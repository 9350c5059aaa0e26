/*
 * Checks the background thread that analyses queued songs one after another. The fixture replaces
 * the real analyser with a function that notes each song's id and then does what the test wants:
 * wait at a gate, report progress, succeed or fail. Results travel as messages to a listener, so
 * the tests run the message loop until the expected lines have arrived. The thread keeps finished
 * copies and failed ids until they are taken and leaves the library alone.
 */
#include "library/analysis/Functor.h"
#include "library/import/ImportAnalyzeThread.h"
#include "library/LibraryTestSupport.h"

#include <atomic>
#include <mutex>

using namespace library_testing;
using testing_support::runMessageLoopUntil;

namespace
{
// Every list action of the analysis thread, as its text would read.
struct RecordingListActions : public ListViewActionListener
{
    juce::StringArray lines;
    void songAnalyzed (int sender, int id) override { lines.add ("6 " + juce::String (sender) + " " + juce::String (id)); }
    void songAnalysisFailed (int sender) override { lines.add ("7 " + juce::String (sender)); }
    void songAnalysisProgress (int sender, int id, int percent) override
    {
        lines.add ("8 " + juce::String (sender) + " " + juce::String (id) + " " + juce::String (percent));
    }
};

// A one-shot gate a fake analysis can wait at.
struct Gate
{
    // Manual reset: once opened, the gate stays open for later waits too.
    juce::WaitableEvent event { true };
    void open() { event.signal(); }
    // Waits in steps of 5 ms so that a cancelled analysis can leave. Returns false in that case; a
    // plain endless wait would keep the thread from stopping while the gate is shut.
    bool waitFor (Functor& callback)
    {
        while (! event.wait (5))
            if (callback.shouldCancel())
                return false;
        return true;
    }
};

class AnalysisThreadTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        thread = ImportAnalyzeThread::getInstance();
        ASSERT_NE (thread, nullptr);
        thread->addListener (&actions);
    }
    void TearDown() override
    {
        // The thread goes before the library and before the fixture's members, because the
        // analyser writes to analysed and messages go to actions.
        stopImportThread();
        LibraryTest::TearDown();
    }

    // Songs waiting for their first analysis.
    juce::Array<int> addNewSongs (int count, const juce::String& prefix = "new")
    {
        juce::OwnedArray<SongItem> items;
        for (int i = 0; i < count; ++i)
        {
            auto record = recordFor (songFile (prefix + juce::String (i) + ".wav"));
            // Makes the library report analysis state 1, the state of a song still to be analysed.
            record.inProgress = 1;
            items.add (new SongItem (-1, record));
        }
        return library->addSongs (items);
    }

    void useAnalyser (std::function<int (SongItem&, Functor&)> body)
    {
        // The function runs on the analysis thread, hence the lock. The id is noted before the
        // body runs, so songs that wait or fail count as well, and the lock is released first, so
        // analysedIds can be called while the body waits at a gate.
        thread->setAnalyser ([this, body] (const juce::File&, SongItem& song, Functor& callback) {
            {
                const std::lock_guard<std::mutex> guard (analysedLock);
                analysed.add (song.getId());
            }
            return body (song, callback);
        });
    }

    // Returns a copy, so the caller can compare it after the lock is gone.
    juce::Array<int> analysedIds()
    {
        const std::lock_guard<std::mutex> guard (analysedLock);
        return analysed;
    }

    ImportAnalyzeThread* thread = nullptr;
    RecordingListActions actions;
    std::mutex analysedLock;
    juce::Array<int> analysed;
};

// Builds the text RecordingListActions would record with 256 as the sender: line (8, { 12, 40 })
// is "8 256 12 40".
juce::String line (int code, std::initializer_list<int> args)
{
    juce::StringArray s { juce::String (code), "256" };
    for (int a : args)
        s.add (juce::String (a));
    return s.joinIntoString (" ");
}
} // namespace

TEST_F (AnalysisThreadTest, PrioritiseMovesAnIdToTheFrontOnce)
{
    // Despite its name, removeSong takes out each occurrence of the id and puts one at the front,
    // even for an id that was not queued. From { 1, 2, 1, 3 }, 1 gives { 1, 2, 3 } and 3 gives {
    // 3, 1, 2, 1 }: duplicates of other ids stay.
    const struct
    {
        std::vector<int> queued;
        int prioritised;
        std::vector<int> after;
    } cases[] = {
        { { 1, 2, 3 }, 3, { 3, 1, 2 } },
        { { 1, 2, 3 }, 1, { 1, 2, 3 } },
        { { 1, 2, 3 }, 9, { 9, 1, 2, 3 } },
        { { 1, 2, 1, 3 }, 1, { 1, 2, 3 } },
        { { 1, 2, 1, 3 }, 3, { 3, 1, 2, 1 } },
    };
    for (const auto& c : cases)
    {
        // The thread object is shared by the cases, so what the last one left is popped first.
        while (thread->getNumPending() > 0)
            thread->popNextSong();
        // With false the song is only queued; the thread must not start, or it would take ids away
        // from the list being compared.
        for (int id : c.queued)
            thread->addSong (id, false);
        thread->removeSong (c.prioritised);
        EXPECT_EQ (thread->getPendingSongIds(), juce::Array<int> (c.after.data(), (int) c.after.size()))
            << "prioritised " << c.prioritised;
    }
    EXPECT_FALSE (thread->isThreadRunning());
}

TEST_F (AnalysisThreadTest, PrioritisingTheSongBeingAnalysedChangesNothing)
{
    const auto ids = addNewSongs (3);
    Gate gate;
    useAnalyser ([&] (SongItem&, Functor& callback) { return gate.waitFor (callback) ? 0 : -2255; });
    for (int id : ids)
        thread->addSong (id, false);
    ASSERT_TRUE (startImportThreadIfNeeded());
    // From here the first song is out of the queue and held at the gate, so the pending list
    // cannot change by itself.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return thread->getCurrentSongId() == ids[0]; }));
    // The current song must not be queued again, or it would be analysed twice.
    thread->removeSong (ids[0]);
    EXPECT_EQ (thread->getPendingSongIds(), juce::Array<int> ({ ids[1], ids[2] }));
    thread->removeSong (ids[2]);
    EXPECT_EQ (thread->getPendingSongIds(), juce::Array<int> ({ ids[2], ids[1] }));
    gate.open();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return analysedIds().size() == 3 && ! thread->isThreadRunning(); }));
    EXPECT_EQ (analysedIds(), juce::Array<int> ({ ids[0], ids[2], ids[1] }));
}

TEST_F (AnalysisThreadTest, ResultsAndProgressArriveInOrderAndFailuresInBatches)
{
    const auto ids = addNewSongs (5);
    const juce::Array<int> failing { ids[1], ids[2], ids[4] };
    Gate lastOne;
    useAnalyser ([&] (SongItem& song, Functor& callback) {
        // Holds the last song back. Without this its failure could join the first batch before the
        // test has taken it, and no second announcement would come.
        if (song.getId() == ids[4] && ! lastOne.waitFor (callback))
            return -2255;
        callback (40);
        callback (90);
        song.setBeatTime (500000.0);
        return failing.contains (song.getId()) ? -2255 : 0;
    });
    for (int id : ids)
        thread->addSong (id, true);

    // Eleven lines are 3 for the first song, 3 for the second, 2 for the third, which fails
    // silently, and 3 for the fourth.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return actions.lines.size() >= 11; }));
    const juce::StringArray expected {
        line (8, { ids[0], 40 }), line (8, { ids[0], 90 }), line (6, { ids[0] }),
        line (8, { ids[1], 40 }), line (8, { ids[1], 90 }), line (7, {}), // one message for two failures
        line (8, { ids[2], 40 }), line (8, { ids[2], 90 }),
        line (8, { ids[3], 40 }), line (8, { ids[3], 90 }), line (6, { ids[3] }),
    };
    EXPECT_EQ (actions.lines, expected);

    // The receiver takes the batch; the next failure is announced again.
    EXPECT_EQ (thread->takeFailedSongIds(), juce::Array<int> ({ ids[1], ids[2] }));
    EXPECT_TRUE (thread->takeFailedSongIds().isEmpty());
    lastOne.open();
    // The last song adds two progress lines and one failure line: 11 + 3 = 14.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return actions.lines.size() == 14; }));
    EXPECT_EQ (actions.lines[13], line (7, {}));

    auto copy = thread->takeAnalyzedSong (ids[0]);
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getAnalysisState(), 0);
    // The stored copy is reset to 0 although 90 was the last progress reported.
    EXPECT_EQ (copy->getAnalysisProgress(), 0);
    EXPECT_EQ (copy->getBeatTime(), 500000.0);
    EXPECT_EQ (thread->takeAnalyzedSong (ids[0]), nullptr);
    // A failed song leaves no copy, even though the analyser had already changed its beat time.
    EXPECT_EQ (thread->takeAnalyzedSong (ids[1]), nullptr);
    // The library itself is not touched by the thread.
    EXPECT_EQ (library->getSongCopy (ids[0])->getAnalysisState(), 1);
}

TEST_F (AnalysisThreadTest, SkipsSongsGoneOrAnalysedMeanwhile)
{
    const auto ids = addNewSongs (3);
    const int x = ids[0], y = ids[1], gone = ids[2];
    Gate holdY;
    useAnalyser ([&] (SongItem& song, Functor& callback) {
        // While y waits, the thread cannot reach the second x or gone, which gives the test time
        // to change the library.
        if (song.getId() == y && ! holdY.waitFor (callback))
            return -2255;
        return 0;
    });
    for (int id : { x, y, x, gone })
        thread->addSong (id, true);

    // x's result reaches the library before x's second turn; `gone` is deleted while it waits.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return actions.lines.contains (line (6, { x })); }));
    // The line for x has arrived, so its copy is there to be taken. Storing it sets x to state 0,
    // and that is why its second turn is skipped.
    library->updateSong (x, *thread->takeAnalyzedSong (x));
    library->removeSong (gone);
    holdY.open();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return actions.lines.contains (line (6, { y })) && ! thread->isThreadRunning(); }));
    // Delivers messages still under way, so that a late one about the deleted song would be seen
    // below.
    testing_support::drainMessages();
    EXPECT_EQ (analysedIds(), juce::Array<int> ({ x, y }));
    for (const auto& l : actions.lines)
        EXPECT_NE (juce::StringArray::fromTokens (l, " ", {})[2], juce::String (gone)) << l;
}

TEST_F (AnalysisThreadTest, StartsOnlyWhenSomethingIsPending)
{
    EXPECT_FALSE (startImportThreadIfNeeded());
    EXPECT_FALSE (thread->isThreadRunning());

    // Songs queued one after another as each run ends still all get analysed.
    useAnalyser ([] (SongItem&, Functor&) { return 0; });
    const auto ids = addNewSongs (40);
    for (int id : ids)
    {
        thread->addSong (id, true);
        // Lets the thread finish a run between two additions, so that some songs arrive just as it
        // is ending. A song lost there would leave fewer than 40 ids and the wait would time out.
        juce::Thread::yield();
    }
    ASSERT_TRUE (runMessageLoopUntil ([&] { return analysedIds().size() == ids.size(); }, 10000));
    EXPECT_EQ (analysedIds(), ids);
}

TEST_F (AnalysisThreadTest, StoppingMidSongWarnsAndIdleStopDoesNot)
{
    const auto ids = addNewSongs (2, "Deep House ");
    // Written on the analysis thread and read in the message loop, therefore atomic.
    std::atomic<bool> started { false };
    useAnalyser ([&] (SongItem&, Functor& callback) {
        started = true;
        // The callback returns true once the analysis is cancelled, so this song is certain to be
        // unfinished when the stop comes.
        while (! callback (1))
            juce::Thread::sleep (2);
        return -2255;
    });
    thread->addSong (ids[0], true);
    thread->addSong (ids[1], true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return started.load(); }));

    testing_support::CapturingLogger log;
    stopImportThread();
    EXPECT_EQ (ImportAnalyzeThread::getInstanceWithoutCreating(), nullptr);
    // Exactly one line: the song being analysed is named, the second one, still waiting, is not.
    EXPECT_EQ (log.lines, juce::StringArray ("Import Warning: Song 'Deep House 0.wav' did not finish importing.\n"
                                             "If there were no errors, importing will resume upon next application "
                                             "start."));
    // Still state 1, so the song counts as not yet analysed at the next start.
    EXPECT_EQ (library->getSongCopy (ids[0])->getAnalysisState(), 1);

    // Stopping deleted the singleton, so the old pointer must not be used again. This new thread
    // has no song and stops without a warning.
    thread = ImportAnalyzeThread::getInstance();
    log.lines.clear();
    stopImportThread();
    EXPECT_TRUE (log.lines.isEmpty());
}

TEST (ImportThreadPriority, OldScaleOnFrameworkPriorities)
{
    using P = juce::Thread::Priority;
    const std::pair<int, P> cases[] = { { 0, P::low }, { 5, P::normal }, { 8, P::high }, { 10, P::highest } };
    for (const auto& [old, now] : cases)
        EXPECT_EQ (threadPriorityFor (old), now) << old;
}
