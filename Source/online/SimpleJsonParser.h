#pragma once

#include <juce_core/juce_core.h>

// Reads the flat JSON object of a token reply into key -> text pairs. Braces
// are dropped, tokens split at commas outside quotes, each token at its first
// colon; quotes and surrounding blanks go. Never fails: text that is not such
// an object gives whatever pairs these steps find.
class SimpleJsonParser
{
public:
    explicit SimpleJsonParser (const juce::String& text);
    virtual ~SimpleJsonParser();

    bool containsKey (const juce::String& key) const;
    // Empty when the key is absent.
    juce::String getValue (const juce::String& key) const;

private:
    juce::NamedValueSet values;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleJsonParser)
};
