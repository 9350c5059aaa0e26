// SIGTERM is how a desktop session ends applications at logout: at any moment
// of a run with a full library the application must log it, save and end by
// the signal, well within its watchdog, leaving a store that reads whole.
#include "common/ReplacingFileWriter.h"
#include "common/TextBridge.h"
#include "library/LibraryManager.h"
#include "support/ApplicationProcess.h"
#include "support/LegacyFixtures.h"
#include "support/LibraryFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

using namespace testing_support;

namespace
{
constexpr int songCount = LibraryManager::songLimit;
constexpr int exitLimitMs = 8000; // the watchdog ends the process after 10 s

juce::File songFile()
{
    auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("music/song.wav");
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("stands for a song");
    return file;
}

// Writes the full store through the library itself.
void writeFullStore()
{
    createWxAppInstance();
    auto* library = LibraryManager::getInstance();
    const auto file = songFile();
    juce::OwnedArray<SongItem> items;
    for (int i = 0; i < songCount; ++i)
        items.add (new SongItem (-1, analysedSongRecord (i, file)));
    library->addSongs (items);
    AppFolders::dataFolder().createDirectory();
    ASSERT_TRUE (library->saveDocument (LibraryManager::getLibraryFile()).wasOk());
    LibraryManager::deleteInstance();
    deleteWxAppInstance();
}

// How many songs the store holds when it reads whole, else -1.
int songsInStore()
{
    createWxAppInstance();
    auto* library = LibraryManager::getInstance();
    juce::FileInputStream in (LibraryManager::getLibraryFile());
    const int result = in.openedOk() ? library->loadFromStream (in) : -1;
    const int songs = result == 0 ? library->getNumSongs() : -1;
    LibraryManager::deleteInstance();
    deleteWxAppInstance();
    return songs;
}

juce::StringArray temporaries()
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (AppFolders::dataFolder(), false, "*", juce::File::findFiles))
        if (ReplacingFileWriter::isTemporaryFileName (entry.getFile().getFileName()))
            names.add (entry.getFile().getFileName());
    return names;
}

juce::MemoryBlock storeBytes()
{
    juce::MemoryBlock bytes;
    LibraryManager::getLibraryFile().loadFileAsData (bytes);
    return bytes;
}

class SignalShutdown : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs a display (the suite runs under xvfb-run)";
        AppFolders::logFile().deleteFile();
    }

    // Starts the application and waits until it runs as the one instance (its
    // log begins). A launch that met an instance of another test run hands its
    // command line over and ends at once: it is tried again.
    pid_t launch()
    {
        // One instance runs per machine user: test runs side by side take turns
        // (fixtures are made before, outside the turn).
        EXPECT_TRUE (launchLock.enter());
        for (int attempt = 0; attempt < 40; ++attempt)
        {
            AppFolders::logFile().deleteFile();
            const pid_t pid = launchApplication();
            EXPECT_GT (pid, 0);
            for (int waited = 0; waited < 30000; waited += 2)
            {
                if (logContains ("Quillmoor Torvo! - Version: "))
                    return pid;
                int status = 0;
                if (waitpid (pid, &status, WNOHANG) == pid)
                    break;
                juce::Thread::sleep (2);
            }
            juce::Thread::sleep (500);
        }
        ADD_FAILURE() << "the application never ran as the one instance";
        return -1;
    }

    // Sends SIGTERM and checks that the process logs it and ends by it in time.
    void terminate (pid_t pid, const char* moment)
    {
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_EQ (kill (pid, SIGTERM), 0);
        const int status = waitForExit (pid, 15000);
        const auto ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - sent).count();
        std::cout << "SIGTERM " << moment << ": ended " << juce::roundToInt (ms) << " ms later" << std::endl;
        ASSERT_NE (status, -1) << moment << ": did not end";
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGTERM) << moment << ": status " << status;
        EXPECT_LT (ms, exitLimitMs) << moment;
        const auto log = AppFolders::logFile().loadFileAsString();
        EXPECT_TRUE (log.contains ("exception --> Signal Caught --> 15")) << moment << ", log:\n" << log;
    }

    juce::InterProcessLock launchLock { "torvo-tests-application" };
};
} // namespace

