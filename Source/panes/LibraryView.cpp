/*
 * Shows the song library as a filtered, sorted table and marks the tempo and key cells that fit
 * the hint clip of the arrangement. allSongs owns copies of the library's songs and is guarded by
 * allSongsLock; rows holds bare pointers into it, so rows is emptied before copies are deleted.
 * Searches, settings, a new hint and library messages all lead to applyFilter(), which rebuilds
 * rows, sorts them, works out the matches and selects the same songs again by id. The match sets
 * hold row numbers, so they have to be rebuilt after each sort.
 */
#include "panes/LibraryView.h"

#include "common/Dialogs.h"
#include "common/ExceptionReporting.h"
#include "common/Settings.h"
#include "library/LibraryManager.h"
#include "library/SongItem.h"
#include "library/SortingComparator.h"
#include "library/import/ImportAnalyzeThread.h"
#include "library/import/ImportProgressWindow.h"
#include "mix/ArrangementManager.h"
#include "mix/MixSessionDocument.h"

#include <algorithm>
#include <cmath>

namespace
{
// States of a song's analysis. The two pending values are tested as bits and can be set together
// (2 + 4 = 6), while newlyImported is compared as a whole value.
constexpr int newlyImported = 1;
constexpr int tempoPending = 2;
constexpr int keyPending = 4;

// The menu's own item id, beside the shared ones.
constexpr int prioritizeItem = 7;

// beatTime is the length of a beat in microseconds: 500000 gives 120 BPM. Zero or less gives 0
// instead of a division by zero.
double bpmOf (double beatTime)
{
    return beatTime > 0.0 ? 60000000.0 / beatTime : 0.0;
}

// Whole tempos, halves to the even neighbour (the default rounding mode).
int wholeBpm (double bpm)
{
    return (int) std::nearbyint (bpm);
}

// Only a song whose analysis has made no progress yet can be moved forward. A null song is
// refused, so callers may pass a row lookup straight in.
bool canPrioritize (const SongItem* song)
{
    return song != nullptr && ! song->isMissing() && ! song->isAnalysisComplete() && song->getAnalysisProgress() == 0;
}
} // namespace

LibraryView::LibraryView() : ListView (libraryListType, "library"), ArrangementManagerListener (false)
{
    addColumns();
}

LibraryView::~LibraryView()
{
    rows.clear();
}

bool LibraryView::getColumns (juce::OwnedArray<LibraryColumnInfo>& out)
{
    // The first number is the column's id, which stays with the column wherever it is shown: "Date
    // Added" is listed last but has id 6. paintCell() relies on 3 for BPM and 4 for Key.
    static constexpr ColumnSpec libraryColumns[] = {
        { 1, "Track", 155, 31 }, { 2, "Artist", 125, 31 }, { 3, "BPM", 40, 31 },
        { 4, "Key", 45, 31 },    { 5, "Length", 70, 31 },  { 7, "Album", 125, 30 },
        { 8, "Comments", 200, 30 }, { 9, "Genre", 60, 30 }, { 6, "Date Added", 125, 30 },
    };
    return addColumnSpecs (out, libraryColumns);
}

//==============================================================================
bool LibraryView::bpmMatches (double hintBpm, double bpm, int amount)
{
    // Both tempos are rounded first, so the amount counts whole BPM. With an amount of 2, a hint
    // of 120.4 accepts 117.6 (rounded to 118) and 122.4 (122), but not 122.6 (123). Half and
    // double tempo get no special treatment.
    const int a = wholeBpm (hintBpm), b = wholeBpm (bpm);
    return a - amount <= b && b <= a + amount;
}

// Indexes 0 to 11 are major keys and 12 to 23 minor ones, with the root counted in semitones. A
// hint matches itself, its relative key and the keys a fourth and a fifth above; the advanced pair
// are the relatives of those last two. Hint 0 accepts 0, 21, 5 and 7, and with advanced hints also
// 14 and 16. An index outside 0 to 23 matches nothing, not even itself.
bool LibraryView::keyMatches (int hint, int key, bool advanced)
{
    if (hint < 0 || hint > 23 || key < 0 || key > 23)
        return false;
    const int r = hint % 12;
    const bool major = hint < 12;
    auto majorKey = [] (int root) { return root % 12; };
    auto minorKey = [] (int root) { return 12 + root % 12; };
    const int related[] = {
        hint,
        major ? minorKey (r + 9) : majorKey (r + 3),
        major ? majorKey (r + 5) : minorKey (r + 5),
        major ? majorKey (r + 7) : minorKey (r + 7),
        major ? minorKey (r + 2) : majorKey (r + 8), // advanced only from here
        major ? minorKey (r + 4) : majorKey (r + 10),
    };
    const int count = advanced ? 6 : 4;
    return std::find (related, related + count, key) != related + count;
}

