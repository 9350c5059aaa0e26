// The lessons window in a real window under Xvfb, with the platform's web view.
#include "common/Settings.h"
#include "online/WebPortal.h"
#include "online/WebPortalWindow.h"
#include "support/GuiDriver.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

using testing_support::GuiDriver;
using testing_support::runMessageLoopUntil;

namespace
{
juce::String addressOf (const juce::File& file)
{
    return juce::URL (file).toString (false);
}

// Processes whose parent is this one (the web view's helper among them).
int childProcessCount()
{
    int count = 0;
    for (const auto& dir : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        if (! dir.getFileName().containsOnly ("0123456789"))
            continue;
        const auto stat = dir.getChildFile ("stat").loadFileAsString();
        // "pid (name) state ppid ...": the name may hold blanks, so read after its ")".
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
        if (fields.size() > 2 && fields[2].getIntValue() == (int) getpid())
            ++count;
    }
    return count;
}

// Threads of this process with the given name.
int threadsNamed (const juce::String& name)
{
    int count = 0;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == name)
            ++count;
    return count;
}

// A launcher in place of xdg-open: records its arguments, one file per call.
struct FakeLauncher
{
    FakeLauncher()
    {
        folder.createDirectory();
        const auto script = folder.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\nn=$(ls \"" + calls.getFullPathName() + "\" | wc -l)\n"
                                "printf '%s\\n' \"$#\" \"$@\" > \"" + calls.getFullPathName() + "/call$n\"\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        calls.createDirectory();
        previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        setenv ("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }
    ~FakeLauncher()
    {
        setenv ("PATH", previousPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }
    // Each call's arguments.
    std::vector<juce::StringArray> recorded() const
    {
        std::vector<juce::StringArray> result;
        for (const auto& f : calls.findChildFiles (juce::File::findFiles, false))
        {
            juce::StringArray lines;
            lines.addLines (f.loadFileAsString().trimEnd());
            lines.remove (0); // the count
            result.push_back (lines);
        }
        return result;
    }

    juce::File folder = juce::File::createTempFile ("launcher");
    juce::File calls = folder.getChildFile ("calls");
    juce::String previousPath;
};

class LessonsWindow : public ::testing::Test
{
protected:
    void SetUp() override { Settings::initSettings(); }
    void TearDown() override
    {
        window = nullptr;
        Settings::shutdownSettings();
    }

    WebPortalWindow& open()
    {
        window = std::make_unique<WebPortalWindow>();
        window->centreWithSize (WebPortalWindow::defaultWidth, WebPortalWindow::defaultHeight);
        window->setVisible (true);
        window->showOpeningPage();
        return *window;
    }
    WebBrowser& browser() { return window->getPortal().getBrowser(); }
    bool waitForPage (const juce::String& pageFile, int timeoutMs = 15000)
    {
        const auto address = addressOf (WebPortal::getLearnFolder().getChildFile (pageFile));
        return runMessageLoopUntil ([&] { return browser().getLastLoadedPage() == address; }, timeoutMs);
    }
    void click (juce::Component& c)
    {
        GuiDriver (*window).click (window->getLocalPoint (&c, c.getLocalBounds().getCentre()));
    }
    void clickItem (juce::Toolbar& bar, int itemId)
    {
        for (int i = 0; i < bar.getNumItems(); ++i)
            if (bar.getItemId (i) == itemId)
                return click (*bar.getItemComponent (i));
        FAIL() << "no item " << itemId;
    }

    std::unique_ptr<WebPortalWindow> window;
};
} // namespace

TEST_F (LessonsWindow, ShowsTheOpeningPageEachChannelAndWalksItsHistory)
{
    auto& w = open();
    EXPECT_EQ (w.getName(), "Quillmoor Lessons");
    ASSERT_TRUE (waitForPage ("opening.html")) << browser().getLastLoadedPage();
    EXPECT_TRUE (browser().getLastLoadedPage().startsWith ("file://"));
    EXPECT_TRUE (browser().getLastLoadedPage().endsWith ("/learn/opening.html"));

    // Back and forward without history do nothing.
    juce::StringArray finished;
    browser().onPageFinished = [&] (const juce::String& page) { finished.add (page); };

    clickItem (w.getPortal().getNavigationToolbar(), NavigationToolbar::backId);
    clickItem (w.getPortal().getNavigationToolbar(), NavigationToolbar::forwardId);
    runMessageLoopUntil ([] { return false; }, 600);
    EXPECT_TRUE (finished.isEmpty()) << finished.joinIntoString (" ");
    EXPECT_TRUE (browser().getLastLoadedPage().endsWith ("/learn/opening.html"));

    const char* pages[] = { "opening.html", "mixing101.html", "scratching101.html", "musictheory101.html", "social_container.html" };
    for (int id = 5; id >= 1; --id)
    {
        clickItem (w.getPortal().getChannelToolbar(), id);
        EXPECT_TRUE (waitForPage (pages[id - 1])) << id << " " << browser().getLastLoadedPage();
    }

    clickItem (w.getPortal().getNavigationToolbar(), NavigationToolbar::backId);
    EXPECT_TRUE (waitForPage ("mixing101.html"));
    clickItem (w.getPortal().getNavigationToolbar(), NavigationToolbar::forwardId);
    EXPECT_TRUE (waitForPage ("opening.html"));
}

TEST_F (LessonsWindow, SizeLimitsClosingAndShowingAgain)
{
    auto& w = open();
    auto* limits = w.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 800);
    EXPECT_EQ (limits->getMinimumHeight(), 600);
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ (limits->getMaximumWidth(), area.getWidth());
    EXPECT_EQ (limits->getMaximumHeight(), area.getHeight());
    juce::Rectangle<int> tooSmall (w.getX(), w.getY(), 500, 400);
    limits->checkBounds (tooSmall, w.getBounds(), area, false, false, true, true);
    EXPECT_EQ (tooSmall.getWidth(), 800);
    EXPECT_EQ (tooSmall.getHeight(), 600);

    ASSERT_TRUE (waitForPage ("opening.html"));
    w.getPortal().showPortalPage (3);
    ASSERT_TRUE (waitForPage ("scratching101.html"));
    w.setSize (1000, 700);
    w.closeButtonPressed();
    EXPECT_FALSE (w.isVisible());

    // The shell's showing: centred at 800 x 670, then page 1.
    w.centreAroundComponent (nullptr, WebPortalWindow::defaultWidth, WebPortalWindow::defaultHeight);
    w.setVisible (true);
    w.showOpeningPage();
    EXPECT_EQ (w.getWidth(), 800);
    EXPECT_EQ (w.getHeight(), 670);
    EXPECT_TRUE (waitForPage ("opening.html")) << browser().getLastLoadedPage();
}

TEST_F (LessonsWindow, ShowAtStartupIsWrittenAtOnce)
{
    Settings::setShowQuickStartAtStartup (true);
    auto& w = open();
    auto& toggle = w.getPortal().getShowAtStartupButton();
    EXPECT_EQ (toggle.getButtonText(), "Show at Startup");
    EXPECT_TRUE (toggle.getToggleState());
    click (toggle);
    EXPECT_FALSE (toggle.getToggleState());

    // Read back from the file, as the next start would.
    const auto file = Settings::getUserSettingsFile()->getFile();
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsBinary;
    options.ignoreCaseOfKeyNames = true;
    juce::PropertiesFile again (file, options);
    EXPECT_FALSE (again.getBoolValue ("ShowQuickStartAtStartup", true));

    click (toggle);
    juce::PropertiesFile third (file, options);
    EXPECT_TRUE (third.getBoolValue ("ShowQuickStartAtStartup", false));
}

TEST_F (LessonsWindow, InterceptedLinksGoOutOnlyAsWebAddresses)
{
    FakeLauncher launcher;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto scratch = juce::File::createTempFile ("cwd");
    scratch.createDirectory();
    scratch.setAsCurrentWorkingDirectory();

    WebBrowser browser;
    struct Case
    {
        juce::String link;
        bool loads;
        juce::String handedOver; // empty: nothing launched
    } cases[] = {
        { "interceptURL:https://example.org/a?b=c&d=%20e", false, "https://example.org/a?b=c&d=%20e" },
        { "INTERCEPTURL:http://example.org/B", false, "http://example.org/B" },
        { "intercepturl:https://example.org/lower", false, "https://example.org/lower" },
        { "interceptURL:https://x/$(touch f)", false, "https://x/$(touch f)" },
        { "interceptURL:file:///usr/bin/touch", false, {} },
        { "interceptURL:javascript:alert(1)", false, {} },
        { "interceptURL:/usr/bin/touch", false, {} },
        { "interceptURL:", false, {} },
        { "file:///tmp/page.html?next=interceptURL:https://example.org/", true, {} },
        { "https://example.org/interceptURL:x", true, {} },
        { "about:blank", false, {} }, // the view's own start page never enters the history
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.link.toStdString());
        const auto before = launcher.recorded().size();
        EXPECT_EQ (browser.pageAboutToLoad (c.link), c.loads);
        if (c.handedOver.isNotEmpty())
        {
            ASSERT_TRUE (runMessageLoopUntil ([&] { return launcher.recorded().size() == before + 1; }, 5000));
            runMessageLoopUntil ([] { return false; }, 100);
            const auto calls = launcher.recorded();
            ASSERT_EQ (calls.size(), before + 1); // once
            bool found = false;
            for (const auto& call : calls)
                found = found || (call.size() == 1 && call[0] == c.handedOver);
            EXPECT_TRUE (found) << "one argument, exactly the address";
        }
        else
        {
            runMessageLoopUntil ([] { return false; }, 100);
            EXPECT_EQ (launcher.recorded().size(), before);
        }
    }
    EXPECT_FALSE (scratch.getChildFile ("f").exists());
    EXPECT_EQ (scratch.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    cwd.setAsCurrentWorkingDirectory();
    scratch.deleteRecursively();
}

TEST_F (LessonsWindow, APageLinkingOutStaysAndHandsTheAddressOverOnce)
{
    FakeLauncher launcher;
    auto& w = open();
    ASSERT_TRUE (waitForPage ("opening.html"));
    // A page that follows a link out by itself, as a click would.
    const auto page = juce::File::createTempFile (".html");
    page.replaceWithText ("<html><head><meta http-equiv=\"refresh\" content=\"0; url=interceptURL:https://example.org/out\">"
                          "</head><body>out</body></html>");
    browser().goToURL (addressOf (page));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! launcher.recorded().empty(); }, 15000));
    runMessageLoopUntil ([] { return false; }, 500);
    const auto calls = launcher.recorded();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0], juce::StringArray ("https://example.org/out"));
    EXPECT_EQ (browser().getLastLoadedPage(), addressOf (page));
    w.setVisible (false);
    page.deleteFile();
}

