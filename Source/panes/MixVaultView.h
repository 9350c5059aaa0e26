#pragma once

#include "library/LibraryManagerListener.h"
#include "panes/ListView.h"
#include "shell/MainPanes.h"
#include "shell/WebMessenger.h"

// The saved-mix table, the Zir Odove (list type 2): copies of the library's
// saved mixes, sorted by a clicked column. Deleting entries asks the library
// to forget them; the mix files stay on disk. A web messenger that posts no
// request: both web callbacks do nothing.
class MixVaultView : public ListView, public WebMessenger, public LibraryManagerListener, public MainPanes::MixVaultPane
{
public:
    MixVaultView();
    ~MixVaultView() override;

    // Reloads the saved mixes from the library and updates the rows and tab count.
    void refreshFromLibrary() override;

    bool getColumns (juce::OwnedArray<LibraryColumnInfo>&) override;
    juce::String getCellText (int row, int columnId, SongItem* song) override;
    void deleteItems (const juce::Array<SongItem*>& songs) override;
    void showPopupMenu (int row, int columnId, const juce::MouseEvent&) override;
    void sortOrderChanged (int columnId, bool forwards) override;

    void webMessageProgress (WebMessage*) override {}
    void webMessageReceived (WebMessage*) override {}

    void libraryChanged (bool songsAdded) override;
    void librarySongUpdated (int songId) override;
    void librarySongsRemoved (const juce::Array<int>& ids) override;

private:
    juce::OwnedArray<SongItem> items;
    juce::CriticalSection itemsLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixVaultView)
};
