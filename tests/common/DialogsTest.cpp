/*
 * Raises real JUCE alert windows from a worker thread, then runs the message loop on the test's
 * thread until each one shows up on the desktop, reads its buttons and closes it. The dialog
 * service is exchanged for the whole test and the previous one is put back at the end.
 */
#include "common/Dialogs.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

using testing_support::runMessageLoopUntil;

namespace
{
// Searches the top-level windows by title and returns null when none matches, so it can be polled
// while waiting for a window to open or close.
juce::AlertWindow* findAlert (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            if (w->getName() == title)
                return w;
    return nullptr;
}

juce::StringArray buttonTexts (juce::Component& window)
{
    juce::StringArray texts;
    for (auto* child : window.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child))
            texts.add (b->getButtonText());
    return texts;
}
} // namespace

// An alert raised off the message thread is posted and shows the button text
// its caller names, or the framework's own when it names none.
TEST (Dialogs, AlertsShowTheButtonTextTheirCallerNames)
{
    auto previous = Dialogs::setService (std::make_unique<Dialogs::JuceService>());
    struct Case { juce::String title, button; };
    for (const auto& c : { Case { "Named Button", "Okay" }, Case { "Default Button", "OK" } })
    {
        std::thread raiser ([&] {
            if (c.button == "OK")
                Dialogs::alert (Dialogs::Icon::warning, c.title, "message");
            else
                Dialogs::alert (Dialogs::Icon::warning, c.title, "message", c.button);
        });
        // Joining before the message loop runs means that alert has to return without waiting for
        // the message thread; otherwise both threads would wait for each other.
        raiser.join();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return findAlert (c.title) != nullptr; })) << c.title;
        auto* window = findAlert (c.title);
        EXPECT_EQ (buttonTexts (*window), juce::StringArray (c.button)) << c.title;
        window->exitModalState (0);
        runMessageLoopUntil ([&] { return findAlert (c.title) == nullptr; });
        EXPECT_EQ (findAlert (c.title), nullptr);
    }
    Dialogs::setService (std::move (previous));
}
