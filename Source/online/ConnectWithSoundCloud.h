#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SoundCloudLogin;

// The SoundCloud panel: title, logo and the "Log In" tab, for a modal dialog.
class ConnectWithSoundCloud : public juce::Component
{
public:
    ConnectWithSoundCloud();
    ~ConnectWithSoundCloud() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    SoundCloudLogin* getLogin() const;

private:
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::TabbedComponent> tabs;
    std::unique_ptr<juce::Label> signUpLabel;
    juce::Image logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectWithSoundCloud)
};
