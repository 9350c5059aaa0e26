#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The lessons window ("Quillmoor Lessons"): the tutorial pages shipped in the
// resources' "learn" folder. Closing it only hides it; the main window keeps it.
class WebPortalWindow : public juce::DocumentWindow
{
public:
    WebPortalWindow();
    ~WebPortalWindow() override;

    // Opens the first lesson page.
    void showOpeningPage();
    // The page shown last; none before showOpeningPage.
    juce::File getShownPage() const { return shownPage; }
    static juce::File getOpeningPage();

    void closeButtonPressed() override;

private:
    juce::File shownPage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebPortalWindow)
};

// Opens the product's readme web page in the user's browser.
void openReadmePage();
// Its address, a value of the build.
juce::URL getReadmeAddress();
