/*
 * Exercises a console component that acts as the current juce::Logger, and the window that holds
 * it. Text logged on a worker thread reaches the text area only once the message queue is pumped,
 * so the tests drain messages between writing and reading. The current logger is process-wide
 * state: building a console takes the place, and destroying it gives the place back, which makes
 * the nesting of scopes part of what is tested.
 */
#include "shell/Console.h"
#include "shell/ConsoleWindow.h"
#include "support/GuiDriver.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

TEST (Console, LinesFromAWorkerArriveInOrderAndClear)
{
    Console console;
    ASSERT_EQ (juce::Logger::getCurrentLogger(), &console);
    std::thread worker ([] {
        for (auto* text : { "first", "second", "third" })
            juce::Logger::writeToLog (text);
    });
    // Joining first means the three messages have been written by the time the text area is
    // checked, so emptiness shows pending delivery and not a slow worker.
    worker.join();
    EXPECT_TRUE (console.getTextArea().isEmpty()) << "only the message thread writes the text area";

    testing_support::drainMessages (50);
    const auto lines = juce::StringArray::fromLines (console.getTextArea().getText().trimEnd());
    ASSERT_EQ (lines.size(), 3);
    const char* expected[] = { ": first", ": second", ": third" };
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (lines[i].endsWith (expected[i])) << lines[i];
    // "<date and time>:<milliseconds>: <text>"
    EXPECT_TRUE (lines[0].matchesWildcard ("*:*:*:*: first", true)) << lines[0];

    testing_support::GuiDriver::show (console);
    testing_support::GuiDriver (console).click (console.getClearButton().getBounds().getCentre());
    EXPECT_TRUE (console.getTextArea().isEmpty());
    juce::Logger::writeToLog ("after clearing");
    testing_support::drainMessages (50);
    EXPECT_TRUE (console.getTextArea().getText().endsWith (": after clearing\n"));
    EXPECT_FALSE (console.getTextArea().getText().contains ("first"));
}

TEST (Console, GivesTheLoggerBackOnlyWhileCurrent)
{
    // Becomes the current logger on construction, which makes it the one the window's console has
    // to restore.
    testing_support::CapturingLogger fileLogger;
    {
        ConsoleWindow window;
        EXPECT_EQ (juce::Logger::getCurrentLogger(), window.getConsole());
    }
    EXPECT_EQ (juce::Logger::getCurrentLogger(), &fileLogger) << "old logger restored";

    {
        Console console;
        {
            testing_support::CapturingLogger later; // replaces the console, then goes
        }
        // `later` gave the place back to the console; a logger set after the
        // console and still current must stay:
        testing_support::CapturingLogger newer;
        juce::Logger::setCurrentLogger (&newer);
        {
            Console inner;
            // `inner` took the place when it was built, so `newer` is put back before `inner` is
            // destroyed.
            juce::Logger::setCurrentLogger (&newer); // someone else took the place meanwhile
        }
        EXPECT_EQ (juce::Logger::getCurrentLogger(), &newer);
    }
}

TEST (ConsoleWindow, CloseButtonOnlyHides)
{
    ConsoleWindow window;
    EXPECT_EQ (window.getName(), "Quillmoor Torvo! Console");
    window.setVisible (true);
    testing_support::drainMessages (50);
    ASSERT_NE (window.getPeer(), nullptr);
    auto* close = window.getCloseButton();
    ASSERT_NE (close, nullptr);
    // The driver works in the window's coordinates, hence the conversion from the button's own.
    testing_support::GuiDriver (window).click (window.getLocalPoint (close, close->getLocalBounds().getCentre()));
    EXPECT_FALSE (window.isVisible());

    juce::Logger::writeToLog ("while hidden");
    testing_support::drainMessages (50);
    window.setVisible (true);
    EXPECT_TRUE (window.getConsole()->getTextArea().getText().contains ("while hidden"));
    EXPECT_EQ (juce::Logger::getCurrentLogger(), window.getConsole());
}
