/*
 * Runs the log-in form as a small two-state machine, idle or waiting for a reply. "Log In" enters
 * the waiting state and sends the token request with this object as receiver; progress and the
 * reply come back through the two webMessage methods. A reply holding a token is stored and closes
 * the dialog, while other replies are shown as text and leave the form ready for another try. The
 * progress bar's visibility is itself the record of the state.
 */
#include "online/SoundCloudLogin.h"

#include "common/ExceptionReporting.h"
#include "online/SimpleJsonParser.h"
#include "online/soundcloud.h"
#include "shell/WebMessage.h"

namespace
{
// Gives both fields the same single-line, editable, empty start. The password's masking character
// is set by its own class, so it is unaffected.
void setUpField (juce::TextEditor& field)
{
    field.setMultiLine (false);
    field.setReturnKeyStartsNewLine (false);
    field.setReadOnly (false);
    field.setScrollbarsShown (true);
    field.setCaretVisible (true);
    field.setPopupMenuEnabled (true);
    field.setText ({});
}

// "expires_in" in whole seconds; 0 when missing or not a number.
int lifetimeMsOf (const juce::String& expiresIn)
{
    const auto text = expiresIn.trim();
    // Digits only, so "-5" and "3.5" count as not a number and give 0.
    if (text.isEmpty() || ! text.containsOnly ("0123456789"))
        return 0;
    // Worked out in 64 bits and capped before the cast: "3600" gives 3600000, while "3000000"
    // would be 3000000000 and becomes 2147483647.
    return (int) juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max(), text.getLargeIntValue() * 1000);
}
} // namespace

void SoundCloudLogin::setUpLabel (juce::Label& label, const juce::String& text, float fontHeight)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (fontHeight, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
}

SoundCloudLogin::SoundCloudLogin()
{
    setName ("SoundCloudLogin");

    logInButton = std::make_unique<juce::TextButton> ("new button");
    addAndMakeVisible (*logInButton);
    logInButton->setButtonText ("Log In");
    logInButton->addListener (this);

    username = std::make_unique<juce::TextEditor> ("username");
    addAndMakeVisible (*username);
    setUpField (*username);

    emailLabel = std::make_unique<juce::Label> ("new label");
    addAndMakeVisible (*emailLabel);
    setUpLabel (*emailLabel, "Your email address", 15.0f);

    password = std::make_unique<PasswordTextEditor> ("password");
    addAndMakeVisible (*password);
    setUpField (*password);

    passwordLabel = std::make_unique<juce::Label> ("new label");
    addAndMakeVisible (*passwordLabel);
    setUpLabel (*passwordLabel, "Password", 15.0f);

    // The bar keeps a reference to this member and reads it on its own timer, so
    // webMessageProgress only has to assign it. The member is declared before the bar and so
    // outlives it.
    progressBar = std::make_unique<juce::ProgressBar> (progress);
    progressBar->setName ("progressBar");
    addAndMakeVisible (*progressBar);

    cancelButton = std::make_unique<juce::TextButton> ("new button");
    addAndMakeVisible (*cancelButton);
    cancelButton->setButtonText ("Cancel");
    cancelButton->addListener (this);

    statusLabel = std::make_unique<juce::Label> ("new label");
    addAndMakeVisible (*statusLabel);
    setUpLabel (*statusLabel, {}, 15.0f);

    // isWaiting() reads this visibility, so the form must start with the bar hidden.
    progressBar->setVisible (false);
    setSize (300, 300);
}

SoundCloudLogin::~SoundCloudLogin()
{
    // Requests still under way hold this object as their receiver, so they are dropped before its
    // controls are destroyed.
    cancelPendingMessages();
}

void SoundCloudLogin::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void SoundCloudLogin::resized()
{
    const int w = getWidth();
    // At the initial width of 300 this is 272, which places the status label at x 150 - 136 = 14.
    const int s = juce::roundToInt (w * 0.9067);
    emailLabel->setBounds (5, 24, 160, 24);
    username->setBounds (15, 48, 272, 24);
    passwordLabel->setBounds (5, 80, 104, 24);
    password->setBounds (15, 104, 272, 24);
    cancelButton->setBounds (w - 197, 149, 88, 24);
    logInButton->setBounds (w - 99, 149, 88, 24);
    progressBar->setBounds (103, 192, 184, 21);
    statusLabel->setBounds (w / 2 - s / 2, 240, s, 24);
}

void SoundCloudLogin::buttonClicked (juce::Button* button)
{
    guarded ("SoundCloudLogin", __LINE__, [&] {
        if (button == logInButton.get())
        {
            // Enters the waiting state before sending, so a refusal below can be undone by the
            // same returnToIdle() that a reply uses.
            progressBar->setVisible (true);
            username->setEnabled (false);
            password->setEnabled (false);
            if (soundcloud::requestToken (username->getText(), password->getText(), this) < 0)
            {
                // Refused before sending: no reply will come to end the wait.
                returnToIdle();
                statusLabel->setText ("SoundCloud is not configured.", juce::dontSendNotification);
            }
        }
        else if (button == cancelButton.get())
        {
            // Drops the request first, so that a late reply cannot store a token after the user
            // has cancelled.
            cancelPendingMessages();
            endDialog (cancelledResult);
        }
    });
}

void SoundCloudLogin::webMessageProgress (WebMessage* message)
{
    progress = message->getProgress();
}

void SoundCloudLogin::webMessageReceived (WebMessage* message)
{
    guarded ("SoundCloudLogin", __LINE__, [&] {
        const auto reply = message->getResponseData().toString();
        const SimpleJsonParser parser (reply);
        // Only the presence of the token key decides success; the message's status is not looked
        // at.
        const bool loggedIn = parser.containsKey (soundcloud::accessTokenKey());
        returnToIdle();
        if (loggedIn)
        {
            // The token is stored before the dialog ends, so code that continues on loggedInResult
            // finds it in place. The user name is still in its field because returnToIdle() leaves
            // the text alone.
            soundcloud::setAccessToken (parser.getValue (soundcloud::accessTokenKey()), username->getText(),
                                        lifetimeMsOf (parser.getValue (soundcloud::expiresInKey())));
            endDialog (loggedInResult);
        }
        else
        {
            statusLabel->setText (reply, juce::dontSendNotification);
        }
    });
}

// Leaves the typed text and the status label as they are: the user can retry without retyping, and
// callers set the status themselves afterwards.
void SoundCloudLogin::returnToIdle()
{
    progressBar->setVisible (false);
    progress = 0.0;
    username->setEnabled (true);
    password->setEnabled (true);
}

void SoundCloudLogin::endDialog (int result)
{
    // Outside a dialog window there is nothing to end, and the form simply stays.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
}
