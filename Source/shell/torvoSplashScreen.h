#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

// The window shown while the application starts: the product artwork on a grey
// panel with the version. It is shown as soon as it is made; its timer only
// sets the version text again, so it never removes itself (the application
// hides it at the end of start-up and the framework deletes it at shutdown).
class torvoSplashScreen : public juce::SplashScreen
{
public:
    torvoSplashScreen();
    ~torvoSplashScreen() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // "Version: " and the application's version, made once.
    static const juce::String& versionText();

    const juce::Label& getVersionLabel() const noexcept { return versionLabel; }

private:
    void timerCallback() override;

    juce::Label versionLabel { "new label", "Version: X.XX.XX" };
    juce::Image artwork;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (torvoSplashScreen)
};
