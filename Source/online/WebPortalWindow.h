#pragma once

#include "shell/MainPanes.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The lessons window ("Quillmoor Lessons"): the tutorial pages shipped in the
// resources' "learn" folder. Closing it only hides it; the main window keeps it.
class WebPortalWindow : public juce::DocumentWindow, public MainPanes::LessonsPane
{
public:
    WebPortalWindow();
    ~WebPortalWindow() override;

    // Opens the first lesson page.
    void showOpeningPage() override;
    juce::DocumentWindow& getWindow() noexcept override { return *this; }
    // The page shown last; none before showOpeningPage.
    juce::File getShownPage() const { return shownPage; }
    static juce::File getOpeningPage();

    void closeButtonPressed() override;

private:
    juce::File shownPage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebPortalWindow)
};
