/*
 * Drives the login panel with simulated clicks and key presses and checks the dialog's result, the
 * stored login and what the panel shows. A test first points the API host at a server on the
 * loopback interface and then opens a LoginDialog, so "Log In" sends its request there. The reply
 * is handled while the message loop runs, hence the waits with runMessageLoopUntil. The fixture
 * clears the access token before and after a test, so one test's login can't satisfy the next. The
 * refusal and layout tests use no server.
 */
#include "online/ConnectWithSoundCloud.h"
#include "online/SoundCloudLogin.h"
#include "online/SoundCloudTestSupport.h"
#include "support/GuiDriver.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

using testing_support::GuiDriver;
using testing_support::LoopbackHttpServer;
using testing_support::runMessageLoopUntil;

namespace
{
// The panel in a modal dialog, as a caller would show it; the result is kept.
struct LoginDialog
{
    // The content is set before centring because it gives the window the panel's size. The window
    // is visible before it turns modal, and the short run of the loop lets it settle before a test
    // clicks.
    LoginDialog()
    {
        window = std::make_unique<juce::DialogWindow> ("SoundCloud", juce::Colours::white, true, true);
        panel = new ConnectWithSoundCloud();
        window->setContentOwned (panel, true);
        window->centreWithSize (window->getWidth(), window->getHeight());
        window->setVisible (true);
        // The last argument keeps the modal manager from deleting the window on dismissal, since
        // the unique_ptr owns it.
        window->enterModalState (true, juce::ModalCallbackFunction::create ([this] (int r) { result = r; }), false);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }
    ~LoginDialog()
    {
        if (window->isCurrentlyModal())
            window->exitModalState (0);
    }

    SoundCloudLogin& login() { return *panel->getLogin(); }
    // Looks among the login's direct children by component name. A reference can't be empty, so a
    // missing field throws and ends the test.
    juce::TextEditor& field (const char* name)
    {
        for (auto* c : login().getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*> (c); editor != nullptr && editor->getName() == name)
                return *editor;
        throw std::runtime_error ("no field");
    }
    // Finds the button by its label and clicks its centre, converted to window coordinates because
    // the driver works on the window.
    void click (const juce::String& text)
    {
        for (auto* c : login().getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (c); b != nullptr && b->getButtonText() == text)
            {
                GuiDriver (*window).click (window->getLocalPoint (b, b->getLocalBounds().getCentre()));
                return;
            }
        FAIL() << "no button " << text;
    }
    void type (juce::TextEditor& editor, const juce::String& text)
    {
        GuiDriver (*window).click (window->getLocalPoint (&editor, editor.getLocalBounds().getCentre()));
        if (! editor.hasKeyboardFocus (false))
            editor.grabKeyboardFocus(); // another test's window may hold the display's focus
        ASSERT_TRUE (editor.hasKeyboardFocus (false));
        // Key code 0 with a text character makes the editor insert the character instead of
        // treating it as a shortcut.
        for (auto c : text)
            GuiDriver (*window).key (juce::KeyPress (0, {}, c));
    }

    std::unique_ptr<juce::DialogWindow> window;
    // Owned by the window through setContentOwned; this is a plain view of it.
    ConnectWithSoundCloud* panel = nullptr;
    // Stays -1 until the modal state ends, which lets a test tell an open dialog from a finished
    // one.
    int result = -1;
};

using SoundCloudPanels = testing_support::SoundCloudFixture;
} // namespace

TEST_F (SoundCloudPanels, PasswordShowsCirclesAndLogInSendsWhatWasTyped)
{
    // Declared before the dialog, so it is destroyed after it and outlives the request.
    LoopbackHttpServer server;
    server.answerBody = R"({"access_token":"TOKEN-1","expires_in":3600,"scope":"*"})";
    pointAt (server.url (""));
    LoginDialog dialog;
    ASSERT_TRUE (dialog.window->isShowing());
    auto& password = dialog.field ("password");
    EXPECT_EQ (password.getPasswordCharacter(), (juce::juce_wchar) 0x25cf);
    dialog.type (dialog.field ("username"), "dj@example.com");
    dialog.type (password, "s3cret");
    // The circles are drawing only: getText() still returns the typed characters.
    EXPECT_EQ (password.getText(), "s3cret");

    dialog.click ("Log In");
    EXPECT_TRUE (dialog.login().isWaiting());
    EXPECT_FALSE (password.isEnabled());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog.result == SoundCloudLogin::loggedInResult; }, 10000));
    EXPECT_TRUE (soundcloud::isLoggedIn());
    EXPECT_EQ (soundcloud::getUserName(), "dj@example.com");
    // Letters and digits pass through form encoding unchanged, so the password can be looked for
    // as typed.
    EXPECT_TRUE (server.getRequests()[0].body.toString().contains ("password=s3cret"));
    EXPECT_TRUE (dialog.login().getStatusText().isEmpty()); // the token is never shown
}