TEST_F (SignalShutdown, DuringTheLoadTheStoreStaysWhole)
{
    writeFullStore();
    const auto before = storeBytes();

    const pid_t pid = launch();
    // A loaded machine may keep this process from seeing the load: the signal
    // then comes later, and the store must be whole all the same.
    const bool duringTheLoad = waitForOpenFile (pid, "libman_datastore_v17.tlf", 10000);
    terminate (pid, duringTheLoad ? "during the load" : "after the load (the load was not seen)");
    if (duringTheLoad)
    {
        EXPECT_FALSE (logContains ("Main window shown")) << "the load was not broken off";
    }

    EXPECT_EQ (songsInStore(), songCount);
    EXPECT_TRUE (storeBytes() == before) << "the same library saved, byte for byte";
    EXPECT_EQ (temporaries(), juce::StringArray());
}

TEST_F (SignalShutdown, RightAfterTheWindowShows)
{
    writeFullStore();
    const pid_t pid = launch();
    ASSERT_TRUE (waitForLogLine ("Main window shown", 30000));
    terminate (pid, "after the window showed");
    EXPECT_EQ (songsInStore(), songCount);
    EXPECT_EQ (temporaries(), juce::StringArray());
}

// The import is broken off and nothing is saved from it: the old library stays
// as it was, to be imported whole at the next start.
TEST_F (SignalShutdown, DuringALegacyImportTheOldLibraryStaysForTheNextStart)
{
    const auto file = songFile();
    std::vector<songinfo_t> records;
    for (int i = 0; i < songCount; ++i)
        records.push_back (analysedSongRecord (i, file));
    const auto mixlist = writeMixlist (AppFolders::dataFolder().getChildFile ("mixlist.data"), 15, 0.0, records, {});
    juce::MemoryBlock legacyBytes;
    mixlist.loadFileAsData (legacyBytes);

    pid_t pid = launch();
    const bool duringTheImport = waitForOpenFile (pid, "mixlist.data", 10000);
    terminate (pid, duringTheImport ? "during the legacy import" : "after the legacy import (the import was not seen)");
    const int saved = songsInStore();
    EXPECT_TRUE (saved == -1 || saved == songCount) << saved << " songs saved";
    juce::MemoryBlock after;
    mixlist.loadFileAsData (after);
    EXPECT_TRUE (after == legacyBytes);
    EXPECT_EQ (temporaries(), juce::StringArray());

    pid = launch();
    ASSERT_TRUE (waitForLogLine ("Main window shown", 60000));
    terminate (pid, "after the legacy import");
    EXPECT_EQ (songsInStore(), songCount);
}

// A second signal during the save ends the process at once; the older store
// stays as it was and the next start removes the save's temporary file.
TEST_F (SignalShutdown, ASecondSignalDuringTheSaveKeepsTheOlderStore)
{
    writeFullStore();
    const auto before = storeBytes();

    pid_t pid = launch();
    ASSERT_TRUE (waitForLogLine ("Main window shown", 30000));
    ASSERT_EQ (kill (pid, SIGTERM), 0);
    ASSERT_TRUE (waitForOpenFile (pid, ".torvo-tmp-", 10000)) << "the save never started";
    ASSERT_EQ (kill (pid, SIGTERM), 0);
    const int status = waitForExit (pid, 15000);
    EXPECT_TRUE (WIFSIGNALED (status) || WIFEXITED (status)) << status;
    EXPECT_TRUE (storeBytes() == before);
    EXPECT_EQ (songsInStore(), songCount);

    pid = launch();
    ASSERT_TRUE (waitForLogLine ("Main window shown", 30000));
    EXPECT_TRUE (logContains ("Removed the unfinished temporary file")) << AppFolders::logFile().loadFileAsString();
    EXPECT_EQ (temporaries(), juce::StringArray());
    terminate (pid, "after a broken-off save");
    EXPECT_EQ (songsInStore(), songCount);
}