bool LibraryView::isBpmMatch (double hintBpm, double bpm) const
{
    return bpmMatches (hintBpm, bpm, bpmMatchAmount);
}

bool LibraryView::isKeyMatch (int hintKey, int key) const
{
    return keyMatches (hintKey, key, advancedKeyHints);
}

//==============================================================================
void LibraryView::reloadSongs()
{
    // Emptied first because clearing allSongs deletes the songs these pointers lead to. The table
    // has no rows until the caller runs applyFilter().
    rows.clearQuick();
    const juce::ScopedLock sl (allSongsLock);
    allSongs.clear();
    if (auto* library = LibraryManager::getInstanceWithoutCreating())
        library->getSongListing (allSongs);
}

void LibraryView::refreshFromLibrary()
{
    reloadSongs();
    juce::Array<int> selected;
    getSelectedIds (selected);
    applyFilter (searchText, searchFields, matchFilter, selected);
}

void LibraryView::updateFilter (const juce::String& text, int fieldMask, int matchMask, bool force)
{
    // Callers force a pass when the songs, the hint or a setting have changed, since none of those
    // shows in the three values compared here.
    if (! force && text == searchText && fieldMask == searchFields && matchMask == matchFilter)
        return;
    juce::Array<int> selected;
    getSelectedIds (selected);
    applyFilter (text, fieldMask, matchMask, selected);
}

// The hint clip may have left the arrangement since its id was noted, so this asks again each
// time. info is written only when the result is true.
bool LibraryView::getHintSongInfo (songinfo_t& info) const
{
    if (hintClipId == -1)
        return false;
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    if (arrangement == nullptr || ! arrangement->containsClipId (hintClipId))
        return false;
    info = arrangement->getSongInfoById (hintClipId);
    return true;
}

// The bits add conditions: with both set a song must fit the hint in tempo and in key, and with
// neither set it passes.
bool LibraryView::matchesMatchFilter (int mask, const songinfo_t& hint, const SongItem& song) const
{
    if ((mask & bpmMatch) != 0 && ! isBpmMatch (bpmOf (hint.beattime), bpmOf (song.getBeatTime())))
        return false;
    if ((mask & keyMatch) != 0 && ! isKeyMatch (hint.keyIndex, song.getKeyIndex()))
        return false;
    return true;
}

// One matching field is enough. The tempo is searched as the digits of its whole number, so "12"
// finds 120, 128 and 112.
bool LibraryView::matchesSearch (const SongItem& song, const juce::String& text, int fieldMask) const
{
    auto has = [&text] (const juce::String& field) { return field.containsIgnoreCase (text); };
    return ((fieldMask & artistField) != 0 && has (song.getArtist()))
        || ((fieldMask & trackField) != 0 && has (song.getTrack()))
        || ((fieldMask & bpmField) != 0 && has (juce::String (wholeBpm (song.getBpm()))))
        || ((fieldMask & keyField) != 0 && has (song.getKeyName()))
        || ((fieldMask & commentsField) != 0 && has (song.getComments()))
        || ((fieldMask & genreField) != 0 && has (song.getGenre()))
        || ((fieldMask & dateField) != 0 && has (song.getDateTimeCreated()));
}

// The order of steps matters: the match sets store row numbers and so need the sorted rows, and
// the selection is restored by id once the rows are final.
void LibraryView::applyFilter (const juce::String& text, int fieldMask, int matchMask, const juce::Array<int>& reselectIds)
{
    ++filterPasses;
    searchText = text;
    searchFields = fieldMask;
    matchFilter = matchMask;

    songinfo_t hint;
    const bool hasHint = getHintSongInfo (hint);
    // Without a hint clip there is nothing to compare with, so the match mask is ignored and does
    // not empty the table.
    const bool byMatch = hasHint && matchMask != 0;
    const bool byText = text.isNotEmpty() && fieldMask != 0;

    rows.clearQuick();
    {
        const juce::ScopedLock sl (allSongsLock);
        rows.ensureStorageAllocated (allSongs.size());
        for (auto* song : allSongs)
            if ((! byMatch || matchesMatchFilter (matchMask, hint, *song))
                && (! byText || matchesSearch (*song, text, fieldMask)))
                rows.add (song);
    }
    sortRows();
    clearMatchHints();
    if (hasHint)
        updateMatchHints (hint);
    rowsChanged();
    selectIds (reselectIds);
}

