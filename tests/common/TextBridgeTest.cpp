/*
 * Checks that text survives the way between juce::String and wxString, that the wx application
 * object is made once and can be deleted, and that exceptions leave exact lines in the log. The
 * exception tests put a CapturingLogger in scope before they report anything and compare its lines
 * afterwards.
 */
#include "common/ExceptionReporting.h"
#include "common/TextBridge.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

TEST (TextBridge, RoundTripKeepsEveryCharacter)
{
    const juce::String texts[] = {
        {},
        "plain",
        juce::String::fromUTF8 ("Björk – Jóga"),
        juce::String::fromUTF8 ("\xF0\x9F\x8E\xA7 Kick \xF0\x9D\x84\x9E"), // outside the basic plane
        juce::String::fromUTF8 ("漢字とかな"),
        juce::String ("  spaces kept  "),
    };
    for (const auto& t : texts)
    {
        const wxString wx = toWxString (t);
        // juce counts code points, so this holds only where wxString also keeps a character
        // outside the basic plane as one element; with surrogate pairs the fourth text would come
        // out two longer.
        EXPECT_EQ (wx.length(), (size_t) t.length());
        EXPECT_EQ (fromWxString (wx), t);
        EXPECT_EQ (juce::String::fromUTF8 (wx.utf8_str().data()), t);
    }
}

TEST (TextBridge, WxAppInstanceIsSingle)
{
    deleteWxAppInstance(); // none: nothing happens
    EXPECT_FALSE (hasWxAppInstance());
    createWxAppInstance();
    auto* first = wxAppConsole::GetInstance();
    createWxAppInstance();
    // A second create has to keep the object that is there, since other code may hold its pointer.
    EXPECT_EQ (wxAppConsole::GetInstance(), first);
    EXPECT_FALSE (wxLog::IsEnabled());
    deleteWxAppInstance();
    EXPECT_FALSE (hasWxAppInstance());
    EXPECT_TRUE (wxLog::IsEnabled());
}

TEST (ExceptionReporting, ExactLines)
{
    testing_support::CapturingLogger log;
    reportUnknownException ("Foo", 12);
    reportException (std::runtime_error (""), "Bar", 7);
    const std::logic_error e ("boom");
    logException (&e, "Main", 346, "while saving");

    // An unknown exception gives the source line alone, a known one adds a line with its what(),
    // here empty for the runtime_error, and logException adds its own text as a third: 1 + 2 + 3
    // lines.
    const juce::StringArray expected {
        "Exception Error! -  : Source --> Foo[line 12]",
        "Exception Error! -  : Source --> Bar[line 7]", "exception --> ",
        "Exception Error! -  : Source --> Main[line 346]", "exception --> boom", "while saving",
    };
    EXPECT_EQ (log.lines, expected);
}

TEST (ExceptionReporting, GuardContainsEveryException)
{
    testing_support::CapturingLogger log;
    guarded ("Thrower", 5, [] { throw std::out_of_range ("index 9"); });
    guarded ("Thrower", 6, [] { throw 42; });
    EXPECT_EQ (guardedOr (-1, "Thrower", 7, []() -> int { throw std::bad_alloc(); }), -1);
    EXPECT_EQ (guardedOr (-1, "Thrower", 8, [] { return 3; }), 3);
    ASSERT_EQ (log.lines.size(), 5);
    EXPECT_EQ (log.lines[1], "exception --> index 9");
    EXPECT_EQ (log.lines[2], "Exception Error! -  : Source --> Thrower[line 6]");
    // The what() of bad_alloc differs between standard libraries, so only the prefix is compared.
    EXPECT_TRUE (log.lines[4].startsWith ("exception --> "));
}
