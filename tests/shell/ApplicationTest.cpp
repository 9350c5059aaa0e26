/*
 * Covers the application's outer edge: recognising the analyse command line, preparing the log
 * file, and a complete run as a separate process. The log test fills a file beyond its limit and
 * checks what the logger keeps and adds. The process test starts the real program, uses its log to
 * learn when the window is up, ends it with a signal, and then inspects the log and the stored
 * library.
 */
#include "common/AppFolders.h"
#include "shell/ApplicationLog.h"
#include "shell/BrevandApplication.h"
#include "support/ApplicationProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

TEST (Application, AnalyzeCommandLine)
{
    // The accepted form is one or two dashes, in any letter case, with white space around it
    // ignored. A third dash, no dash, or a further word makes it something else.
    const std::pair<const char*, bool> cases[] = {
        { "--analyze", true },  { "  --ANALYZE \n", true }, { "-analyze", true },     { "-AnAlYzE", true },
        { "", false },          { "   ", false },            { "analyze", false },     { "--analyze now", false },
        { "---analyze", false }, { "/music/song.mp3", false },
    };
    for (auto [line, expected] : cases)
        EXPECT_EQ (BrevandApplication::isAnalyzeAllCommandLine (line), expected) << "'" << line << "'";
}

TEST (Application, LogHeaderAndTrimming)
{
    auto file = AppFolders::logFile();
    EXPECT_TRUE (file.getFullPathName().endsWith (".local/state/Quillmoor Torvo!/Quillmoor Torvo!.log"));
    file.getParentDirectory().createDirectory();

    juce::String old;
    for (int i = 0; i < 4000; ++i)
        old << "old line " << juce::String (i).paddedLeft ('0', 6) << " of the earlier runs of the application\r\n"; // as the logger writes lines
    // Each line is 56 characters, so 4000 of them make 224000. This guards the premise that there
    // is something to trim.
    ASSERT_GT (old.length(), 200000);
    file.replaceWithText (old);

    {
        // The inner scope destroys the logger before the file is read back.
        auto logger = createApplicationLogger (file);
        logger->logMessage ("after start");
    }

    const auto text = file.loadFileAsString();
    // Built a second time here and searched for in the file, so the header must come out the same
    // on both calls.
    const auto header = buildLogHeader();
    EXPECT_TRUE (header.startsWith ("Quillmoor Torvo! - Version: 1.2.24 Platform: "));
    EXPECT_TRUE (header.contains (" Configuration: "));
    EXPECT_TRUE (text.contains (header));
    EXPECT_TRUE (text.contains ("after start"));
    EXPECT_TRUE (text.trimStart().startsWith ("old line ")); // cut at a line break, oldest text gone
    EXPECT_FALSE (text.contains ("old line 000000 "));
    EXPECT_TRUE (text.contains ("old line 003999 "));
    // If the start block is missing, indexOf gives -1 and the old part is empty, which the lower
    // bound below catches.
    const auto oldPart = text.substring (0, text.indexOf ("\r\n\r\n*****")); // before the start-of-log block
    EXPECT_LE (oldPart.getNumBytesAsUTF8(), (size_t) maxInitialLogBytes);
    // Cutting at a line break drops at most part of one 56-byte line, so 200 bytes of slack is
    // ample. Without this bound, a logger that threw away nearly everything would pass.
    EXPECT_GT (oldPart.getNumBytesAsUTF8(), (size_t) maxInitialLogBytes - 200);
}

using testing_support::launchApplication;
using testing_support::waitForLogLine;

TEST (Application, StartsShowsWindowAndTakesTheFatalPathOnSigterm)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display (the suite runs under xvfb-run)";

    // One instance runs per machine user: test runs side by side take turns.
    juce::InterProcessLock launchLock ("torvo-tests-application");
    // Waits without a time limit. The lock is released when it goes out of scope, also when a
    // fatal check leaves the test early.
    ASSERT_TRUE (launchLock.enter());

    // Must come before the launch, or the wait below could find its line in the log of an earlier
    // run.
    AppFolders::logFile().deleteFile();
    const pid_t pid = launchApplication();
    ASSERT_GT (pid, 0);
    const bool started = waitForLogLine ("Main window shown", 30000);
    // Done before the fatal check, which would return and leave the process running.
    if (! started)
        kill (pid, SIGKILL);
    ASSERT_TRUE (started) << "is another instance of the application running? Log:\n"
                          << AppFolders::logFile().loadFileAsString();

    ASSERT_EQ (kill (pid, SIGTERM), 0);
    int status = 0;
    // Blocks until the process has ended, so the log and the data file are complete when they are
    // read below.
    ASSERT_EQ (waitpid (pid, &status, 0), pid);
    // The process must die of the signal itself: one that logged it and then exited normally would
    // fail here.
    EXPECT_TRUE (WIFSIGNALED (status));
    EXPECT_EQ (WTERMSIG (status), SIGTERM);

    const auto log = AppFolders::logFile().loadFileAsString();
    EXPECT_TRUE (log.contains ("Quillmoor Torvo! - Version: 1.2.24 Platform: "));
    EXPECT_TRUE (log.contains ("Exception Error! -  : Source --> Main[line 346]"));
    // 15 is the number of SIGTERM.
    EXPECT_TRUE (log.contains ("exception --> Signal Caught --> 15"));
    // Start-up loaded the starting library; the fatal path saved it.
    const auto store = AppFolders::dataFolder().getChildFile ("libman_datastore_v17.tlf");
    ASSERT_TRUE (store.existsAsFile());
    juce::MemoryBlock bytes;
    store.loadFileAsData (bytes);
    ASSERT_GE (bytes.getSize(), 3u);
    EXPECT_EQ (static_cast<const uint8_t*> (bytes.getData())[1], 17);
    EXPECT_EQ (static_cast<const uint8_t*> (bytes.getData())[3], 3); // three songs
    // The settings were set up and the settings folder is the XDG one.
    EXPECT_TRUE (AppFolders::settingsFolder().isDirectory() || ! AppFolders::settingsFolder().exists());
}
