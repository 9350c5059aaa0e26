/*
 * Checks that a later launch passes its command line to the instance already running, and that a
 * dead instance's channel can be claimed again. The early tests call SingleInstance inside the
 * test process, on fixture folders; the later ones start the real application and skip without a
 * display. Those follow the processes through the log file and their exit status, so they wait for
 * the "Main window shown" line before they act on an instance. LaunchedApp keeps a started process
 * from outliving its test.
 */
#include "common/AppFolders.h"
#include "mix/LoadSessionFile.h"
#include "mix/MixSessionDocument.h"
#include "mix/ArrangementManager.h"
#include "common/TextBridge.h"
#include "library/LibraryManager.h"
#include "shell/SingleInstance.h"
#include "support/ApplicationProcess.h"
#include "support/CommandFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/socket.h>
#include <sys/un.h>

using namespace testing_support;

namespace
{
bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

// Ends a launched application at the end of a test, whatever happened.
struct LaunchedApp
{
    explicit LaunchedApp (pid_t p) : pid (p) {}
    ~LaunchedApp()
    {
        // end() leaves -1 here, and kill (-1, ...) would signal every process this user may
        // signal. The check also keeps an already reaped pid from being killed twice.
        if (pid > 0)
        {
            kill (pid, SIGKILL);
            waitForExit (pid, 5000);
        }
    }
    // Returns the raw wait status, to be read with WIFEXITED, WIFSIGNALED and the like. Afterwards
    // the destructor has nothing left to do.
    int end (int signal, int timeoutMs = 20000)
    {
        kill (pid, signal);
        const int status = waitForExit (pid, timeoutMs);
        pid = -1;
        return status;
    }
    pid_t pid;
};
} // namespace

TEST (SingleInstance, CommandLineMadeAbsoluteQuotedAndSplitBack)
{
    const juce::File work ("/home/dj/sets");
    // Relative names are joined to the work folder, a path with a space gains quotes, the option
    // passes unchanged and the empty argument disappears, so five arguments give four words.
    const auto line = SingleInstance::makeCommandLine ({ "a.wav", "my songs/b c.mp3", "/abs/x.msf", "--analyze", "" }, work);
    EXPECT_EQ (line, "/home/dj/sets/a.wav \"/home/dj/sets/my songs/b c.mp3\" /abs/x.msf --analyze");
    EXPECT_EQ (SingleInstance::splitCommandLine (line),
               juce::StringArray ({ "/home/dj/sets/a.wav", "\"/home/dj/sets/my songs/b c.mp3\"", "/abs/x.msf", "--analyze" }));
    // A run of blanks, tabs or line ends counts as one separator and yields no empty words. Inside
    // quotes both spaces survive, and the quotes stay on the word.
    EXPECT_EQ (SingleInstance::splitCommandLine ("  a\t\"b  c\"\r\nd  "), juce::StringArray ({ "a", "\"b  c\"", "d" }));
    EXPECT_TRUE (SingleInstance::splitCommandLine (" \t\n").isEmpty());
}

TEST (SingleInstance, OnlyThePeersOwnUserIsAllowed)
{
    EXPECT_TRUE (SingleInstance::Listener::isPeerAllowed (getuid()));
    EXPECT_FALSE (SingleInstance::Listener::isPeerAllowed (getuid() + 1));
    // Root is refused like any other user. When the tests run as root, 0 is their own id, so 65534
    // is tried instead.
    EXPECT_FALSE (SingleInstance::Listener::isPeerAllowed (0 == getuid() ? 65534 : 0));
}

