#pragma once

#include "library/LibraryManagerListener.h"
#include "mix/ArrangementManagerListener.h"
#include "panes/ListView.h"

// The library table (list type 1). It follows the library and the arrangement.
class LibraryView : public ListView, public LibraryManagerListener, public ArrangementManagerListener
{
public:
    LibraryView();
    ~LibraryView() override;

    // Reloads the songs from the library and applies the current filter again.
    void refreshFromLibrary();
    // Runs the import of these files; to be built with the import window.
    void importFiles (const juce::Array<juce::File>& files);
    // Selects and scrolls to that song's row when the table shows it.
    void selectSong (int libraryId);

    void librarySongUpdated (int songId) override;
    void libraryChanged (bool songsAdded) override;
    void librarySongsRemoved (const juce::Array<int>& ids) override;
    void arrangementReloaded() override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryView)
};
