#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Credits;

// The about box: name, logo, version and a credits list that scrolls by itself
// (top to bottom in 20 s, then back to the top), shown as a modal dialog.
class AboutWindow : public juce::Component, public juce::Timer
{
public:
    AboutWindow();
    ~AboutWindow() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Shows the box modally ("About", Escape closes it); returns when it closes.
    void showAsDialog();

    double getScrollPosition() const noexcept { return scrollSteps * scrollStep; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::TextEditor& getVersionField() noexcept { return versionField; }

    static constexpr int tickMs = 20;
    static constexpr double scrollStep = 0.001;
    static constexpr int stepsPerPass = 1000;

    // One step of the credits' scrolling (every 20 ms).
    void timerCallback() override;

private:

    Credits* credits; // the viewport's content
    int scrollSteps = 100; // the position in steps, so 900 ticks land exactly on the end
    juce::TextEditor versionField { "version text editor" };
    juce::Label versionLabel { "version label", "Version:" };
    juce::Viewport viewport { "new viewport" };
    juce::Image logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
