#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

// The lessons' web view. A link "interceptURL:<address>" (any letter case)
// goes to the user's browser instead, and only when the address is http or
// https: anything else (file:, javascript:, a program's path) is refused.
class WebBrowser : public juce::WebBrowserComponent
{
public:
    WebBrowser();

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

private:
    juce::String lastLoaded;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebBrowser)
};
