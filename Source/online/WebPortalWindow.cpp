/*
 * Hosts one WebPortal as the content of a resizable dialog and passes page requests on to it; the
 * window owns the portal, so the raw pointer kept here stays valid for the window's life.
 */
#include "online/WebPortalWindow.h"

#include "common/DesktopOpen.h"
#include "online/WebPortal.h"
#include "shell/MainWindow.h" // the window size limits

WebPortalWindow::WebPortalWindow() : juce::DialogWindow ("Quillmoor Lessons", juce::Colours::white, true, true)
{
    setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, true);
    portal = new WebPortal();
    setContentOwned (portal, false);
    setSize (defaultWidth, defaultHeight);
    setResizable (true, true);

    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    getWindowSizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    // The smaller of default and limit is the minimum: a minimum width of 1000 would become 800.
    setResizeLimits (juce::jmin (defaultWidth, minWidth), juce::jmin (defaultHeight, minHeight), maxWidth, maxHeight);
}

WebPortalWindow::~WebPortalWindow() = default;

juce::File WebPortalWindow::getOpeningPage()
{
    return WebPortal::getLearnFolder().getChildFile (WebPortal::getPageFile (1));
}

juce::File WebPortalWindow::getShownPage() const
{
    return portal->getShownPage();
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
