/*
 * Drives the export options dialog and the export progress window, using real button clicks for
 * the modal parts. A modal call blocks the test, so clickWhenShown() has to be scheduled before it
 * and then fires from inside the modal loop. The progress tests render a ToneSource and check the
 * result, the files left in a fixture folder and the absence of alerts. Tests that open a window
 * are skipped when DISPLAY is empty.
 */
#include "engine/ExportOptionsWindow.h"
#include "engine/ExportProgressWindow.h"
#include "support/CommandFixtures.h"
#include "support/GuiDriver.h"
#include "support/ToneRenderSource.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
bool haveDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

// The showing button with that text in any top-level window.
juce::Button* findButton (const juce::String& text)
{
    // A std::function is used so that the lambda can call itself by name. The search goes depth
    // first and returns the first match.
    std::function<juce::Button* (juce::Component&)> search = [&] (juce::Component& c) -> juce::Button*
    {
        if (auto* b = dynamic_cast<juce::Button*> (&c); b != nullptr && b->getButtonText() == text && b->isShowing())
            return b;
        for (auto* child : c.getChildren())
            if (auto* found = search (*child))
                return found;
        return nullptr;
    };
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* found = search (*juce::TopLevelWindow::getTopLevelWindow (i)))
            return found;
    return nullptr;
}

// Clicks the button with that text once it shows, from the modal loop.
void clickWhenShown (const juce::String& text, int afterMs = 0)
{
    // Each failed look schedules another after the same delay. With afterMs at 300 the looks come
    // about every 350 ms, without limit, so the button has to appear eventually.
    juce::Timer::callAfterDelay (afterMs + 50, [text, afterMs]
    {
        if (auto* b = findButton (text))
            clickThroughPeer (*b);
        else
            clickWhenShown (text, afterMs);
    });
}
} // namespace

TEST (ExportOptionsWindow, OpensOnMp3AndGivesTheChosenExtension)
{
    ExportOptionsWindow window;
    EXPECT_EQ (window.getFileExtension(), ".mp3");
    // The format box is expected to be the window's first child, so adding another child before it
    // breaks this lookup.
    auto* box = dynamic_cast<juce::ComboBox*> (window.getChildComponent (0));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getText(), "MP3");
    // By default setSelectedId notifies listeners later, so the check that follows needs the
    // extension to come from the box's current choice.
    box->setSelectedId (2);
    EXPECT_EQ (window.getFileExtension(), ".wav");
}

TEST (ExportOptionsWindow, OkClosesTheDialogWithTrue)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (the suite runs under xvfb-run)";
    ExportOptionsWindow window;
    clickWhenShown ("OK");
    EXPECT_TRUE (window.showModal());
}

TEST (ExportProgressWindow, RecordsToTheEndAndKeepsTheRecord)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (the suite runs under xvfb-run)";
    ScopedScriptedDialogs dialogs;
    FixtureFolder folder;
    ToneSource source;
    ExportProgressWindow window (folder.file ("short.wav"), "DJ", &source, 1.0);
    // Blocks in a modal loop until the recording thread has ended, and returns true only if the
    // user did not cancel.
    EXPECT_TRUE (window.runThread (juce::Thread::Priority::normal));
    ASSERT_NE (window.getRecordedSong(), nullptr);
    EXPECT_TRUE (window.getOutputFile().existsAsFile());
    EXPECT_EQ (source.blockSizes, std::set<int> { 1024 }); // no device here
    EXPECT_TRUE (dialogs->alerts.empty());
}

TEST (ExportProgressWindow, CancelLeavesTheOlderFileAndNoRecord)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (the suite runs under xvfb-run)";
    ScopedScriptedDialogs dialogs;
    FixtureFolder folder;
    const auto file = folder.file ("long.mp3");
    ASSERT_TRUE (file.replaceWithText ("the older recording"));

    // A mix far longer than the test: only Cancel ends it.
    ToneSource source;
    // 36000 seconds is a ten-hour mix.
    ExportProgressWindow window (file, "DJ", &source, 36000.0);
    clickWhenShown ("Cancel", 300);
    const auto t0 = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (window.runThread (juce::Thread::Priority::normal));
    // The first click comes about 350 ms in, so the thread must stop by itself a little sooner
    // than the cancel timeout.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - t0, 300 + ExportProgressWindow::cancelTimeoutMs);
    // Shows that Cancel interrupted a render already under way and not one that had yet to start.
    EXPECT_GT (source.blocks, 0);
    EXPECT_EQ (window.getRecordedSong(), nullptr);
    EXPECT_EQ (file.loadFileAsString(), "the older recording");
    // The single file is the older recording, so no partial output remains beside it.
    EXPECT_EQ (folder.getFolder().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
    EXPECT_TRUE (dialogs->alerts.empty());
}
