// The lessons window at the application's start, and its web view's helper
// processes at the application's end.
#include "common/Settings.h"
#include "online/WebPortalWindow.h"
#include "shell/BrevandApplication.h"
#include "shell/MainWindow.h"
#include "support/ApplicationProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace testing_support;

namespace
{
// The processes whose parent is `parent`.
juce::Array<int> childrenOf (int parent)
{
    juce::Array<int> children;
    for (const auto& dir : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        if (! dir.getFileName().containsOnly ("0123456789"))
            continue;
        const auto stat = dir.getChildFile ("stat").loadFileAsString();
        // "pid (name) state ppid ...": the name may hold blanks, so read after its ")".
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
        if (fields.size() > 2 && fields[1] != "Z" && fields[2].getIntValue() == parent)
            children.add (dir.getFileName().getIntValue());
    }
    return children;
}

// `pid` and every process below it.
juce::Array<int> processTree (int pid)
{
    juce::Array<int> tree { pid };
    for (int i = 0; i < tree.size(); ++i)
        tree.addArray (childrenOf (tree[i]));
    return tree;
}

bool isRunning (int pid)
{
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
    return fields.size() > 1 && fields[0] != "Z";
}

bool waitUntil (std::function<bool()> done, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 20)
    {
        if (done())
            return true;
        juce::Thread::sleep (20);
    }
    return done();
}

void writeShowAtStartup (bool show)
{
    Settings::initSettings();
    Settings::setShowQuickStartAtStartup (show);
    Settings::shutdownSettings();
}

class LessonsAtStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs a display (the suite runs under xvfb-run)";
    }
    void TearDown() override
    {
        for (int sig : { SIGSEGV, SIGINT, SIGBUS, SIGFPE, SIGILL, SIGTERM })
            std::signal (sig, SIG_DFL);
    }
};
} // namespace

// Each start obeys the setting as the last run left it, and quitting ends the
// web view's processes.
TEST_F (LessonsAtStart, EachStartObeysTheSettingAndQuitEndsTheWebView)
{
    const auto before = childrenOf (getpid());
    for (const bool show : { true, false })
    {
        SCOPED_TRACE (show ? "shown at start" : "not shown at start");
        writeShowAtStartup (show);
        {
            BrevandApplication app;
            app.initialise ({});
            ASSERT_TRUE (runMessageLoopUntil ([] {
                auto* main = MainWindow::getCurrent();
                return main != nullptr && main->isVisible();
            }, 20000));
            runMessageLoopUntil ([] { return false; }, 200);
            auto* lessons = dynamic_cast<WebPortalWindow*> (MainWindow::getCurrent()->getLessonsWindow());
            EXPECT_EQ (lessons != nullptr && lessons->isVisible(), show);
            if (show && lessons != nullptr)
            {
                EXPECT_EQ (lessons->getShownPage(), WebPortalWindow::getOpeningPage());
                EXPECT_GT (childrenOf (getpid()).size(), before.size()) << "the web view's helper runs";
            }
            app.shutdown();
        }
        EXPECT_TRUE (waitUntil ([&] { return childrenOf (getpid()) == before; }, 5000))
            << childrenOf (getpid()).size() << " processes left";
    }
}

// SIGTERM ends the application by its fatal path, without closing windows:
// the web view's helper and its own processes end with it.
TEST_F (LessonsAtStart, NoWebViewProcessOutlivesTheApplicationAfterSigterm)
{
    writeShowAtStartup (true);
    juce::InterProcessLock launchLock ("torvo-tests-application");
    ASSERT_TRUE (launchLock.enter());
    AppFolders::logFile().deleteFile();
    const pid_t pid = launchApplication();
    ASSERT_GT (pid, 0);

    // The helper and the web engine's processes below it.
    juce::Array<int> tree;
    const bool started = waitUntil ([&] {
        tree = processTree (pid);
        return logContains ("Main window shown") && tree.size() >= 3;
    }, 30000);
    if (! started)
        kill (pid, SIGKILL);
    ASSERT_TRUE (started) << tree.size() << " processes; log:\n" << AppFolders::logFile().loadFileAsString();

    ASSERT_EQ (kill (pid, SIGTERM), 0);
    const int status = waitForExit (pid, 15000);
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGTERM) << status;
    tree.removeFirstMatchingValue (pid);
    EXPECT_TRUE (waitUntil ([&] {
        for (int p : tree)
            if (isRunning (p))
                return false;
        return true;
    }, 5000)) << "a web view process outlived the application";
    for (int p : tree)
        if (isRunning (p))
            kill (p, SIGKILL);
}
