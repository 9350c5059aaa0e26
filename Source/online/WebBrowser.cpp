#include "online/WebBrowser.h"

#include "common/DesktopOpen.h"
#include "common/ExceptionReporting.h"

#include <pthread.h>
#include <csignal>
#include <unistd.h>

namespace
{
const juce::String interceptPrefix ("interceptURL:");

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
