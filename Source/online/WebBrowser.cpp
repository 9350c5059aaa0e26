#include "online/WebBrowser.h"

#include "common/DesktopOpen.h"
#include "common/ExceptionReporting.h"

#include <pthread.h>
#include <csignal>
#include <unistd.h>

namespace
{
const juce::String interceptPrefix ("interceptURL:");
// Asked for right after the start and refused: the framework hands the
// helper's question over while its reader waits at a message boundary, where
// the link can take the messages over.
const juce::String handOverPage ("about:blank?quillmoor-link");

// The framework ends a web view helper that does not quit in time with
// SIGTERM, then waits until the helper has *exited*: one ended by the signal
// itself, or one that kept the application's SIGTERM handler (a helper forked
// without exec, in a program without an application object), would keep it
// waiting for ever. Forked children exit on SIGTERM and take the default
// actions for the rest.
void exitOnTerminate (int)
{
    _exit (0);
}

void resetForkedChild()
{
    std::signal (SIGTERM, exitOnTerminate);
    std::signal (SIGINT, SIG_DFL);
    std::signal (SIGPIPE, SIG_DFL);
}

[[maybe_unused]] const bool childSignalsReset = [] {
    pthread_atfork (nullptr, nullptr, resetForkedChild);
    return true;
}();
} // namespace

// The framework's unloading while hidden sends the view to a blank page, which
// enters the history: Back would then show an empty page. The lessons are
// static files with nothing playing, so they stay loaded; closing the window
// still stops loading.
WebBrowser::WebBrowser() : juce::WebBrowserComponent (Options().withKeepPageLoadedWhenBrowserIsHidden())
{
    // A helper that died (no display, a crash) must not take the application
    // with it: writing to its pipe then fails instead of raising SIGPIPE.
    std::signal (SIGPIPE, SIG_IGN);

    findPipes();
    if (isUsable())
        goToURL (handOverPage);
    else
        juce::Logger::writeToLog ("Lessons: the web view's pipes were not found; closing it may wait for its helper");
}

WebBrowser::~WebBrowser()
{
    guarded ("WebBrowser", __LINE__, [&] {
        bool ranMessages = false;
        if (isUsable() && ! hasTakenOver())
        {
            // Deleted right after the start: take the helper's messages over now.
            ranMessages = true;
            if (hasHelperHungUp())
                takeOver ({});
            else
                goToURL (handOverPage);
            if (! runMessagesUntil ([this] { return hasTakenOver() || hasHelperHungUp(); }, 3000) || ! hasTakenOver())
            {
                juce::Logger::writeToLog ("Lessons: the web view's helper did not answer; closing it anyway");
                takeOver ({});
            }
        }
        // The framework's embedded window posts a callback for each change of
        // the page's window, which must not run once the embed is gone: no
        // more changes are heard, and those already posted run first.
        // Once the application's loop has ended, posted callbacks never run.
        const bool messagesRun = ranMessages || ! juce::MessageManager::getInstance()->hasStopMessageBeenSent();
        // Right after the start the server may still be telling of the
        // embedding in progress: such a late notice gives the embed its
        // page's window back, so it is let go again until nothing is left.
        for (int pass = 0; pass < (messagesRun ? 3 : 1); ++pass)
        {
            for (auto* child : getChildren())
                if (auto* embed = dynamic_cast<juce::XEmbedComponent*> (child))
                    embed->removeClient();
            if (! messagesRun)
                break;
            auto ran = std::make_shared<bool> (false);
            juce::MessageManager::callAsync ([ran] { *ran = true; });
            const auto settled = juce::Time::getMillisecondCounter() + 20;
            runMessagesUntil ([ran, settled] { return *ran && juce::Time::getMillisecondCounter() >= settled; }, 3000);
        }
        release();
    });
}

void WebBrowser::handleHelperMessage (const juce::String& command, const juce::var& params)
{
    // As the framework handles them, on the message thread.
    const auto url = params.getProperty ("url", {}).toString();
    if (command == "pageAboutToLoad")
    {
        const auto decision = params.getProperty ("decision_id", 0);
        if (static_cast<juce::int64> (decision) == 0)
            return;
        juce::DynamicObject::Ptr answer = new juce::DynamicObject();
        answer->setProperty ("decision_id", decision);
        answer->setProperty ("allow", pageAboutToLoad (url));
        send ("decision", juce::var (answer.get()));
    }
    else if (command == "pageFinishedLoading")
        pageFinishedLoading (url);
    else if (command == "windowCloseRequest")
        windowCloseRequest();
    else if (command == "newWindowAttemptingToLoad")
        newWindowAttemptingToLoad (url);
    else if (command == "pageLoadHadNetworkError")
    {
        const auto error = params.getProperty ("error", "Unknown error").toString();
        if (pageLoadHadNetworkError (error))
            goToURL ("data:text/plain," + error);
    }
}

bool WebBrowser::isInterceptedLink (const juce::String& address)
{
    return address.startsWithIgnoreCase (interceptPrefix);
}

juce::String WebBrowser::interceptedAddress (const juce::String& address)
{
    return isInterceptedLink (address) ? address.substring (interceptPrefix.length()) : juce::String();
}

bool WebBrowser::openOutside (const juce::String& address)
{
    // Unparsed, so the browser gets exactly the address the page holds.
    const auto url = juce::URL::createWithoutParsing (address.trim());
    if (! isWebAddressAllowed (url))
    {
        juce::Logger::writeToLog ("Lessons: a link that is not a web address was not opened");
        return false;
    }
    return openOnDesktop (url);
}

bool WebBrowser::pageAboutToLoad (const juce::String& newURL)
{
    return guardedOr (false, "WebBrowser", __LINE__, [&] {
        // The web view starts on a blank page, which would be the first step of
        // the history: Back from the first lesson must do nothing instead.
        if (newURL == "about:blank")
            return false;
        if (newURL == handOverPage)
        {
            if (! hasTakenOver())
                takeOver ([this] (const juce::String& command, const juce::var& params) {
                    handleHelperMessage (command, params);
                });
            return false;
        }
        if (! isInterceptedLink (newURL))
            return true;
        openOutside (interceptedAddress (newURL));
        return false;
    });
}

void WebBrowser::pageFinishedLoading (const juce::String& url)
{
    guarded ("WebBrowser", __LINE__, [&] {
        lastLoaded = url;
        if (onPageFinished)
            onPageFinished (url);
    });
}
