#pragma once

#include "online/PasswordTextEditor.h"
#include "shell/WebMessenger.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The SoundCloud log-in form: sends the token request and ends the enclosing
// modal dialog with 1 after a login, 1234 after "Cancel".
class SoundCloudLogin : public juce::Component, public WebMessenger, public juce::Button::Listener
{
public:
    static constexpr int loggedInResult = 1;
    static constexpr int cancelledResult = 1234;

    SoundCloudLogin();
    ~SoundCloudLogin() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void webMessageProgress (WebMessage*) override;
    void webMessageReceived (WebMessage*) override;

    // The panels' label style: plain font, black in-place editor text, not editable.
    static void setUpLabel (juce::Label&, const juce::String& text, float fontHeight);

    // Waiting for a reply (fields disabled, progress shown).
    bool isWaiting() const { return progressBar->isVisible(); }
    juce::String getStatusText() const { return statusLabel->getText(); }

private:
    void endDialog (int result);
    void returnToIdle();

    double progress = 0.0;
    std::unique_ptr<juce::TextButton> logInButton;
    std::unique_ptr<juce::TextEditor> username;
    std::unique_ptr<juce::Label> emailLabel;
    std::unique_ptr<PasswordTextEditor> password;
    std::unique_ptr<juce::Label> passwordLabel;
    std::unique_ptr<juce::ProgressBar> progressBar;
    std::unique_ptr<juce::TextButton> cancelButton;
    std::unique_ptr<juce::Label> statusLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundCloudLogin)
};
