#include "online/WebPortalWindow.h"

#include "common/DesktopOpen.h"
#include "online/WebPortal.h"

#ifndef TORVO_README_URL
 #define TORVO_README_URL "https://quillmoor.example/torvo/readme"
#endif

namespace
{
// The smallest work area over the monitors bounds the window (8192 without any).
juce::Rectangle<int> smallestWorkArea()
{
    int w = 0, h = 0;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        w = w == 0 ? display.userArea.getWidth() : juce::jmin (w, display.userArea.getWidth());
        h = h == 0 ? display.userArea.getHeight() : juce::jmin (h, display.userArea.getHeight());
    }
    return { w > 0 ? w : 8192, h > 0 ? h : 8192 };
}
} // namespace

WebPortalWindow::WebPortalWindow() : juce::DialogWindow ("Quillmoor Lessons", juce::Colours::white, true, true)
{
    setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, true);
    portal = new WebPortal();
    setContentOwned (portal, false);
    setSize (defaultWidth, defaultHeight);
    setResizable (true, true);

    const auto maxArea = smallestWorkArea();
    const int minWidth = juce::jmin (860, maxArea.getWidth()), minHeight = juce::jmin (600, maxArea.getHeight());
    setResizeLimits (juce::jmin (defaultWidth, minWidth), juce::jmin (defaultHeight, minHeight), maxArea.getWidth(),
                     maxArea.getHeight());
}

WebPortalWindow::~WebPortalWindow() = default;

juce::File WebPortalWindow::getOpeningPage()
{
    return WebPortal::getLearnFolder().getChildFile (WebPortal::getPageFile (1));
}

void WebPortalWindow::showOpeningPage()
{
    portal->showPortalPage (1);
}

void WebPortalWindow::closeButtonPressed()
{
    setVisible (false);
    portal->stopBrowsing();
}

juce::URL getReadmeAddress()
{
    return juce::URL (TORVO_README_URL);
}

void openReadmePage()
{
    if (! openOnDesktop (getReadmeAddress()))
        juce::Logger::writeToLog ("The readme page could not be opened");
}