void LibraryView::sortRows()
{
    auto& header = table.getHeader();
    const int columnId = header.getSortColumnId();
    // Without a sort column the rows keep the order of allSongs.
    if (columnId <= 0)
        return;
    std::unique_ptr<sortingComparator> comparator;
    createSortingComparator (comparator, columnId, header.isSortedForwards());
    if (comparator == nullptr)
        return;
    // Only a negative result counts as less, which gives std::sort the strict ordering it
    // requires. Songs that compare equal may end up in any order among themselves.
    std::sort (rows.begin(), rows.end(), [&comparator] (SongItem* a, SongItem* b) { return comparator->compareElements (a, b) < 0; });
}

void LibraryView::sortOrderChanged (int columnId, bool)
{
    if (columnId <= 0)
        return;
    juce::Array<int> selected;
    getSelectedIds (selected);
    // The same rows stay in the table but move, so no filter pass is needed; the match sets still
    // name the old positions and must be rebuilt after the sort.
    clearMatchHints();
    sortRows();
    refreshMatchHints();
    table.updateContent();
    table.repaint();
    selectIds (selected);
}

void LibraryView::clearMatchHints()
{
    bpmMatchRows.clearQuick();
    keyMatchRows.clearQuick();
}

void LibraryView::updateMatchHints (const songinfo_t& hint)
{
    // Colours only against a hint that is analysed, and only on analysed rows.
    if (hint.inProgress == newlyImported)
        return;
    // Filled from the last row to the first: each add lands at the front, so
    // the sets are built in one pass each.
    juce::Array<int> bpmRows, keyRows;
    const double hintBpm = bpmOf (hint.beattime);
    for (int row = 0; row < rows.size(); ++row)
    {
        const auto* song = rows.getUnchecked (row);
        if (song->getAnalysisState() != 0)
            continue;
        // Tempo and key of the hint can be pending separately, so each is tested by its own bit.
        // With inProgress at 4 the tempo cells are still marked and the key cells are not.
        if ((hint.inProgress & tempoPending) == 0 && isBpmMatch (hintBpm, song->getBpm()))
            bpmRows.add (row);
        if ((hint.inProgress & keyPending) == 0 && isKeyMatch (hint.keyIndex, song->getKeyIndex()))
            keyRows.add (row);
    }
    // Rows ascend, so the sorted sets take them as they are.
    bpmMatchRows.addArray (bpmRows.getRawDataPointer(), bpmRows.size());
    keyMatchRows.addArray (keyRows.getRawDataPointer(), keyRows.size());
}

// Without a hint this returns and leaves the sets as they were, so callers that need them emptied
// clear them first.
void LibraryView::refreshMatchHints()
{
    songinfo_t hint;
    if (getHintSongInfo (hint))
    {
        clearMatchHints();
        updateMatchHints (hint);
    }
}

// A song can be in allSongs and still have no row, because the filter hides it; the result is then
// -1 and selectSong() leaves the selection alone.
int LibraryView::getRowOfSong (int libraryId) const
{
    for (int row = 0; row < rows.size(); ++row)
        if (rows.getUnchecked (row)->getId() == libraryId)
            return row;
    return -1;
}

void LibraryView::selectSong (int libraryId)
{
    const int row = getRowOfSong (libraryId);
    if (row >= 0)
        selectRow (row);
}

//==============================================================================
void LibraryView::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    auto* song = getSongAt (row);
    auto text = juce::Colours::black;
    auto background = juce::Colours::transparentWhite;
    // Grey marks a song that is missing or not fully analysed. A match below replaces this text
    // colour along with the background.
    if (song != nullptr && (song->getAnalysisState() != 0 || song->isMissing()))
        text = juce::Colour (0xff808080);
    if (mixHintsEnabled && columnId == 3 && bpmMatchRows.contains (row))
    {
        background = getBpmMatchColour (true);
        text = juce::Colour (0xfff5f5f5);
    }
    else if (mixHintsEnabled && columnId == 4 && keyMatchRows.contains (row))
    {
        background = getKeyMatchColour (true);
        text = juce::Colour (0xfff5f5f5);
    }
    drawCell (g, row, columnId, width, height, selected, text, background);
}

