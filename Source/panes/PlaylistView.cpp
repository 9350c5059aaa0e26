/*
 * Shows a table of songs copied from the arrangement and turns drops, clicks and menu choices into
 * broadcast actions. `songs` owns the copies, while the inherited `rows` holds the same pointers
 * for display, so `rows` is emptied before objects in `songs` are deleted. Arrangement callbacks
 * about songs lead to refreshRows, which rebuilds the rows and drops the selection and the hint
 * row; a change of the selected mix only repaints. Adding, moving and removing rows here sends a
 * message and leaves the table as it is until a callback brings the result.
 */
#include "panes/PlaylistView.h"

#include "common/Dialogs.h"
#include "common/ExceptionReporting.h"
#include "library/LibraryManager.h"
#include "library/SongItem.h"
#include "mix/ArrangementManager.h"

namespace
{
// The menu's own item id, beside the shared ones.
constexpr int copyTempoItem = 6;
} // namespace

PlaylistView::PlaylistView() : ListView (playlistListType, "Playlist"), ArrangementManagerListener (false)
{
    // Runs in this constructor because, while the base class is being constructed, a virtual call
    // to getColumns would not reach this class.
    addColumns();
}

PlaylistView::~PlaylistView()
{
    // `songs` is a member of this class and is destroyed before the base class, so the base's row
    // pointers are dropped while their objects still exist.
    rows.clear();
}

// The first number of each entry is the column id, not the display position: "#" stands first with
// id 10. paintCell relies on ids 3 (BPM) and 4 (Key), so renumbering them here would move the
// match colours to other cells.
bool PlaylistView::getColumns (juce::OwnedArray<LibraryColumnInfo>& out)
{
    // None sortable: the rows are always in mix order.
    static constexpr ColumnSpec playlistColumns[] = {
        { 10, "#", 25, 15 },  { 1, "Track", 185, 15 },  { 2, "Artist", 150, 15 },
        { 3, "BPM", 40, 15 }, { 4, "Key", 45, 15 },      { 5, "Length", 60, 14 },
        { 7, "Album", 125, 14 }, { 8, "Comments", 200, 14 }, { 9, "Genre", 60, 14 },
    };
    return addColumnSpecs (out, playlistColumns);
}

//==============================================================================
void PlaylistView::refreshRows (int fromIndex)
{
    // Without an arrangement the table ends up empty. The old count is taken before `songs`
    // changes, because rowsRefreshed is given it at the end.
    const int before = songs.size();
    // Emptied first, since the steps below may delete the items these pointers refer to.
    rows.clearQuick();
    if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating())
        arrangement->copySongsFrom (juce::jmax (0, fromIndex), songs);
    else
        songs.clear();
    {
        const juce::ScopedLock sl (songsLock);
        rows.addArray (songs.begin(), songs.size());
    }
    table.deselectAllRows();
    // An empty selection does not reset the hint in selectedRowsChanged, so it is withdrawn here;
    // after a refresh its row number may stand for another song.
    setHintRow (-1);
    rowsRefreshed (before);
}

void PlaylistView::readSelectedMix()
{
    // With no arrangement the value falls back to -1, which the painting code takes as no selected
    // mix.
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    selectedMix = arrangement != nullptr ? arrangement->getSelectedMix() : -1;
}

void PlaylistView::repaintMixRows()
{
    // Mix m joins rows m and m + 1, so selecting mix 3 repaints rows 3 and 4.
    if (selectedMix != -1)
    {
        table.repaintRow (selectedMix);
        table.repaintRow (selectedMix + 1);
    }
}

void PlaylistView::songsAdded (int index, const juce::Array<int>&)
{
    guarded ("PlaylistView", __LINE__, [this, index] {
        refreshRows (index);
        table.repaintRow (index);
    });
}

void PlaylistView::songsRemoved (const juce::Array<int>& indices)
{
    guarded ("PlaylistView", __LINE__, [this, &indices] {
        // An empty list gives no start index, so nothing is refreshed. Otherwise the refresh
        // starts at the first index listed, not at the smallest.
        if (! indices.isEmpty())
            refreshRows (indices.getFirst());
    });
}

