/*
 * Checks on a background thread whether the file of each song and saved mix is still there,
 * removes the missing ones if asked, and posts one library change at the end.
 */
#include "library/FileScanner.h"

#include "library/LibraryManager.h"

FileScanner::FileScanner (LibraryManager& libraryToScan, bool removeMissingFiles)
    : juce::ThreadWithProgressWindow ("Scanning...", true, false, 10000, "Cancel"),
      library (libraryToScan),
      removeMissing (removeMissingFiles)
{
}

void FileScanner::run()
{
    // Held for the whole scan, because the missing lists keep bare pointers to the library's own
    // items.
    const juce::ScopedLock sl (LibraryManager::getLock());
    auto& songs = library.songs;
    auto& mixes = library.savedMixes;
    const double total = songs.size() + mixes.size();

    juce::Array<SongItem*> missingSongs;
    juce::Array<savedMixItem*> missingMixes;
    for (int i = 0; i < songs.size(); ++i)
    {
        setProgress (i / total);
        if (songs.getUnchecked (i)->checkFileMissing())
            missingSongs.add (songs.getUnchecked (i));
    }
    for (int j = 0; j < mixes.size(); ++j)
    {
        setProgress ((songs.size() + j) / total);
        if (mixes.getUnchecked (j)->checkFileMissing())
            missingMixes.add (mixes.getUnchecked (j));
    }
    setProgress (1.0);

    if (removeMissing)
    {
        // Removed only after both loops, so no index shifts while scanning.
        for (auto* song : missingSongs)
            songs.removeObject (song);
        for (auto* mix : missingMixes)
            mixes.removeObject (mix);
    }
    library.postLibraryChanged (false);
}
