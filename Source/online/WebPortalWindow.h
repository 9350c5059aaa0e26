#pragma once

#include "shell/MainPanes.h"

#include <juce_gui_basics/juce_gui_basics.h>

class WebPortal;

// The lessons window ("Quillmoor Lessons"): the tutorial pages shipped in the
// resources' "learn" folder. Closing it only hides it; the main window keeps it.
class WebPortalWindow : public juce::DialogWindow, public MainPanes::LessonsPane
{
public:
    static constexpr int defaultWidth = 800, defaultHeight = 670;

    WebPortalWindow();
    ~WebPortalWindow() override;

    // Opens the first lesson page.
    void showOpeningPage() override;
    juce::DocumentWindow& getWindow() noexcept override { return *this; }
    static juce::File getOpeningPage();
    // The lesson file the window was last sent to; none before the first showing.
    juce::File getShownPage() const;

    void closeButtonPressed() override;

    WebPortal& getPortal() const { return *portal; }

private:
    WebPortal* portal = nullptr; // owned as the content component

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebPortalWindow)
};
