#pragma once

#include "common/TaskProgressWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

class LibraryManager;

// "Scanning...": checks every song and saved mix of the library for its file,
// holding the library lock throughout, and removes the missing ones when asked.
// Listeners then hear that the library changed (no songs added).
class FileScanner : public TaskProgressWindow
{
public:
    FileScanner (LibraryManager& library, bool removeMissing);

    void run() override;

private:
    LibraryManager& library;
    const bool removeMissing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileScanner)
};