void PlaylistView::songsMoved (const juce::Array<int>&)
{
    // A permutation can touch any row, so the refresh starts from row 0.
    guarded ("PlaylistView", __LINE__, [this] { refreshRows (0); });
}

void PlaylistView::songChanged (int index)
{
    guarded ("PlaylistView", __LINE__, [this, index] { refreshRows (index); });
}

void PlaylistView::selectedMixChanged (int)
{
    readSelectedMix();
    repaintMixRows();
    // selectedMix already holds the new value and the old one is forgotten, so the full repaint is
    // what removes the frame from the previous mix's rows.
    table.repaint();
}

void PlaylistView::arrangementReloaded()
{
    guarded ("PlaylistView", __LINE__, [this] {
        // Read before the refresh, so that rows painted afterwards compare themselves with the
        // current mix.
        readSelectedMix();
        refreshRows (0);
        repaintMixRows();
    });
}

//==============================================================================
void PlaylistView::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    // The base background goes first so that the frame lies on top of it.
    ListView::paintRowBackground (g, row, width, height, selected);
    if (selectedMix == -1 || (row != selectedMix && row != selectedMix + 1))
        return;
    // One frame round both rows of the selected mix, drawn half in each.
    const int top = row == selectedMix ? 0 : -height;
    g.setColour (juce::Colour (255, 0, 0));
    // With rows 20 high and mix 3 selected, row 3 draws a 40-high frame from y = 0 and row 4 draws
    // the same frame from y = -20. Each row shows only its own half, so no line appears between
    // the two.
    g.drawRect (juce::Rectangle<int> (0, top, width, 2 * height), 3);
}

void PlaylistView::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    auto* song = getSongAt (row);
    auto text = song != nullptr && song->getAnalysisState() != 0 ? juce::Colour (128, 128, 128) : juce::Colours::black;
    auto background = juce::Colours::transparentWhite;
    // These colours replace the text colour chosen above, so BPM and Key on the hint row are light
    // even for a song whose other cells are grey.
    if (mixHintsEnabled && row == hintRow && (columnId == 3 || columnId == 4))
    {
        background = columnId == 3 ? getBpmMatchColour (true) : getKeyMatchColour (true);
        text = juce::Colour (245, 245, 245);
    }
    drawCell (g, row, columnId, width, height, selected, text, background);
}

//==============================================================================
bool PlaylistView::isInterestedInDragSource (const SourceDetails& details)
{
    // The dragged component is a child of its ListView, hence the step to the parent. The weak
    // reference gives null if the source was deleted during the drag.
    auto* source = details.sourceComponent.get();
    auto* table = source != nullptr ? dynamic_cast<ListView*> (source->getParentComponent()) : nullptr;
    return table != nullptr && (table->getListType() == libraryListType || table->getListType() == playlistListType);
}

void PlaylistView::itemDropped (const SourceDetails& details)
{
    ListView::itemDropped (details);
    auto* source = details.sourceComponent.get();
    auto* sourceTable = source != nullptr ? dynamic_cast<ListView*> (source->getParentComponent()) : nullptr;
    if (sourceTable == nullptr)
        return;
    // A drop position that yields -1 is taken as the end of the list.
    int index = insertionIndexAt (details.localPosition);
    if (index == -1)
        index = songs.size();
    const auto sourceRows = parseDragDescription (details.description.toString());
    // Library rows become new entries, while the playlist's own rows are reordered; a single song
    // has nowhere to move.
    if (sourceTable->getListType() == libraryListType)
        addLibrarySongs (index, sourceTable, sourceRows);
    else if (sourceTable->getListType() == playlistListType && songs.size() > 1)
        moveRows (index, sourceRows);
}

