/*
 * Combines the lesson list, the web view, its back and forward arrows and the startup checkbox in
 * one component. Clicks from all of them arrive in buttonClicked, which sorts them by sender. A
 * channel's item id becomes a page file name, then a file in the learn folder, then an address for
 * the browser; the arrows step through the browser's history instead. The checkbox writes straight
 * to the settings, from which the constructor reads its first state.
 */
#include "online/WebPortal.h"

#include "common/AppFolders.h"
#include "common/ExceptionReporting.h"
#include "common/Settings.h"

#include "TorvoArt.h"

namespace
{
// The order follows the channel ids, which start at 1, so a new channel needs its page at the
// matching place.
constexpr const char* pageFiles[] = { "opening.html", "mixing101.html", "scratching101.html", "musictheory101.html",
                                      "social_container.html" };

} // namespace

WebPortal::WebPortal()
{
    browser = std::make_unique<WebBrowser>();
    addAndMakeVisible (*browser);
    browser->setName ("browser");

    channelToolbar = std::make_unique<ChannelToolbar>();
    addAndMakeVisible (*channelToolbar);
    channelToolbar->setName ("channelToolbar");

    navigationToolbar = std::make_unique<NavigationToolbar>();
    addAndMakeVisible (*navigationToolbar);
    navigationToolbar->setName ("navigationToolbar");

    showAtStartup = std::make_unique<juce::ToggleButton> ("showAtStartup");
    addAndMakeVisible (*showAtStartup);
    showAtStartup->setButtonText ("Show at Startup");
    showAtStartup->addListener (this);
    showAtStartup->setToggleState (true, juce::dontSendNotification);
    showAtStartup->setColour (juce::ToggleButton::textColourId, juce::Colours::white);

    // The application's one background, shared with the main window.
    background = juce::ImageCache::getFromMemory (TorvoArt::main_background_png, TorvoArt::main_background_pngSize);

    // Both toolbars filled themselves in their constructors, so their items are there to be
    // listened to.
    channelToolbar->addItemListener (this);
    navigationToolbar->addItemListener (this);

    setSize (600, 400);
    // Set without notification, since a notified change would reach buttonClicked and write the
    // setting back.
    showAtStartup->setToggleState (Settings::getShowQuickStartAtStartup(), juce::dontSendNotification);
}

WebPortal::~WebPortal()
{
    // Loading stops and the listeners come off while the browser and the toolbars still exist;
    // only then are they deleted.
    browser->stop();
    channelToolbar->removeItemListener (this);
    navigationToolbar->removeItemListener (this);
    browser = nullptr;
    channelToolbar = nullptr;
    navigationToolbar = nullptr;
    showAtStartup = nullptr;
    background = {};
}

juce::String WebPortal::getPageFile (int index)
{
    // Index 3 gives pageFiles[2], "scratching101.html"; 0 and 6 are out of range and give an empty
    // name.
    return index >= 1 && index <= (int) std::size (pageFiles) ? juce::String (pageFiles[index - 1]) : juce::String();
}

juce::File WebPortal::getLearnFolder()
{
    return AppFolders::resourceFolder().getChildFile ("learn");
}

void WebPortal::showPortalPage (int index)
{
    const auto page = getPageFile (index);
    // For an unknown index the current page stays.
    if (page.isNotEmpty())
        loadLearnPage (page);
}

void WebPortal::loadLearnPage (const juce::String& pageFile)
{
    try
    {
        shownPage = getLearnFolder().getChildFile (pageFile);
        // The web view needs a file address: a bare path does not load.
        browser->goToURL (juce::URL (shownPage).toString (false));
    }
    catch (const std::exception& e)
    {
        reportException (e, "WebPortal", 102);
    }
    catch (...)
    {
        reportUnknownException ("WebPortal", 102);
    }
}

void WebPortal::stopBrowsing()
{
    browser->stop();
}

void WebPortal::paint (juce::Graphics& g)
{
    // The picture fills the left column and runs slightly under the browser: at width 600 it spans
    // -6 to 138, and the browser starts at 132.
    const float w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (juce::Colour (128, 128, 128));
    if (background.isValid())
        g.drawImage (background, { w * -0.01f, h * 0.03f, w * 0.24f, h * 0.97f }, juce::RectanglePlacement::stretchToFit);
}

void WebPortal::resized()
{
    const double w = getWidth(), h = getHeight();
    const auto r = [] (double v) { return juce::roundToInt (v); };
    navigationToolbar->setBounds (0, 0, r (w), r (h * 0.03));
    channelToolbar->setBounds (0, r (h * 0.07), r (w * 0.22), r (h * 0.93));
    browser->setBounds (r (w * 0.22), r (h * 0.03), r (w * 0.78), r (h * 0.97));
    // Placed over the lower end of the channel toolbar, in front because it was added later. At
    // height 400 it starts at 384, so its fixed 16 pixels just reach the bottom.
    showAtStartup->setBounds (r (w * 0.005), r (h * 0.96), r (w * 0.2), 16);
}

void WebPortal::buttonClicked (juce::Button* button)
{
    guarded ("WebPortal", __LINE__, [&] {
        if (button == showAtStartup.get())
        {
            Settings::setShowQuickStartAtStartup (showAtStartup->getToggleState());
            return;
        }
        auto* item = dynamic_cast<juce::ToolbarItemComponent*> (button);
        if (item == nullptr)
            return;
        // Ids 1 and 2 occur in both toolbars, so the parent decides what a click means. Separators
        // and spacers have negative ids and are left out.
        if (item->getParentComponent() == channelToolbar.get() && item->getItemId() >= 0)
            showPortalPage (item->getItemId());
        else if (item->getParentComponent() == navigationToolbar.get())
        {
            if (item->getItemId() == NavigationToolbar::backId)
                browser->goBack();
            else if (item->getItemId() == NavigationToolbar::forwardId)
                browser->goForward();
        }
    });
}
