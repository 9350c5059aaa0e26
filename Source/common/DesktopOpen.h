#pragma once

#include <juce_core/juce_core.h>

// Hands a file, folder or web address to the desktop's default application
// through `xdg-open`, as one argument and never through a shell. Only existing
// files and folders, and http or https addresses, are handed on.
bool openOnDesktop (const juce::File& fileOrFolder);
bool openOnDesktop (const juce::URL& address);

// True for an address that may leave the application (http or https).
bool isWebAddressAllowed (const juce::URL& address);
