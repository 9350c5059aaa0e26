#include "online/WebBrowser.h"

#include "common/DesktopOpen.h"
#include "common/ExceptionReporting.h"

#include <pthread.h>
#include <csignal>

namespace
{
const juce::String interceptPrefix ("interceptURL:");
}

// The framework's unloading while hidden sends the view to a blank page, which
// enters the history: Back would then show an empty page. The lessons are
// static files with nothing playing, so they stay loaded; closing the window
// still stops loading.
WebBrowser::WebBrowser() : juce::WebBrowserComponent (Options().withKeepPageLoadedWhenBrowserIsHidden()) {}

namespace
{
// The framework ends a web view helper that does not quit in time with
// SIGTERM and then waits for it without limit. A helper forked without exec
// (a program without an application object) would inherit the application's
// SIGTERM handler, which only asks for a shutdown, and the wait would never
// end: forked children take the default actions again.
[[maybe_unused]] const bool childSignalsReset = [] {
    pthread_atfork (nullptr, nullptr, [] {
        std::signal (SIGTERM, SIG_DFL);
        std::signal (SIGINT, SIG_DFL);
    });
    return true;
}();
} // namespace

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