void LibraryView::deleteKeyPressed (int)
{
    if (table.getNumSelectedRows() == 0)
        return;
    // Only answer 0, the "Yes" listed first, goes on to delete.
    if (Dialogs::question (Dialogs::Icon::info, "Confirm Delete",
                           "Are you sure you want to delete these songs from your library?", { "Yes", "No" }) != 0)
        return;
    // Deleting shifts the rows, so the old row numbers are dropped beforehand and worked out again
    // afterwards if there is a hint.
    clearMatchHints();
    ListView::deleteKeyPressed (-1);
    if (hintClipId != -1)
    {
        refreshMatchHints();
        table.repaint();
    }
}

void LibraryView::valueChanged (juce::Value& value)
{
    bool changed = false;
    // Each setting is cached and compared, so a notification that brings the same value costs no
    // filter pass.
    if (value.refersToSameSourceAs (Settings::getBpmMatchAmountValue()))
    {
        const int amount = (int) value.getValue();
        changed = amount != bpmMatchAmount;
        bpmMatchAmount = amount;
    }
    else if (value.refersToSameSourceAs (Settings::getAdvancedKeyHintsValue()))
    {
        const bool advanced = (bool) value.getValue();
        changed = advanced != advancedKeyHints;
        advancedKeyHints = advanced;
    }
    else if (value.refersToSameSourceAs (Settings::getKeySortOrderValue()))
    {
        const int order = (int) value.getValue();
        changed = order != keySortOrder;
        keySortOrder = order;
    }
    // Forced, because the search text and masks are the same as before and the pass would
    // otherwise be skipped.
    if (changed)
        updateFilter (searchText, searchFields, matchFilter, true);
    ListView::valueChanged (value);
}

// The songs must be pointers into allSongs: removeObject() deletes each one, so the caller's array
// dangles afterwards. The selected ids are read first, while rows still holds the songs.
void LibraryView::deleteItems (const juce::Array<SongItem*>& songs)
{
    juce::Array<int> selected;
    getSelectedIds (selected);
    rows.clearQuick();
    {
        const juce::ScopedLock sl (allSongsLock);
        for (auto* song : songs)
            allSongs.removeObject (song, true);
    }
    applyFilter (searchText, searchFields, matchFilter, selected);
}

void LibraryView::showPopupMenu (int row, int, const juce::MouseEvent&)
{
    guarded ("LibraryView", __LINE__, [this, row] {
        auto* clicked = getSongAt (row);
        if (clicked == nullptr)
            return;
        const auto selected = table.getSelectedRows();
        juce::PopupMenu menu;
        if (selected.size() <= 1)
        {
            if (canPrioritize (clicked))
                addSingleSongItems (menu, *clicked, prioritizeItem, "Prioritize Analysis");
            else
                addSingleSongItems (menu, *clicked);
        }
        else
        {
            bool allPrioritizable = true;
            // A single song that cannot be prioritized, or a row without a song, takes the item
            // away for the whole selection.
            for (int i = 0; i < selected.size(); ++i)
                allPrioritizable = allPrioritizable && canPrioritize (getSongAt (selected[i]));
            if (allPrioritizable)
                menu.addItem (prioritizeItem, "Prioritize Analysis");
            menu.addItem (deleteSelectedItem, "Delete Selected Songs");
        }

        const int songId = clicked->getId();
        switch (chooseFromMenu (menu))
        {
            case songInfoItem:
                if (auto& show = commands().showLibrarySongInfo)
                    show (row);
                break;
            case revealItem:
                revealSongFile (*clicked);
                break;
            case deleteItem:
            case deleteSelectedItem:
                deleteKeyPressed (row);
                break;
            case prioritizeItem:
                if (auto* analysis = ImportAnalyzeThread::getInstance())
                {
                    if (selected.size() <= 1)
                        analysis->removeSong (songId);
                    else
                        // Last to first, so the songs end up at the front in table order.
                        for (int i = selected.size(); --i >= 0;)
                            if (auto* song = getSongAt (selected[i]))
                                analysis->removeSong (song->getId());
                }
                break;
            case browseItem:
                if (auto& browse = commands().browseForLibrarySong)
                    browse (songId);
                break;
            default:
                break;
        }
    });
}

//==============================================================================
void LibraryView::fileDragEnter (const juce::StringArray&, int, int)
{
    dragOver = true;
    repaint();
}

void LibraryView::fileDragExit (const juce::StringArray&)
{
    dragOver = false;
    repaint();
}

