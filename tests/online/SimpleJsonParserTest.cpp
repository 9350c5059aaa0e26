#include "online/SimpleJsonParser.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
struct ParserCase
{
    const char* name;
    const char* text;
    std::map<juce::String, juce::String> expected; // key -> value; keys not listed must be absent
    std::vector<juce::String> absent;
};
} // namespace

TEST (SimpleJsonParser, Cases)
{
    const ParserCase cases[] = {
        { "compact reply", R"({"access_token":"04u7h-4cc355-70k3n","expires_in":21599,"scope":"*"})",
          { { "access_token", "04u7h-4cc355-70k3n" }, { "expires_in", "21599" }, { "scope", "*" } }, {} },
        // A spaced reply gives the same keys (the lifetime must not be lost).
        { "spaced reply", "{\"access_token\": \"abc\", \"expires_in\": 3600, \"scope\": \"*\"}\n",
          { { "access_token", "abc" }, { "expires_in", "3600" }, { "scope", "*" } }, { " expires_in" } },
        { "colon in value", R"({"href":"https://api.example/tracks/1"})", { { "href", "https://api.example/tracks/1" } }, {} },
        { "token without colon", R"({"lonely","a":"1"})", { { "lonely", "" }, { "a", "1" } }, {} },
        { "quoted comma", R"({"error":"bad, very bad","code":"401"})", { { "error", "bad, very bad" }, { "code", "401" } }, {} },
        { "later key wins", R"({"a":"1","a":"2"})", { { "a", "2" } }, {} },
        { "case matters", R"({"Access_Token":"x"})", { { "Access_Token", "x" } }, { "access_token" } },
        { "empty text", "", {}, { "access_token" } },
        { "empty key skipped", R"({:"x","b":"y"})", { { "b", "y" } }, { "" } },
        { "not json", "<html>Service down</html>", { { "<html>Service down</html>", "" } }, { "access_token" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const SimpleJsonParser parser (c.text);
        for (const auto& [key, value] : c.expected)
        {
            EXPECT_TRUE (parser.containsKey (key)) << key;
            EXPECT_EQ (parser.getValue (key), value) << key;
        }
        for (const auto& key : c.absent)
        {
            EXPECT_FALSE (parser.containsKey (key)) << key;
            EXPECT_TRUE (parser.getValue (key).isEmpty());
        }
    }
}
