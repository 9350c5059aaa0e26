#include "online/SimpleJsonParser.h"

namespace
{
juce::StringArray splitOutsideQuotes (const juce::String& text)
{
    juce::StringArray tokens;
    if (text.isEmpty())
        return tokens;
    juce::String current;
    bool quoted = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '"')
            quoted = ! quoted;
        if (c == ',' && ! quoted)
        {
            tokens.add (current);
            current.clear();
        }
        else
        {
            current += juce::String::charToString (c);
        }
    }
    tokens.add (current);
    return tokens;
}
} // namespace

SimpleJsonParser::SimpleJsonParser (const juce::String& text)
{
    const auto body = text.removeCharacters ("{}");
    for (const auto& token : splitOutsideQuotes (body))
    {
        const int colon = token.indexOfChar (':');
        // A reply written with blanks after its commas ("a": 1, "b": 2) must
        // give the same keys as a compact one, so blanks around keys and values go.
        const auto key = (colon < 0 ? token : token.substring (0, colon)).removeCharacters ("\"").trim();
        if (key.isEmpty())
            continue; // nothing could look it up
        const auto value = colon < 0 ? juce::String() : token.substring (colon + 1).trim().removeCharacters ("\"");
        values.set (juce::Identifier (key), juce::var (value));
    }
}

SimpleJsonParser::~SimpleJsonParser() = default;

bool SimpleJsonParser::containsKey (const juce::String& key) const
{
    return key.isNotEmpty() && values.contains (juce::Identifier (key));
}

juce::String SimpleJsonParser::getValue (const juce::String& key) const
{
    if (! containsKey (key))
        return {};
    return values[juce::Identifier (key)].toString();
}
