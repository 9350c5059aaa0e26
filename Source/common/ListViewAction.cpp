/*
 * Writes an action as a line of decimal integers and reads such a line back into numbers.
 */
#include "common/ListViewAction.h"

namespace ListViewAction
{
juce::String makeText (int code, std::initializer_list<int> fixedArguments, const juce::Array<int>* list)
{
    juce::String text (code);
    for (int argument : fixedArguments)
        text << " " << juce::String ((juce::uint32) argument);
    if (list != nullptr)
    {
        text << " ";
        for (int entry : *list)
            text << entry << " ";
        // Drops the blank after the last entry, and with an empty list the one after the
        // arguments.
        text = text.trim();
    }
    return text;
}

int readInteger (juce::String::CharPointerType s)
{
    s = s.findEndOfWhitespace();
    const bool negative = *s == '-';
    if (negative)
        ++s;
    juce::uint32 value = 0;
    for (;;)
    {
        const auto c = *s;
        if (c < '0' || c > '9')
            break;
        value = value * 10u + (juce::uint32) (c - '0');
        ++s;
    }
    // Unsigned wrap-around restores negatives that were sent unsigned: 4294967295 becomes -1, just
    // as "-1" does.
    return (int) (negative ? 0u - value : value);
}

juce::Array<int> readTokens (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, " \t\r\n", "");
    juce::Array<int> values;
    values.ensureStorageAllocated (tokens.size());
    // An empty token still adds a 0, so it shifts the values after it.
    for (const auto& token : tokens)
        values.add (readInteger (token.getCharPointer()));
    return values;
}
} // namespace ListViewAction
