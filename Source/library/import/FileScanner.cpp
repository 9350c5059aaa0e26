/*
 * Runs the library's check for missing files as the task of a progress window, passing its
 * progress on to that window.
 */
#include "library/import/FileScanner.h"

#include "library/LibraryManager.h"

FileScanner::FileScanner (LibraryManager& libraryToScan, bool removeMissingFiles)
    : TaskProgressWindow ("Scanning...", true, false, 10000, "Cancel"),
      library (libraryToScan),
      removeMissing (removeMissingFiles)
{
}

void FileScanner::run()
{
    library.checkForMissingFiles (removeMissing, [this] (double progress) { setProgress (progress); });
}
