/*
 * Lays out a Yes / No row with an optional toggle and turns a click on Yes or No into a stored
 * answer. The answer is set before the owner is hidden, because hiding it lets the waiting caller
 * go on and read wasYesClicked(). Without a click the answer stays false, the same as No.
 */
#include "shell/SongInfoSaveChoice.h"

#include "common/ExceptionReporting.h"

SongInfoSaveChoice::SongInfoSaveChoice (juce::Component* ownerWindow, bool showRememberToggle) : owner (ownerWindow)
{
    yesButton.setButtonText ("Yes");
    noButton.setButtonText ("No");
    rememberToggle.setButtonText ("remember my selection");
    yesButton.setWantsKeyboardFocus (false);
    rememberToggle.setWantsKeyboardFocus (false);
    noButton.setWantsKeyboardFocus (true);
    for (juce::Button* b : { (juce::Button*) &yesButton, (juce::Button*) &noButton, (juce::Button*) &rememberToggle })
    {
        b->addListener (this);
        addChildComponent (b);
    }
    yesButton.setVisible (true);
    noButton.setVisible (true);
    rememberToggle.setVisible (showRememberToggle);
    setSize (360, 25);
}

SongInfoSaveChoice::~SongInfoSaveChoice() = default;

void SongInfoSaveChoice::buttonClicked (juce::Button* button)
{
    guarded ("SongInfoSaveChoice", __LINE__, [this, button] {
        // A click on the toggle ends nothing; its state is read later through
        // shouldRememberChoice().
        if (button != &yesButton && button != &noButton)
            return;
        yesChosen = button == &yesButton;
        if (owner != nullptr)
            owner->setVisible (false);
    });
}

void SongInfoSaveChoice::resized()
{
    const int w = getWidth();
    rememberToggle.setBounds (0, 0, 173, 24);
    yesButton.setBounds (w - 157, 0, 75, 24);
    noButton.setBounds (w - 72, 0, 72, 24);
}