TEST_F (LessonsWindow, NoWebProcessOutlivesTheWindow)
{
    const int before = childProcessCount();
    open();
    ASSERT_TRUE (waitForPage ("opening.html"));
    EXPECT_GT (childProcessCount(), before);
    window = nullptr;
    EXPECT_TRUE (runMessageLoopUntil ([&] { return childProcessCount() == before; }, 5000));
}

// The view's helper keeps sending while a page loads; the window is deleted
// without the loop running in between, as a quit or a crash path would.
TEST_F (LessonsWindow, DeletingTheWindowWhileAPageLoadsEndsAtOnce)
{
    const int before = childProcessCount();
    open();
    ASSERT_TRUE (waitForPage ("opening.html"));
    EXPECT_TRUE (browser().isLinkTakenOver());
    // The framework's reader thread, which polls without pause, has ended.
    EXPECT_TRUE (runMessageLoopUntil ([] { return threadsNamed ("Webview") == 0; }, 2000));
    window->getPortal().showPortalPage (2);
    juce::Thread::sleep (400); // the helper's messages about the new page wait unread
    const auto start = juce::Time::getMillisecondCounter();
    window = nullptr;
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return childProcessCount() == before; }, 5000));
    runMessageLoopUntil ([] { return false; }, 200); // nothing posted by the view runs on a deleted part
}

TEST_F (LessonsWindow, DeletingTheWindowRightAfterOpeningItEndsAtOnce)
{
    const int before = childProcessCount();
    for (int round = 0; round < 2; ++round)
    {
        open();
        if (round == 1)
            juce::Thread::sleep (300); // the helper's first messages wait unread
        const auto start = juce::Time::getMillisecondCounter();
        window = nullptr;
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u) << round;
    }
    EXPECT_TRUE (runMessageLoopUntil ([&] { return childProcessCount() == before; }, 5000));
    runMessageLoopUntil ([] { return false; }, 200);
}
