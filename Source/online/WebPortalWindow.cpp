#include "online/WebPortalWindow.h"

#include "common/AppFolders.h"
#include "common/DesktopOpen.h"
#include "panes/PanePlaceholder.h"

#ifndef TORVO_README_URL
 #define TORVO_README_URL "https://quillmoor.example/torvo/readme"
#endif

namespace
{
class LessonsPlaceholder : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { paintPanePlaceholder (g, getLocalBounds(), "Quillmoor Lessons"); }
};
} // namespace

WebPortalWindow::WebPortalWindow()
    : juce::DocumentWindow ("Quillmoor Lessons", juce::Colours::white, juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new LessonsPlaceholder(), false);
    setResizable (true, false);
}

WebPortalWindow::~WebPortalWindow() = default;

juce::File WebPortalWindow::getOpeningPage()
{
    return AppFolders::resourceFolder().getChildFile ("learn").getChildFile ("index.html");
}

void WebPortalWindow::showOpeningPage()
{
    shownPage = getOpeningPage();
}

void WebPortalWindow::closeButtonPressed()
{
    setVisible (false);
}

juce::URL getReadmeAddress()
{
    return juce::URL (TORVO_README_URL);
}

void openReadmePage()
{
    openOnDesktop (getReadmeAddress());
}
