/*
 * Fetches a short version text on a background thread, compares it with the built-in version and
 * reports the outcome on the message thread. checkNow() tests the configured address and starts a
 * Check, whose run() does the reading and posts title and message back to the reporter. The
 * pointer theChecker links the free functions and the posted callbacks to the live checker, so it
 * is set before the first check and cleared before the thread is stopped. The menu functions at
 * the end are separate and share one pointer to the registered bar.
 */
#include "shell/UpdateChecker.h"

#include "common/AppFolders.h"
#include "common/Dialogs.h"
#include "common/Settings.h"
#include "shell/WebMessageThread.h"

namespace
{
UpdateChecker* theChecker = nullptr; // message thread
// Becomes null by itself when the bar is deleted, after which setMainMenuEnabled() does nothing
// and isMainMenuEnabled() answers false.
juce::Component::SafePointer<juce::Component> mainMenuBar;

const juce::String updateTitle ("Check for Updates");
constexpr juce::int64 maxFeedBytes = 4096;
} // namespace

//==============================================================================
class UpdateChecker::Check : public juce::Thread
{
public:
    Check (UpdateChecker& o, juce::URL feed, bool tell)
        : juce::Thread ("Update check"), owner (o), address (std::move (feed)), tellWhenCurrent (tell)
    {
    }

    ~Check() override
    {
        // Shutdown does not wait for a slow server: the request in flight is cut off.
        signalThreadShouldExit();
        {
            const juce::ScopedLock sl (streamLock);
            if (stream != nullptr)
                stream->cancel();
        }
        // Leaves 12000 ms, two seconds more than the connection timeout.
        stopThread (feedTimeoutMs + 2000);
    }

    // An unreachable server, a status other than 200 and an unusable first line all end the same
    // way: `newest` is empty. That is reported for a check the user asked for and passed over in
    // silence for the automatic one, while a newer version is reported in both cases.
    void run() override
    {
        juce::String title, message;
        const auto current = juce::String (TORVO_VERSION_STRING);
        juce::String text;
        {
            juce::WebInputStream request (address, false);
            // Redirects stay off because checkNow() has tested just this address. A 301 answer is
            // therefore not 200 and counts as a failed check.
            request.withConnectionTimeout (feedTimeoutMs).withNumRedirectsToFollow (0);
            {
                const juce::ScopedLock sl (streamLock);
                if (threadShouldExit())
                    return;
                stream = &request;
            }
            // The first line is all that is wanted: a feed cannot fill the memory.
            if (request.connect (nullptr) && request.getStatusCode() == 200)
            {
                juce::MemoryOutputStream head;
                head.writeFromInputStream (request, maxFeedBytes);
                text = head.toUTF8();
            }
            // The pointer is cleared before `request` goes out of scope, so the destructor cannot
            // cancel a stream that is gone.
            const juce::ScopedLock sl (streamLock);
            stream = nullptr;
        }
        const auto newest = versionFromFeed (text);

        if (newest.isEmpty())
        {
            if (! tellWhenCurrent)
                return;
            title = "Check for updates failed..";
            message = "The list of versions could not be read.";
        }
        else if (isNewerVersion (newest, current))
        {
            title = updateTitle;
            message = "Version " + newest + " of " + AppFolders::applicationName + " is available (this is version "
                      + current + ").";
        }
        else
        {
            if (! tellWhenCurrent)
                return;
            title = updateTitle;
            message = "You have the newest version of " + juce::String (AppFolders::applicationName) + " (" + current + ").";
        }

        if (threadShouldExit())
            return;
        auto* self = &owner;
        // The texts are captured by value, since this Check may be destroyed before the message
        // thread gets to the call.
        juce::MessageManager::callAsync ([self, title, message] {
            // Only while that checker still exists: it may have been deleted meanwhile.
            if (theChecker == self && self->reporter != nullptr)
                self->reporter (title, message);
        });
    }

private:
    UpdateChecker& owner;
    const juce::URL address;
    const bool tellWhenCurrent;
    juce::CriticalSection streamLock;
    juce::WebInputStream* stream = nullptr; // under streamLock, for the destructor to cancel
};

//==============================================================================
UpdateChecker::UpdateChecker()
    : reporter ([] (const juce::String& title, const juce::String& message) {
          Dialogs::alert (Dialogs::Icon::info, title, message);
      })
{
    // Must come before startUpdater(), which finds the checker through getInstance() and would
    // otherwise start nothing.
    theChecker = this;
    startUpdater();
}

UpdateChecker::~UpdateChecker()
{
    // Cleared first, so that a result already posted to the message thread finds no checker and is
    // dropped.
    if (theChecker == this)
        theChecker = nullptr;
    check.reset();
}

UpdateChecker* UpdateChecker::getInstance()
{
    return theChecker;
}

void UpdateChecker::setReporter (Reporter r)
{
    reporter = std::move (r);
}

bool UpdateChecker::isChecking() const
{
    return check != nullptr && check->isThreadRunning();
}

void UpdateChecker::checkNow (bool tellWhenCurrent)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto feed = Settings::getUpdateFeedAddress().trim();
    if (feed.isEmpty())
    {
        if (tellWhenCurrent && reporter != nullptr)
            reporter (updateTitle, "No address of a version list is set, so no check was made.");
        return;
    }
    const juce::URL address (feed);
    if (! WebMessageThread::isAllowedAddress (address))
    {
        if (tellWhenCurrent && reporter != nullptr)
            reporter ("Check for updates failed..", "The address of the version list must start with https://.");
        return;
    }
    // A running check is left alone; replacing it would run its destructor and hold up the message
    // thread until its thread ends.
    if (isChecking())
        return;
    check = std::make_unique<Check> (*this, address, tellWhenCurrent);
    check->startThread();
}

// Compares number by number, not as text: "1.10" beats "1.9" because 10 > 9. A missing part reads
// as 0, so "1.2" and "1.2.0" are equal and neither is newer.
bool UpdateChecker::isNewerVersion (const juce::String& candidate, const juce::String& current)
{
    juce::StringArray a, b;
    a.addTokens (candidate.trim(), ".", {});
    b.addTokens (current.trim(), ".", {});
    for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
    {
        const int x = a[i].getIntValue(), y = b[i].getIntValue();
        if (x != y)
            return x > y;
    }
    return false;
}

juce::String UpdateChecker::versionFromFeed (const juce::String& feedText)
{
    // The trim also removes the carriage return of a "\r\n" line end, so "1.2.25\r\n" gives
    // "1.2.25". A line of dots alone is refused because it holds no digit.
    const auto line = feedText.upToFirstOccurrenceOf ("\n", false, false).trim();
    if (line.isEmpty() || line.length() > 32 || ! line.containsOnly ("0123456789.") || ! line.containsAnyOf ("0123456789"))
        return {};
    return line;
}

//==============================================================================
void startUpdater()
{
    if (auto* checker = UpdateChecker::getInstance())
        checker->checkNow (false);
}

void checkForUpdates()
{
    if (auto* checker = UpdateChecker::getInstance())
        checker->checkNow (true);
}

void setMainMenuBar (juce::Component* menuBar)
{
    mainMenuBar = menuBar;
}

void setMainMenuEnabled (bool enabled)
{
    if (auto* bar = mainMenuBar.getComponent())
        bar->setEnabled (enabled);
}

bool isMainMenuEnabled()
{
    auto* bar = mainMenuBar.getComponent();
    return bar != nullptr && bar->isEnabled();
}