void LibraryView::filesDropped (const juce::StringArray& paths, int, int)
{
    guarded ("LibraryView", __LINE__, [this, &paths] {
        // A drop ends the hover without a fileDragExit(), so the highlight has to be cleared here,
        // and before the early return below.
        dragOver = false;
        repaint();
        auto* library = LibraryManager::getInstance();
        if (library == nullptr || library->checkSongLimit (true)) // full: the library says so
            return;
        juce::Array<juce::File> files;
        for (const auto& path : paths)
            files.add (juce::File (path));
        // Ended on every path, an exception included.
        const MixSessionDocument::ScopedModalOperation modal;
        importFiles (files);
    });
}

void LibraryView::importFiles (const juce::Array<juce::File>& files)
{
    // Commands are optional hooks, so each is tested before it is called.
    if (auto& stop = commands().stopAllPlayback)
        stop();
    ImportProgressWindow::importFiles (files);
}

//==============================================================================
void LibraryView::songChanged (int)
{
    guarded ("LibraryView", __LINE__, [this] {
        // Only the marks are worked out again; the rows are neither filtered nor sorted here. The
        // explicit clear covers the case without a hint, where refreshMatchHints() changes
        // nothing.
        clearMatchHints();
        refreshMatchHints();
        table.repaint();
    });
}

void LibraryView::songAnalysisProgress (int, int songId, int percent)
{
    const int row = getRowOfSong (songId);
    // Only a changed percentage is stored and painted, and then one row instead of the whole
    // table.
    if (auto* song = getSongAt (row); song != nullptr && song->getAnalysisProgress() != percent)
    {
        song->setAnalysisProgress (percent);
        table.repaintRow (row);
    }
}

void LibraryView::hintSongChanged (int, int clipId)
{
    // An id of -1 means no hint. The pass below is forced because the hint also decides which rows
    // pass when a match filter is on.
    hintClipId = clipId;
    clearMatchHints();
    updateFilter (searchText, searchFields, matchFilter, true);
}

void LibraryView::libraryChanged (bool songsAdded)
{
    guarded ("LibraryView", __LINE__, [this, songsAdded] {
        juce::Array<int> previousIds;
        {
            // The ids are noted before reloadSongs() deletes these copies, and sorted below
            // because binary_search() needs ascending order. If 3, 5 and 8 were known and 9 and 10
            // are new, 9 becomes the selected song.
            const juce::ScopedLock sl (allSongsLock);
            for (auto* song : allSongs)
                previousIds.add (song->getId());
        }
        previousIds.sort();
        pendingSelection.clearQuick();
        // Read before the reload, which empties rows and with it the link from selected row to
        // song.
        getSelectedIds (pendingSelection);
        reloadSongs();
        JUCE_ASSERT_MESSAGE_THREAD // the library posts its messages here
        applyFilter (searchText, searchFields, matchFilter, pendingSelection);
        if (! songsAdded)
            return;

        // The first added song is the lowest id the previous copy did not hold;
        // a row number noted before the reload names another song once sorted or filtered.
        int firstAdded = -1;
        {
            const juce::ScopedLock sl (allSongsLock);
            for (auto* song : allSongs)
                if (! std::binary_search (previousIds.begin(), previousIds.end(), song->getId())
                    && (firstAdded == -1 || song->getId() < firstAdded))
                    firstAdded = song->getId();
        }
        const int row = firstAdded != -1 ? getRowOfSong (firstAdded) : -1;
        // The filter may hide the new song. The selection is then cleared, so the earlier one
        // restored by applyFilter() does not stay.
        if (row >= 0)
            selectRow (row);
        else
            table.deselectAllRows();
    });
}

void LibraryView::librarySongUpdated (int songId)
{
    guarded ("LibraryView", __LINE__, [this, songId] {
        auto* library = LibraryManager::getInstanceWithoutCreating();
        if (library == nullptr)
            return;
        auto copy = library->getSongCopy (songId);
        if (copy == nullptr)
            return;
        // applyFilter() takes this lock again further down; juce::CriticalSection is re-entrant,
        // so the same thread may do so.
        const juce::ScopedLock sl (allSongsLock);
        if (auto* song = copyWithId (allSongs, songId))
        {
            // Written into the existing copy, so the pointer in rows stays valid. The forced pass
            // follows because an edited field can move the song in the sort order or in or out of
            // the filter.
            song->copyListingFrom (*copy);
            updateFilter (searchText, searchFields, matchFilter, true);
        }
    });
}

void LibraryView::librarySongsRemoved (const juce::Array<int>& ids)
{
    guarded ("LibraryView", __LINE__, [this, &ids] {
        const auto gone = copiesWithIds (allSongs, allSongsLock, ids);
        // When no copy has one of these ids there is nothing to delete, and the filter pass is
        // spared.
        if (! gone.isEmpty())
            deleteItems (gone);
    });
}
