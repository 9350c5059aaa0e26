/*
 * Builds up and takes down what each main window test needs, and offers short helpers for making
 * edits and for asking or running commands. The window is made last and destroyed first, so the
 * services it uses outlive it. Commands go directly to a target and not through the command
 * manager.
 */
#pragma once

// The main window on a real desktop window with the services it stands on:
// library, arrangement, play head, settings and the command manager, dialogs
// answered from a script. The window is made active before a test starts; a
// window that does not become active fails the test.
#include "common/Settings.h"
#include "editor/ArrangementNotifier.h"
#include "library/import/ImportAnalyzeThread.h"
#include "mix/EditTestSupport.h"
#include "shell/AppCommands.h"
#include "shell/MainComponent.h"
#include "shell/MainWindow.h"
#include "support/TestEnvironment.h"
#include "timebase/Timebase.h"

#include <gtest/gtest.h>

namespace main_window_testing
{
inline bool waitUntilActive (juce::TopLevelWindow& window, int timeoutMs = 5000)
{
    // Asks for the front again on each poll, since a window manager may ignore a single request.
    // The result is false once the time is up.
    return testing_support::runMessageLoopUntil (
        [&] {
            if (! window.isActiveWindow())
                window.toFront (true);
            return window.isActiveWindow();
        },
        timeoutMs);
}

class MainWindowTest : public edit_testing::SessionTest
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            GTEST_SKIP() << "needs a display (the suite runs under xvfb-run)";
        SessionTest::SetUp();
        Settings::initSettings();
        Timebase::create();
        AppCommands::Manager::getInstance();
        makeWindow();
    }

    void TearDown() override
    {
        window.reset();
        // Lets messages still queued by the window run while the singletons deleted below exist.
        testing_support::drainMessages (20);
        ArrangementNotifier::deleteInstance();
        ImportAnalyzeThread::deleteInstance();
        AppCommands::Manager::deleteInstance();
        SessionTest::TearDown();
        Timebase::deleteInstance();
        Settings::shutdownSettings();
    }

    void makeWindow()
    {
        window = std::make_unique<MainWindow>();
        // Counts quit requests, so that closing the window does not end the test program.
        window->setQuitAction ([this] { ++quits; });
        window->setVisible (true);
        // The ASSERT leaves only makeWindow(). Called from a test body, the test is marked as
        // failed but goes on.
        ASSERT_TRUE (waitUntilActive (*window)) << "the main window never became active";
    }

    MixSessionDocument& sessionDocument() { return *window->getDocument(); }
    MainComponent& mainComponent() { return *window->getMainComponent(); }

    // An edit the session document records, so that it has unsaved changes.
    void makeUnsavedChange()
    {
        // The count before the edit is also the insert position, so the new song goes at the end.
        const int before = arrangement->getNumSongs();
        const auto ids = addLibrarySongs (1);
        sessionDocument().songsAddedToList (playlistListType, before, ids);
        ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return arrangement->getNumSongs() == before + 1; }, 20000));
        deliver();
        ASSERT_TRUE (sessionDocument().hasChangedSinceSaved());
    }

    juce::ApplicationCommandInfo describe (juce::ApplicationCommandTarget& target, juce::CommandID id)
    {
        juce::ApplicationCommandInfo info (id);
        target.getCommandInfo (id, info);
        return info;
    }

    static bool isActive (const juce::ApplicationCommandInfo& info)
    {
        // JUCE stores the opposite flag, so a command is active when the disabled bit is clear.
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }
    static bool isTicked (const juce::ApplicationCommandInfo& info)
    {
        return (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;
    }

    bool performOn (juce::ApplicationCommandTarget& target, juce::CommandID id, int keyCode = 0)
    {
        juce::ApplicationCommandTarget::InvocationInfo info (id);
        info.keyPress = juce::KeyPress (keyCode);
        // Calling perform() directly skips the manager's check for disabled commands.
        return target.perform (info);
    }

    // Declared before the window, hence destroyed after it.
    testing_support::ScopedScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window;
    int quits = 0;
};
} // namespace main_window_testing
