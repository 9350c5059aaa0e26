/*
 * Shows copies of the library's saved mixes in a sortable table. `items` owns the copies and the
 * inherited `rows` holds bare pointers to them in display order, so rows must be emptied before
 * any copy is destroyed and refilled afterwards. Library callbacks either reload everything,
 * update one copy in place or remove some copies, and then have the table redraw. itemsLock guards
 * `items` while it is changed or searched.
 */
#include "panes/MixVaultView.h"

#include "common/ExceptionReporting.h"
#include "common/TimeTexts.h"
#include "library/LibraryManager.h"
#include "library/SongItem.h"
#include "library/SortingComparator.h"

#include <algorithm>

MixVaultView::MixVaultView() : ListView (mixVaultListType, "Zir Odove")
{
    // Called here because a virtual getColumns() reaches this class's version only after the base
    // constructor has finished.
    addColumns();
}

MixVaultView::~MixVaultView()
{
    // `items` is destroyed before the base class and its table, which would otherwise be left with
    // rows pointing at deleted copies.
    rows.clear();
}

bool MixVaultView::getColumns (juce::OwnedArray<LibraryColumnInfo>& out)
{
    // Flags 31 set all five header properties; 30 lacks the visible bit, so "Comments" and "Genre"
    // start hidden but can be switched on in the column menu.
    static constexpr ColumnSpec mixColumns[] = {
        { 1, "Mix", 155, 31 }, { 2, "DJ", 110, 31 },  { 5, "Length", 80, 31 },
        { 6, "Created", 80, 31 }, { 8, "Comments", 200, 30 }, { 9, "Genre", 60, 30 },
    };
    return addColumnSpecs (out, mixColumns);
}

juce::String MixVaultView::getCellText (int, int columnId, SongItem* mix)
{
    if (mix == nullptr)
        return {};
    switch (columnId)
    {
        case 1: return mix->getTrack();
        case 2: return mix->getArtist();
        case 5: return mix->isMissing() ? juce::String ("Offline") : formatWholeSeconds (mix->getLengthSeconds());
        case 6: return mix->getDateTimeCreated();
        case 8: return mix->getComments();
        case 9: return mix->getGenre();
        default: return {};
    }
}

void MixVaultView::refreshFromLibrary()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const int before = rows.size();
    // Must come before items.clear(), which deletes the copies these pointers refer to. Without a
    // library instance both lists stay empty.
    rows.clearQuick();
    {
        const juce::ScopedLock sl (itemsLock);
        items.clear();
        if (auto* library = LibraryManager::getInstanceWithoutCreating())
            library->getSavedMixCopies (items);
        rows.addArray (items.begin(), items.size());
    }
    rowsRefreshed (before);
}

void MixVaultView::sortOrderChanged (int columnId, bool forwards)
{
    if (columnId <= 0)
        return;
    // Selection goes by row number, so after sorting it would mark different mixes.
    table.deselectAllRows();
    std::unique_ptr<sortingComparator> comparator;
    createSortingComparator (comparator, columnId, forwards);
    // Only the pointers in `rows` are reordered; `items` keeps its order. A negative comparison
    // puts a before b.
    if (comparator != nullptr)
        std::sort (rows.begin(), rows.end(), [&comparator] (SongItem* a, SongItem* b) { return comparator->compareElements (a, b) < 0; });
    table.updateContent();
    table.repaint();
}

// Destroys the given copies, so the caller's pointers are dead afterwards. The table is not told
// here; librarySongsRemoved() does that with rowsChanged().
void MixVaultView::deleteItems (const juce::Array<SongItem*>& gone)
{
    rows.clearQuick();
    const juce::ScopedLock sl (itemsLock);
    for (auto* mix : gone)
        items.removeObject (mix, true);
    rows.addArray (items.begin(), items.size());
}

void MixVaultView::showPopupMenu (int row, int, const juce::MouseEvent&)
{
    guarded ("MixVaultView", __LINE__, [this, row] {
        const auto selected = table.getSelectedRows();
        auto* clicked = getSongAt (row);
        juce::PopupMenu menu;
        if (selected.size() < 2)
        {
            if (clicked == nullptr)
                return;
            addSingleSongItems (menu, *clicked);
        }
        else
        {
            menu.addItem (deleteSelectedItem, "Delete Selected Mixes");
        }
        const int choice = chooseFromMenu (menu);
        // With several mixes selected the menu opens even off a row, but without a clicked mix the
        // choice is dropped.
        if (clicked == nullptr)
            return;
        switch (choice)
        {
            case deleteItem:
            case deleteSelectedItem:
                // Both delete entries take the path of the Delete key.
                deleteKeyPressed (row);
                break;
            case revealItem:
                revealSongFile (*clicked);
                break;
            case songInfoItem:
                if (auto& show = commands().showMixVaultSongInfo)
                    show (row);
                break;
            case browseItem:
                if (auto& browse = commands().browseForLibrarySong)
                    browse (clicked->getId());
                break;
            default:
                break;
        }
    });
}

void MixVaultView::libraryChanged (bool)
{
    guarded ("MixVaultView", __LINE__, [this] { refreshFromLibrary(); });
}

void MixVaultView::librarySongUpdated (int songId)
{
    guarded ("MixVaultView", __LINE__, [this, songId] {
        auto* library = LibraryManager::getInstanceWithoutCreating();
        auto copy = library != nullptr ? library->getSavedMixCopy (songId) : nullptr;
        if (copy == nullptr)
            return;
        const juce::ScopedLock sl (itemsLock);
        if (auto* mix = copyWithId (items, songId))
        {
            // Copies into the existing object, so the pointer in `rows` stays valid and a repaint
            // is enough.
            mix->copyDataFrom (*copy);
            table.repaint();
        }
    });
}

void MixVaultView::librarySongsRemoved (const juce::Array<int>& ids)
{
    guarded ("MixVaultView", __LINE__, [this, &ids] {
        const auto gone = copiesWithIds (items, itemsLock, ids);
        // The ids may concern songs this table does not show; then nothing is rebuilt.
        if (gone.isEmpty())
            return;
        deleteItems (gone);
        rowsChanged();
    });
}
