#pragma once

#include <juce_core/juce_core.h>

// The file with every symbolic link on its path resolved; the file itself when
// it does not exist.
juce::File resolveLinks (const juce::File& file);