TEST (SingleInstance, SecondClaimHandsItsTextOverAndAStaleSocketIsReplaced)
{
    FixtureFolder fixture;
    const auto folder = fixture.file ("channel");

    // A socket file left by a killed instance: nobody holds the lock.
    {
        ASSERT_TRUE (folder.createDirectory());
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        // Zero-initialised because the copy below writes no terminator; the path ends at the first
        // untouched byte of sun_path.
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = folder.getChildFile ("instance.sock").getFullPathName().toStdString();
        std::copy (path.begin(), path.end(), address.sun_path);
        // bind creates the socket file, and closing the descriptor does not remove it, which
        // leaves the same trace as a killed process.
        ASSERT_EQ (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
        ::close (fd);
        ASSERT_TRUE (folder.getChildFile ("instance.sock").exists());
    }

    auto first = SingleInstance::claimOrHandOver (folder, "ignored");
    ASSERT_EQ (first.claim, SingleInstance::Claim::first) << first.error;
    EXPECT_EQ (folder.getFullPathName().isNotEmpty(), true);
    struct stat info {};
    ASSERT_EQ (::stat (folder.getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file type bits: a folder's 040700 becomes 0700, access for the owner
    // alone.
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    // Filled by the listener's callback while the test reads it, so both sides take the lock and
    // the reader gets a copy.
    juce::StringArray received;
    juce::CriticalSection lock;
    first.listener->start ([&] (const juce::String& text) {
        const juce::ScopedLock sl (lock);
        received.add (text);
    });

    const auto start = juce::Time::getMillisecondCounter();
    auto second = SingleInstance::claimOrHandOver (folder, "/music/a b.wav");
    EXPECT_EQ (second.claim, SingleInstance::Claim::handedOver) << second.error;
    EXPECT_EQ (second.listener, nullptr);
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 2000u);
    // The receipt goes out before the text is handed on.
    const auto receivedText = [&] {
        const juce::ScopedLock sl (lock);
        return received;
    };
    // Polls for up to 200 x 5 ms, one second, and stops at the first text.
    for (int i = 0; i < 200 && receivedText().isEmpty(); ++i)
        juce::Thread::sleep (5);
    EXPECT_EQ (receivedText(), juce::StringArray ({ "/music/a b.wav" }));

    // Too long a text is refused whole: no receipt.
    EXPECT_FALSE (SingleInstance::sendToRunningInstance (
        folder, juce::String::repeatedString ("x", (int) SingleInstance::maxMessageBytes + 1), 500));

    // Once the first lets go, the next claim is the instance.
    first.listener.reset();
    // Destroying the listener removes its socket file, so unlike the first claim, the third finds
    // no stale one.
    EXPECT_FALSE (folder.getChildFile ("instance.sock").exists());
    auto third = SingleInstance::claimOrHandOver (folder, {});
    EXPECT_EQ (third.claim, SingleInstance::Claim::first) << third.error;
}

TEST (SingleInstance, AFolderOfAnotherShapeIsRefused)
{
    FixtureFolder fixture;
    const auto notAFolder = fixture.file ("plain file");
    notAFolder.replaceWithText ("x");
    const auto result = SingleInstance::claimOrHandOver (notAFolder, {});
    EXPECT_EQ (result.claim, SingleInstance::Claim::failed);
    EXPECT_TRUE (result.error.isNotEmpty());
}

TEST (SingleInstance, ASecondLaunchElsewhereHandsARelativePathOverAndEnds)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display (the suite runs under xvfb-run)";
    FixtureFolder elsewhere;
    elsewhere.file ("new song.wav").replaceWithText ("not audio");

    LaunchedApp first (launchApplication());
    ASSERT_TRUE (waitForLogLine ("Main window shown", 30000)) << AppFolders::logFile().loadFileAsString();

    const auto start = juce::Time::getMillisecondCounter();
    // The second process runs in a different folder, so the name must be resolved there before it
    // is handed over; the first instance could not find it from the bare name.
    const pid_t second = launchApplicationWith ({ "new song.wav" }, elsewhere.getFolder());
    const int status = waitForExit (second, 2000);
    ASSERT_NE (status, -1) << "the second launch did not end within 2 s";
    EXPECT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 2000u);

    // The logged path is in quotes because the file name holds a space.
    const auto expected = "Open request: " + elsewhere.file ("new song.wav").getFullPathName().quoted();
    EXPECT_TRUE (waitForLogLine (expected, 5000)) << AppFolders::logFile().loadFileAsString();
}

TEST (SingleInstance, TwoUsersSideBySideAndAKilledInstanceIsTakenOver)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display (the suite runs under xvfb-run)";
    FixtureFolder otherUser;
    const auto otherEnv = userEnvironment (otherUser.getFolder());

    LaunchedApp mine (launchApplication());
    // The other environment gives this process a log under its own folder, and it must keep
    // running rather than hand over to the first.
    LaunchedApp theirs (launchApplicationWith ({}, {}, otherEnv));
    ASSERT_TRUE (waitForLogLine ("Main window shown", 30000));
    ASSERT_TRUE (waitForFileText (logFileUnder (otherUser.getFolder()), "Main window shown", 30000))
        << "the other session's instance did not start beside this one";
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs and its pid once it has ended.
    EXPECT_EQ (waitpid (theirs.pid, &status, WNOHANG), 0) << "the other session's instance ended";

    // Killed without a chance to clean up: the next launch takes over its stale channel.
    mine.end (SIGKILL);
    // The killed instance's log already holds the awaited line; left in place, it would satisfy
    // the wait below before the new launch had shown anything.
    AppFolders::logFile().deleteFile();
    LaunchedApp next (launchApplication());
    EXPECT_TRUE (waitForLogLine ("Main window shown", 30000)) << "the launch after kill -9 did not take over";
}

TEST (SingleInstance, SigtermWritesAnUnsavedWorkSessionTheReaderReads)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display (the suite runs under xvfb-run)";
    LaunchedApp app (launchApplication());
    ASSERT_TRUE (waitForLogLine ("Main window shown", 30000));
    const int status = app.end (SIGTERM);
    // Saving must not turn the signal into an ordinary exit: the parent still has to see a death
    // by SIGTERM.
    ASSERT_TRUE (WIFSIGNALED (status));
    EXPECT_EQ (WTERMSIG (status), SIGTERM);

    const auto saved = AppFolders::documentsFolder().getChildFile ("UnsavedWork.msf");
    ASSERT_TRUE (saved.existsAsFile());
    createWxAppInstance();
    {
        // The inner block destroys the document before the managers it was loaded with are shut
        // down.
        ArrangementManager::getInstance()->createMasterTrack();
        MixSessionDocument document;
        EXPECT_EQ (loadSessionFromFile (saved, document), "");
        drainMessages (20);
    }
    ArrangementManager::shutdown();
    LibraryManager::deleteInstance();
    deleteWxAppInstance();
}
