/*
 * Resolves links with realpath, which allocates the result itself when given null, hence the free.
 */
#include "common/FileLinks.h"

#include <cstdlib>

juce::File resolveLinks (const juce::File& file)
{
    if (char* real = ::realpath (file.getFullPathName().toRawUTF8(), nullptr))
    {
        juce::File resolved (juce::String::fromUTF8 (real));
        std::free (real);
        return resolved;
    }
    return file;
}
