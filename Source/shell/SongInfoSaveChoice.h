#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The Yes / No / "remember my selection" row of the song information window's
// "Apply Changes" alert: a choice hides the owner window, ending its modal loop.
class SongInfoSaveChoice : public juce::Component, private juce::Button::Listener
{
public:
    SongInfoSaveChoice (juce::Component* owner, bool showRememberToggle);
    ~SongInfoSaveChoice() override;

    bool wasYesClicked() const noexcept { return yesChosen; }
    bool shouldRememberChoice() const { return rememberToggle.getToggleState(); }

    juce::TextButton& getYesButton() noexcept { return yesButton; }
    juce::TextButton& getNoButton() noexcept { return noButton; }
    juce::ToggleButton& getRememberToggle() noexcept { return rememberToggle; }

    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    juce::Component* const owner;
    bool yesChosen = false;
    juce::TextButton yesButton { "yesButton" };
    juce::TextButton noButton { "new button" };
    juce::ToggleButton rememberToggle { "rememberButton" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongInfoSaveChoice)
};
