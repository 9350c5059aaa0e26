#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Finding the song files of an import among dropped or chosen files and folders.
namespace ImportFileSearch
{
// "*.wav;*.aif" -> { "*.wav", "*.aif" }
juce::StringArray splitPatterns (const juce::String& wildcard);

// Whether a file name matches one of the patterns, whatever the letter case.
bool matchesAnyPattern (const juce::String& fileName, const juce::StringArray& patterns);

// Appends to `found` the files to import, in order: the inputs in their order;
// inside a folder (searched with all its sub-folders, hidden ones included)
// the files of the first pattern, then of the second, each in the order the
// walk meets them. A file named directly is taken whatever its extension.
// Every file is taken once, by its real path, however often it is reached
// (named twice, through links, through several folders); a link back up the
// tree is not walked twice. Returns false, as soon as it sees it, when
// `shouldStop` answers true.
bool collect (const juce::Array<juce::File>& inputs, const juce::StringArray& patterns,
              juce::Array<juce::File>& found, const std::function<bool()>& shouldStop);
} // namespace ImportFileSearch
