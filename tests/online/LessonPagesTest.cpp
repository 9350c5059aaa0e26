// The shipped lesson pages: everything they load is shipped beside them, and
// every link out goes through "interceptURL:" to an https address.
#include "online/ChannelToolbar.h"
#include "online/WebPortal.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
// Every value of src=, href= and CSS url(...) in a text.
std::vector<juce::String> references (const juce::String& text)
{
    std::vector<juce::String> found;
    // Kept in a named variable because the regex iterators point into it while the loop runs.
    const std::string s = text.toStdString();
    // In all three patterns group 1 is the bare value, which the loop below relies on. The result
    // is grouped by pattern, not in the order of the text.
    const std::regex attribute (R"re((?:src|href|action|data|poster)\s*=\s*["']([^"']*)["'])re", std::regex::icase);
    const std::regex cssUrl (R"re(url\(\s*["']?([^"')]*)["']?\s*\))re", std::regex::icase);
    const std::regex cssImport (R"re(@import\s+["']([^"']*)["'])re", std::regex::icase);
    for (const auto* re : { &attribute, &cssUrl, &cssImport })
        for (auto it = std::sregex_iterator (s.begin(), s.end(), *re); it != std::sregex_iterator(); ++it)
            found.push_back (juce::String ((*it)[1].str()));
    return found;
}
} // namespace

TEST (LessonPages, EveryPageIsShippedAndLoadsNothingFromOutside)
{
    const auto folder = WebPortal::getLearnFolder();
    ASSERT_TRUE (folder.isDirectory()) << folder.getFullPathName();
    for (int index = 1; index <= 5; ++index)
        EXPECT_TRUE (folder.getChildFile (WebPortal::getPageFile (index)).existsAsFile()) << index;
    // Pages count from 1 to 5, and an index just outside on either side gives an empty name.
    EXPECT_TRUE (WebPortal::getPageFile (0).isEmpty());
    EXPECT_TRUE (WebPortal::getPageFile (6).isEmpty());

    int linksOut = 0;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.html;*.css;*.svg"))
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        const auto text = file.loadFileAsString();
        EXPECT_FALSE (text.containsIgnoreCase ("<script")) << "no scripts in the lessons";
        EXPECT_FALSE (text.containsIgnoreCase ("javascript:"));
        for (const auto& ref : references (text))
        {
            SCOPED_TRACE (ref.toStdString());
            if (ref.startsWithIgnoreCase ("interceptURL:"))
            {
                EXPECT_TRUE (ref.startsWith ("interceptURL:https://"));
                ++linksOut;
                continue;
            }
            // Anything else is a relative path to a shipped file.
            EXPECT_FALSE (ref.contains (":")) << "no scheme: nothing may load from elsewhere";
            EXPECT_FALSE (ref.startsWith ("/") || ref.contains (".."));
            // The part from # on is cut off first, so "a.html#top" looks for a.html.
            EXPECT_TRUE (folder.getChildFile (ref.upToFirstOccurrenceOf ("#", false, false)).existsAsFile());
        }
    }
    EXPECT_GT (linksOut, 0); // the community page points out
}

TEST (LessonPages, EveryChannelHasItsPage)
{
    const char* texts[] = { "Quick-Start Guide", "Mixing 101", "Scratching 101", "Music Theory 101", "Community" };
    for (int id = 1; id <= 5; ++id)
    {
        // Channel ids start at 1 and the array at 0. The toolbar text has to match the page's
        // title exactly, so one cannot be changed without the other.
        EXPECT_EQ (ChannelToolbarFactory::getItemText (id), texts[id - 1]);
        // A missing page loads as an empty string, so it fails the title check.
        const auto page = WebPortal::getLearnFolder().getChildFile (WebPortal::getPageFile (id)).loadFileAsString();
        EXPECT_TRUE (page.contains ("<title>" + juce::String (texts[id - 1]) + "</title>")) << id;
    }
}
