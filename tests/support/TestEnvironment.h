#pragma once

#include "common/Dialogs.h"

#include <juce_events/juce_events.h>

#include <deque>
#include <functional>
#include <vector>

namespace testing_support
{
// Runs the message loop until `done` returns true or the time-out passes;
// returns what `done` returned last.
inline bool runMessageLoopUntil (std::function<bool()> done, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return done();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

// Delivers what is already posted.
inline void drainMessages (int ms = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Dialogs answered from a script; records what was shown.
class ScriptedDialogs : public Dialogs::Service
{
public:
    struct Shown
    {
        Dialogs::Icon icon;
        juce::String title, message;
        juce::String button {}; // an alert's button text
    };

    std::vector<Shown> alerts, questions;
    std::deque<int> questionAnswers;                    // default: -1 (dismissed)
    std::deque<juce::Array<juce::File>> fileAnswers;    // default: cancelled
    std::vector<Dialogs::FileChooserRequest> fileRequests;
    // Plays the user's part in a pop-up menu (it may drive the menu's custom
    // components); default: dismissed.
    std::function<int (juce::PopupMenu&)> menuScript;
    int menusShown = 0;
    // Plays the user's part on an alert's own content (its buttons, toggles);
    // recorded with the questions. Default: nothing is clicked.
    std::function<void (juce::Component& content)> contentScript;
    // Plays the user's part in a modal dialog (it may put the content in a
    // window and drive it); returns the modal result; default: closed (0).
    std::function<int (juce::Component&, const Dialogs::DialogRequest&)> dialogScript;
    std::vector<juce::String> dialogTitles;

    void alert (Dialogs::Icon icon, const juce::String& title, const juce::String& message,
                const juce::String& buttonText) override
    {
        alerts.push_back ({ icon, title, message, buttonText });
    }
    int question (Dialogs::Icon icon, const juce::String& title, const juce::String& message,
                  const juce::StringArray&) override
    {
        questions.push_back ({ icon, title, message });
        if (questionAnswers.empty())
            return -1;
        const int a = questionAnswers.front();
        questionAnswers.pop_front();
        return a;
    }
    juce::Array<juce::File> chooseFiles (const Dialogs::FileChooserRequest& request) override
    {
        fileRequests.push_back (request);
        if (fileAnswers.empty())
            return {};
        auto a = fileAnswers.front();
        fileAnswers.pop_front();
        return a;
    }
    int showMenu (juce::PopupMenu& menu, const juce::PopupMenu::Options&) override
    {
        ++menusShown;
        return menuScript != nullptr ? menuScript (menu) : 0;
    }
    void alertWithContent (Dialogs::Icon icon, const juce::String& title, const juce::String& message,
                           const std::function<juce::Component& (juce::Component&)>& makeContent) override
    {
        questions.push_back ({ icon, title, message });
        juce::Component window;
        auto& content = makeContent (window);
        window.addAndMakeVisible (content);
        if (contentScript != nullptr)
            contentScript (content);
        window.removeChildComponent (&content);
    }
    int showDialog (juce::Component& content, const Dialogs::DialogRequest& request) override
    {
        dialogTitles.push_back (request.title);
        return dialogScript != nullptr ? dialogScript (content, request) : 0;
    }
};

// Installs a ScriptedDialogs for the lifetime of the object.
class ScopedScriptedDialogs
{
public:
    ScopedScriptedDialogs()
    {
        auto s = std::make_unique<ScriptedDialogs>();
        dialogs = s.get();
        previous = Dialogs::setService (std::move (s));
    }
    ~ScopedScriptedDialogs() { Dialogs::setService (std::move (previous)); }
    ScriptedDialogs* operator->() { return dialogs; }
    ScriptedDialogs& get() { return *dialogs; }

private:
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<Dialogs::Service> previous;
};

// Captures log lines written through the framework's current logger.
class CapturingLogger : public juce::Logger
{
public:
    CapturingLogger() { previous = juce::Logger::getCurrentLogger(); juce::Logger::setCurrentLogger (this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger (previous); }
    juce::StringArray lines;

protected:
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        lines.add (message);
    }

private:
    juce::CriticalSection lock;
    juce::Logger* previous = nullptr;
};
} // namespace testing_support