bool PlaylistView::addLibrarySongs (int insertIndex, ListView* source, const juce::Array<int>& sourceRows)
{
    if (source == nullptr)
        return false;
    // The limit counts all dragged rows, before unusable ones are filtered out, and refuses the
    // drop as a whole: 98 songs plus 3 rows makes 101, so nothing is added even if one of the
    // three would have been skipped.
    if (songs.size() + sourceRows.size() > maximumSongs)
    {
        Dialogs::alert (Dialogs::Icon::info, "Playlist Limit",
                        "Please limit your playlist to " + juce::String (maximumSongs) + " total songs.", "Ok");
        return false;
    }
    auto* library = LibraryManager::getInstanceWithoutCreating();
    juce::Array<int> ids;
    for (int row : sourceRows)
    {
        auto* song = source->getSongAt (row);
        // Songs with a nonzero analysis state or already marked missing are skipped without a
        // message; a failed file check below is reported for each song.
        if (song == nullptr || song->getAnalysisState() != 0 || song->isMissing())
            continue;
        if (library != nullptr && library->songFileExists (song->getId()))
            ids.add (song->getId());
        else
            showFileNotFound (song->getFile().getFullPathName());
    }
    if (ids.isEmpty())
        return false;
    // The ids keep the order of the dragged rows. The table changes only later, through
    // songsAdded.
    sendSongsAdded (playlistListType, insertIndex, ids);
    return true;
}

juce::Array<int> PlaylistView::orderAfterMove (int numSongs, int insertIndex, const juce::Array<int>& movedRows)
{
    // Moved rows first leave gaps of -1, so insertIndex keeps its meaning in the old numbering,
    // and the gaps are taken out last. Moving rows 1 and 2 of 5 to index 4 goes from 0 -1 -1 3 4
    // through 0 -1 -1 3 1 2 4 to 0 3 1 2 4.
    juce::Array<int> order;
    order.insertMultiple (0, -1, numSongs);
    for (int row = 0; row < numSongs; ++row)
        if (! movedRows.contains (row))
            order.set (row, row);
    int position = insertIndex;
    for (int row : movedRows)
        order.insert (position++, row);
    order.removeAllInstancesOf (-1);
    return order;
}

bool PlaylistView::moveRows (int insertIndex, const juce::Array<int>& movedRows)
{
    if (movedRows.isEmpty())
        return false;
    // A move can leave the order as it was: row 1 of 3 dropped at index 2 gives 0 1 2. Nothing is
    // sent then, yet the result is still true.
    const auto order = orderAfterMove (songs.size(), insertIndex, movedRows);
    bool changed = false;
    for (int i = 0; i < order.size(); ++i)
        changed = changed || order[i] != i;
    if (changed)
        sendSongsMoved (playlistListType, order);
    return true;
}

bool PlaylistView::setHintRow (int row)
{
    // An unchanged row is not broadcast again, and the false result lets the caller skip a
    // repaint.
    if (row == hintRow)
        return false;
    hintRow = row;
    auto* song = getSongAt (row);
    // A row that has no song is announced as clip id -1, which withdraws the hint.
    sendHintSongChanged (playlistListType, song != nullptr ? song->getClipId() : -1);
    return true;
}

//==============================================================================
void PlaylistView::cellDoubleClicked (int row, int, const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    guarded ("PlaylistView", __LINE__, [this, row] {
        auto* song = getSongAt (row);
        if (song == nullptr)
            return;
        // Both the flag and the disk are checked; if either says the file is gone, the browse
        // command runs in place of the preview.
        if (! song->isMissing() && song->getFile().existsAsFile())
            sendPreviewSong (playlistListType, song->getClipId());
        else if (auto& browse = commands().browseForPlaylistSong)
            browse (row);
    });
}

void PlaylistView::selectedRowsChanged (int)
{
    ListView::selectedRowsChanged (-1);
    const int count = table.getNumSelectedRows();
    bool changed = false;
    // One selected row becomes the hint and several clear it, but an empty selection keeps the
    // hint set before.
    if (count == 1)
    {
        const int row = table.getSelectedRow (0);
        changed = setHintRow (row);
        if (auto& scroll = commands().scrollToSong)
            scroll (row);
    }
    else if (count > 1)
    {
        changed = setHintRow (-1);
    }
    if (changed)
        table.repaint();
}

