#pragma once

#include "online/ChannelToolbar.h"
#include "online/NavigationToolbar.h"
#include "online/WebBrowser.h"

// The lessons window's content: the web view, the channel and navigation
// toolbars and the "Show at Startup" switch.
class WebPortal : public juce::Component, public juce::Button::Listener
{
public:
    WebPortal();
    ~WebPortal() override;

    // Index 1 to 5: "opening.html" ... "social_container.html"; others do nothing.
    void showPortalPage (int index);
    void loadLearnPage (const juce::String& pageFile);
    void stopBrowsing();

    static juce::String getPageFile (int index);
    // The lesson file last sent to the web view; none before.
    juce::File getShownPage() const { return shownPage; }
    // The shipped lessons folder.
    static juce::File getLearnFolder();

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    WebBrowser& getBrowser() { return *browser; }
    ChannelToolbar& getChannelToolbar() { return *channelToolbar; }
    NavigationToolbar& getNavigationToolbar() { return *navigationToolbar; }
    juce::ToggleButton& getShowAtStartupButton() { return *showAtStartup; }

private:
    std::unique_ptr<WebBrowser> browser;
    std::unique_ptr<ChannelToolbar> channelToolbar;
    std::unique_ptr<NavigationToolbar> navigationToolbar;
    std::unique_ptr<juce::ToggleButton> showAtStartup;
    juce::Image background;
    juce::File shownPage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebPortal)
};
