#pragma once

#include "online/WebViewLink.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

// The lessons' web view. A link "interceptURL:<address>" (any letter case)
// goes to the user's browser instead, and only when the address is http or
// https: anything else (file:, javascript:, a program's path) is refused.
// It can be deleted at any time, a page loading or not (see WebViewLink).
class WebBrowser : private WebViewLink, public juce::WebBrowserComponent
{
public:
    WebBrowser();
    ~WebBrowser() override;

    bool pageAboutToLoad (const juce::String& newURL) override;
    void pageFinishedLoading (const juce::String& url) override;

    // The address after the prefix, for an intercepted link; none otherwise.
    static bool isInterceptedLink (const juce::String& address);
    static juce::String interceptedAddress (const juce::String& address);
    // Hands an intercepted address to the desktop when it may leave; false when refused.
    static bool openOutside (const juce::String& address);

    // The last page the view finished loading.
    juce::String getLastLoadedPage() const { return lastLoaded; }
    std::function<void (const juce::String&)> onPageFinished;

    // Whether the helper's messages reach the message thread without the
    // framework's waiting reader (see WebViewLink).
    bool isLinkTakenOver() const noexcept { return hasTakenOver(); }

private:
    void handleHelperMessage (const juce::String& command, const juce::var& params);

    juce::String lastLoaded;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebBrowser)
};
