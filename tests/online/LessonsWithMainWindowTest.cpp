// The main window deleted with the lessons window open and its page loading.
#include "online/WebPortal.h"
#include "online/WebPortalWindow.h"
#include "shell/MainWindowTestSupport.h"
#include "support/MainPanesAccess.h"

using main_window_testing::MainWindowTest;
using testing_support::runMessageLoopUntil;

TEST_F (MainWindowTest, DeletingItWithTheLessonsOpenAndLoadingEndsAtOnce)
{
    window->showLessons();
    auto* lessons = testing_support::lessonsWindowOf (*window);
    ASSERT_NE (lessons, nullptr);
    auto& browser = lessons->getPortal().getBrowser();
    const auto opening = juce::URL (WebPortalWindow::getOpeningPage()).toString (false);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return browser.getLastLoadedPage() == opening; }, 15000));
    lessons->getPortal().showPortalPage (4);
    juce::Thread::sleep (400); // the helper's messages about the new page wait unread

    const auto start = juce::Time::getMillisecondCounter();
    window.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u);
    runMessageLoopUntil ([] { return false; }, 200); // nothing posted by the view runs on a deleted part
}