TEST_F (SoundCloudPanels, CancelInFlightDeliversNothingAndEnds1234)
{
    LoopbackHttpServer server;
    server.answerDelayMs = 20000; // held until the dialog is cancelled
    server.answerBody = R"({"access_token":"TOKEN-2","expires_in":3600})";
    pointAt (server.url (""));
    LoginDialog dialog;
    dialog.click ("Log In"); // empty fields still send
    // Waits until the server has the request; otherwise Cancel might come before anything was in
    // flight.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return server.getNumRequests() == 1; }, 5000));
    dialog.click ("Cancel");
    EXPECT_EQ (dialog.result, SoundCloudLogin::cancelledResult);
    server.answerDelayMs = 0; // the answer arrives late
    // The condition can't come true, so the loop runs its full 1200 ms and a late reply has time
    // to do harm.
    runMessageLoopUntil ([] { return false; }, 1200);
    EXPECT_FALSE (soundcloud::isLoggedIn());
    EXPECT_TRUE (dialog.login().isWaiting()); // nothing arrived to end the wait
}

TEST_F (SoundCloudPanels, AnErrorReplyIsShownAndTheFieldsComeBack)
{
    LoopbackHttpServer server;
    server.status = "401 Unauthorized";
    server.answerBody = R"({"error":"invalid_grant"})";
    pointAt (server.url (""));
    LoginDialog dialog;
    dialog.click ("Log In");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! dialog.login().isWaiting(); }, 10000));
    // The status is the reply's body word for word, not a message taken out of its JSON.
    EXPECT_EQ (dialog.login().getStatusText(), server.answerBody);
    EXPECT_TRUE (dialog.field ("username").isEnabled());
    EXPECT_TRUE (dialog.field ("password").isEnabled());
    // Still -1 and still modal: a failed login leaves the dialog open for another try.
    EXPECT_EQ (dialog.result, -1);
    EXPECT_TRUE (dialog.window->isCurrentlyModal());
    EXPECT_FALSE (soundcloud::isLoggedIn());
}

TEST_F (SoundCloudPanels, ARefusedRequestReturnsToIdleWithAStatus)
{
    pointAt ("http://api.soundcloud.example"); // refused before anything is sent
    LoginDialog dialog;
    dialog.click ("Log In");
    // Checked straight after the click, with no wait: the refusal is settled before click()
    // returns.
    EXPECT_FALSE (dialog.login().isWaiting());
    EXPECT_TRUE (dialog.field ("password").isEnabled());
    EXPECT_EQ (dialog.login().getStatusText(), "SoundCloud is not configured.");
}

TEST_F (SoundCloudPanels, LayoutAndLogo)
{
    ConnectWithSoundCloud panel;
    EXPECT_EQ (panel.getWidth(), 300);
    EXPECT_EQ (panel.getHeight(), 350);
    auto* login = panel.getLogin();
    ASSERT_NE (login, nullptr);
    EXPECT_EQ (login->getName(), "SoundCloudLogin");
    const auto snapshot = panel.createComponentSnapshot (panel.getLocalBounds());
    // The logo's orange lies in its corner; the title's area elsewhere stays white.
    bool orange = false;
    // White has a blue of 255 and fails the second condition, so a blank corner can't pass. The
    // scan stops at the first match.
    for (int x = 230; x < 300 && ! orange; ++x)
        for (int y = 4; y < 42 && ! orange; ++y)
            orange = snapshot.getPixelAt (x, y).getRed() > 200 && snapshot.getPixelAt (x, y).getBlue() < 80;
    EXPECT_TRUE (orange);
}
