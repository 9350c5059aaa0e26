#include "online/WebPortalWindow.h"

#include "common/AppFolders.h"
#include "panes/PanePlaceholder.h"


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
