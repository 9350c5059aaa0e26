#include "panes/LibraryView.h"

#include "common/ExceptionReporting.h"
#include "common/ListViewAction.h"
#include "library/LibraryManager.h"
#include "library/import/ImportProgressWindow.h"

LibraryView::LibraryView() : ListView (libraryListType), ArrangementManagerListener (false)
{
    setName ("Library");
}

LibraryView::~LibraryView() = default;

void LibraryView::refreshFromLibrary()
{
    if (auto* library = LibraryManager::getInstanceWithoutCreating())
        setNumRows (library->getNumSongs());
}

void LibraryView::importFiles (const juce::Array<juce::File>& files)
{
    ImportProgressWindow::importFiles (files);
}

void LibraryView::selectSong (int) {}

void LibraryView::librarySongUpdated (int)
{
    guarded ("LibraryView", __LINE__, [this] { repaint(); });
}

void LibraryView::libraryChanged (bool)
{
    guarded ("LibraryView", __LINE__, [this] { refreshFromLibrary(); });
}

void LibraryView::librarySongsRemoved (const juce::Array<int>&)
{
    guarded ("LibraryView", __LINE__, [this] { refreshFromLibrary(); });
}
