#pragma once

#include <juce_core/juce_core.h>

// Where the application keeps its files on Linux (XDG folders), and where it
// finds what it ships beside the executable.
namespace AppFolders
{
// "Quillmoor Torvo!": folder, settings, library and log names follow it.
extern const char* const applicationName;

// $XDG_CONFIG_HOME/Quillmoor Torvo! (settings file).
juce::File settingsFolder();
// $XDG_DATA_HOME/Quillmoor Torvo! (library store, legacy data files).
juce::File dataFolder();
// $XDG_STATE_HOME/Quillmoor Torvo! (log file).
juce::File logFolder();
// The log file itself.
juce::File logFile();
// The shipped resources: $TORVO_RESOURCES, else a "resources" folder found
// beside or above the executable, else the installed share folder.
juce::File resourceFolder();

// The user's documents, desktop and music folders; the home folder where one
// is missing.
juce::File documentsFolder();
juce::File desktopFolder();
juce::File musicFolder();
} // namespace AppFolders