void PlaylistView::removeRows (const juce::SparseSet<int>& selectedRows, bool notify)
{
    // The rows leave when the arrangement reports the removal.
    juce::Array<int> rowsToRemove;
    for (int i = 0; i < selectedRows.size(); ++i)
        if (getSongAt (selectedRows[i]) != nullptr)
            rowsToRemove.add (selectedRows[i]);
    // With notify false this method has no effect, since sending the action is all it does.
    if (! rowsToRemove.isEmpty() && notify)
        ListViewActionBroadcaster::sendSongsRemoved (playlistListType, rowsToRemove);
}

void PlaylistView::deleteItems (const juce::Array<SongItem*>& gone)
{
    // Emptied before the loop deletes the objects, then filled again from what is left. Items are
    // matched by pointer, so another copy of the same song stays.
    rows.clearQuick();
    const juce::ScopedLock sl (songsLock);
    for (auto* song : gone)
        songs.removeObject (song, true);
    rows.addArray (songs.begin(), songs.size());
}

void PlaylistView::songsRemovedFromList (int senderType, const juce::Array<int>& ids)
{
    // This also ignores removals sent with the playlist's own type, such as the one sent below, so
    // the method cannot answer its own message.
    if (senderType != libraryListType)
        return;
    // A library song may stand in the playlist more than once: all its rows go.
    juce::Array<int> rowsToRemove;
    // Library ids come in and playlist row numbers go out.
    for (int row = 0; row < rows.size(); ++row)
        if (ids.contains (rows.getUnchecked (row)->getId()))
            rowsToRemove.add (row);
    if (! rowsToRemove.isEmpty())
        ListViewActionBroadcaster::sendSongsRemoved (playlistListType, rowsToRemove);
}

void PlaylistView::copyTempos (const juce::SparseSet<int>& selectedRows)
{
    juce::Array<int> withSongs;
    for (int i = 0; i < selectedRows.size(); ++i)
        if (getSongAt (selectedRows[i]) != nullptr)
            withSongs.add (selectedRows[i]);
    if (! withSongs.isEmpty())
        sendCopyTempos (playlistListType, withSongs);
}

void PlaylistView::showPopupMenu (int row, int, const juce::MouseEvent&)
{
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    const bool tempoEdited = arrangement != nullptr && arrangement->isTempoMapChanged();
    const auto selected = table.getSelectedRows();
    auto* clicked = getSongAt (row);
    juce::PopupMenu menu;
    // With fewer than two rows selected the menu concerns the clicked row, so a click where there
    // is no song opens none. With more, it offers only actions on the whole selection.
    if (selected.size() < 2)
    {
        if (clicked == nullptr)
            return;
        if (tempoEdited)
            addSingleSongItems (menu, *clicked, copyTempoItem, "Copy Tempo to Master Track");
        else
            addSingleSongItems (menu, *clicked);
    }
    else
    {
        if (tempoEdited)
        {
            menu.addItem (copyTempoItem, "Copy Tempos to Master Track");
            menu.addSeparator();
        }
        menu.addItem (deleteSelectedItem, "Delete Selected Songs");
    }

    switch (chooseFromMenu (menu))
    {
        case deleteItem:
        case deleteSelectedItem:
            deleteKeyPressed (row);
            break;
        case copyTempoItem:
            // The selection is read again once the menu has closed; copyTempos drops rows without
            // a song.
            copyTempos (table.getSelectedRows());
            break;
        case revealItem:
            if (clicked != nullptr)
                revealSongFile (*clicked);
            break;
        case songInfoItem:
            if (auto& show = commands().showPlaylistSongInfo)
                show (row);
            break;
        case browseItem:
            if (auto& browse = commands().browseForPlaylistSong)
                browse (row);
            break;
        default:
            break;
    }
}
