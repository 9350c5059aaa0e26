/*
 * Holds the behaviour the song tables share: it turns the SongItems in rows into cell texts and
 * turns selection, keys, double clicks and drags into messages that carry listType. Subclasses
 * supply the columns through getColumns and do the real deletion in deleteItems, while removeRows
 * fixes the order around it. Code that changes rows has to end in rowsChanged or rowsRefreshed, or
 * the table keeps its old row count. The drag handlers only set dragOver and dropInsertRow, which
 * the paint methods read to draw the drop feedback.
 */
#include "panes/ListView.h"

#include "common/Dialogs.h"
#include "common/DesktopOpen.h"
#include "common/ExceptionReporting.h"
#include "common/Settings.h"
#include "common/TimeTexts.h"
#include "library/SongItem.h"
#include "shell/brevandLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace
{
// The header clamps column widths to this range, including the result of getColumnAutoSizeWidth: a
// column of empty cells asks for 32 + 8 = 40 and gets 50.
constexpr int minimumColumnWidth = 50;
constexpr int maximumColumnWidth = 400;

// One chooser for all lists, built on first use. Returning a reference lets setMenuChooser replace
// it in place.
ListView::MenuChooser& menuChooserHook()
{
    static ListView::MenuChooser chooser;
    return chooser;
}
} // namespace

ListView::ListView (int type, const juce::String& name)
    : mixHintsEnabled (Settings::isMixHintsEnabled()),
      advancedKeyHints (Settings::isAdvancedKeyHints()),
      bpmMatchAmount (Settings::getBpmMatchAmount()),
      keySortOrder (Settings::getKeySortOrder()),
      listType (type)
{
    setName (name);
    // removeAllRows depends on this, because it selects the full range before removing it.
    table.setMultipleSelectionEnabled (true);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::white);
    addAndMakeVisible (table);
    setSize (280, 120);
}

ListView::~ListView() = default;

// The hooks are static, so a command set through one list applies to all of them.
SongTableCommands& ListView::commands()
{
    static SongTableCommands hooks;
    return hooks;
}

void ListView::setMenuChooser (MenuChooser chooser)
{
    menuChooserHook() = std::move (chooser);
}

// An installed chooser answers in place of the on-screen menu. Otherwise show() blocks until the
// user picks an item and returns 0 when the menu is dismissed; it runs on a copy because the
// parameter is const.
int ListView::chooseFromMenu (const juce::PopupMenu& menu)
{
    if (auto& chooser = menuChooserHook())
        return chooser (menu);
    juce::PopupMenu copy (menu);
    return copy.show();
}

// State 0 means nothing is pending and 1 means the song is still importing; otherwise bit 2 blanks
// the BPM and bit 4 the key. State 6 therefore blanks both, while state 2 still shows the key.
juce::String ListView::getCellText (int row, int columnId, SongItem* song)
{
    if (song == nullptr)
        return {};
    const int state = song->getAnalysisState();
    switch (columnId)
    {
        case 1: return song->getTrack();
        case 2: return song->getArtist();
        case 3:
            if (state == 1 || (state & 2) != 0)
                return " ";
            // Halves round to the even number in the default rounding mode: 126.5 shows as 126 and
            // 127.5 as 128.
            return juce::String ((int) std::nearbyint (song->getBpm()));
        case 4:
            if (state == 1 || (state & 4) != 0)
                return " ";
            return song->getKeyName();
        case 5:
            // The order matters: a missing file hides any analysis state, and a percentage
            // replaces the wording once progress leaves 0.
            if (song->isMissing())
                return "Offline";
            if (state == 0)
                return formatWholeSeconds (song->getLengthSeconds());
            if (song->getAnalysisProgress() != 0)
                return juce::String (song->getAnalysisProgress()) + "%";
            return state == 1 ? "Importing..." : "Updating...";
        case 6: return song->getDateTimeCreated();
        case 7: return song->getAlbum();
        case 8: return song->getComments();
        case 9: return song->getGenre();
        case 10: return juce::String (row + 1);
        default: return {};
    }
}

// Rebuilds the header from the virtual getColumns, so a call from the ListView constructor would
// not reach a subclass's version. When getColumns returns false the header stays empty.
void ListView::addColumns()
{
    const juce::ScopedLock sl (columnsLock);
    columns.clear();
    auto& header = table.getHeader();
    header.removeAllColumns();
    if (! getColumns (columns))
        return;
    for (auto* c : columns)
        header.addColumn (c->name, c->columnId, c->width, minimumColumnWidth, maximumColumnWidth, c->flags);
}

// Falls back to the direct parent when no tab component is remembered; with neither, the count is
// simply not shown.
void ListView::updateTabCount()
{
    auto* tabs = tabbedComponent.getComponent();
    if (tabs == nullptr)
        tabs = dynamic_cast<brevandTabbedComponent*> (getParentComponent());
    if (tabs != nullptr)
        tabs->updateTabCount (listType, rows.size());
}

// Takes the row count from before the change. With an equal count the tab number still holds, but
// the rows may be different songs, so the table is refreshed all the same.
void ListView::rowsRefreshed (int rowsBefore)
{
    if (rows.size() != rowsBefore)
    {
        rowsChanged();
        return;
    }
    table.updateContent();
    table.repaint();
}

// A missing song offers browsing in place of information and reveal, and extraText is dropped for
// it too. An extraId of 0 means no extra item.
void ListView::addSingleSongItems (juce::PopupMenu& menu, const SongItem& song, int extraId, const juce::String& extraText)
{
    if (! song.isMissing())
    {
        menu.addItem (songInfoItem, "Song Information...");
        if (extraId != 0)
            menu.addItem (extraId, extraText);
        menu.addItem (revealItem, "Show Song File In File Manager...");
    }
    else
    {
        menu.addItem (browseItem, "Browse for Missing File...");
    }
    menu.addSeparator();
    menu.addItem (deleteItem, "Delete");
}

// The result follows the order of copies, not of ids, and unknown ids are skipped. The lock covers
// only the search: the pointers still belong to copies and dangle once their songs are deleted.
juce::Array<SongItem*> ListView::copiesWithIds (const juce::OwnedArray<SongItem>& copies, const juce::CriticalSection& lock,
                                                const juce::Array<int>& ids)
{
    juce::Array<SongItem*> found;
    const juce::ScopedLock sl (lock);
    for (auto* song : copies)
        if (ids.contains (song->getId()))
            found.add (song);
    return found;
}

// Takes no lock, unlike copiesWithIds, so a caller sharing copies between threads must already
// hold it.
SongItem* ListView::copyWithId (const juce::OwnedArray<SongItem>& copies, int id)
{
    for (auto* song : copies)
        if (song->getId() == id)
            return song;
    return nullptr;
}

void ListView::rowsChanged()
{
    table.updateContent();
    updateTabCount();
    table.repaint();
}

void ListView::getRowIds (juce::Array<int>& ids) const
{
    ids.clearQuick();
    for (auto* song : rows)
        ids.add (listType == playlistListType ? song->getClipId() : song->getId());
}

// Appends without clearing, unlike getRowIds, so pass an empty array to get the selection alone.
void ListView::getSelectedIds (juce::Array<int>& ids) const
{
    const auto selected = table.getSelectedRows();
    for (int i = 0; i < selected.size(); ++i)
        if (auto* song = getSongAt (selected[i]))
            ids.add (listType == playlistListType ? song->getClipId() : song->getId());
}

// Rows are matched by getId() in every list type, so the clip ids that getSelectedIds gives for a
// playlist do not fit here. With rows of ids 7, 3, 9, the input {9, 7} selects rows 0 and 2.
void ListView::selectIds (const juce::Array<int>& ids)
{
    if (ids.isEmpty())
    {
        table.deselectAllRows();
        return;
    }
    // The ids are few and the rows many: one sorted copy, a binary search per row.
    juce::Array<int> sorted (ids);
    sorted.sort();
    juce::SparseSet<int> chosen;
    for (int row = 0; row < rows.size(); ++row)
        if (std::binary_search (sorted.begin(), sorted.end(), rows.getUnchecked (row)->getId()))
            chosen.addRange ({ row, row + 1 });
    // Replaces the whole selection without calling selectedRowsChanged, so no selection message
    // goes out to the other lists.
    table.setSelectedRows (chosen, juce::dontSendNotification);
}

void ListView::selectRow (int row)
{
    table.selectRow (row, false, true);
}

// Without useSelection this is the top row's song. An empty list or an empty selection gives -1.
int ListView::getFirstSelectedId (bool useSelection) const
{
    const int row = useSelection ? table.getSelectedRow (0) : 0;
    auto* song = getSongAt (row);
    return song != nullptr ? song->getId() : -1;
}

// Goes through the selection so that listeners and deleteItems are served by the same path as a
// delete by hand.
void ListView::removeAllRows (bool notify)
{
    table.selectRangeOfRows (0, rows.size(), true);
    removeRows (table.getSelectedRows(), notify);
}

void ListView::collectSongInfos (std::vector<songinfo_t>& infos) const
{
    for (auto* song : rows)
        infos.push_back (song->getSongInfo());
}

// Reverses getDragSourceDescription: "2 5 9" becomes 2, 5, 9. These are row positions in the
// source list, not ids, so they hold only until its rows change.
juce::Array<int> ListView::parseDragDescription (const juce::String& description)
{
    juce::Array<int> result;
    if (description.isEmpty())
        return result;
    for (const auto& token : juce::StringArray::fromTokens (description, " ", {}))
        result.add (ListViewAction::readInteger (token.getCharPointer()));
    return result;
}

void ListView::showFileNotFound (const juce::String& path)
{
    Dialogs::alert (Dialogs::Icon::info, "File not found", "The file at path ''" + path + "'' could not be located.", "Ok");
}

// Both colours are computed on the first call and then kept, so the references stay valid but a
// later change of the highlight colour does not show. An alpha of 204 out of 255 is 80 percent.
const juce::Colour& ListView::getBpmMatchColour (bool translucent)
{
    static const juce::Colour solid = getMatchHighlightColour();
    static const juce::Colour soft = solid.withAlpha ((juce::uint8) 204);
    return translucent ? soft : solid;
}

const juce::Colour& ListView::getKeyMatchColour (bool translucent)
{
    static const juce::Colour solid (255, 69, 0);
    static const juce::Colour soft = solid.withAlpha ((juce::uint8) 178);
    return translucent ? soft : solid;
}

bool ListView::revealSongFile (const SongItem& song)
{
    // The folder, not the file: file managers open a file in its application.
    auto folder = song.getFile().getParentDirectory();
    // Climbs to the nearest folder that exists. A root is its own parent, so the second test ends
    // the loop when not even the root is there.
    while (! folder.isDirectory() && folder != folder.getParentDirectory())
        folder = folder.getParentDirectory();
    return openOnDesktop (folder);
}

void ListView::drawCell (juce::Graphics& g, int row, int columnId, int width, int height, bool,
                         juce::Colour textColour, juce::Colour backgroundColour)
{
    // A transparent background is skipped so that the selection colour from paintRowBackground
    // shows through. The fill stops one pixel short, leaving that column to the separator drawn
    // last.
    if (! backgroundColour.isTransparent())
    {
        g.setColour (backgroundColour);
        g.fillRect (0, 0, width - 1, height);
    }
    g.setColour (textColour);
    g.setFont (font);
    if (auto* song = getSongAt (row))
        g.drawText (getCellText (row, columnId, song), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 51));
    g.fillRect (width - 1, 0, 1, height);
}

// During a drag the insertion line replaces the selection colour. A drop after the end has no row
// of its own, so the last row draws it at its bottom: with 8 rows, index 8 is drawn by row 7.
void ListView::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    if (dragOver)
    {
        g.setColour (juce::Colours::black);
        if (row == dropInsertRow)
            g.drawHorizontalLine (0, 0.0f, (float) width);
        else if (row == rows.size() - 1 && dropInsertRow == rows.size())
            g.drawHorizontalLine (height - 1, 0.0f, (float) width);
        return;
    }
    if (selected)
        g.fillAll (juce::Colour (173, 216, 230));
}

void ListView::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    auto* song = getSongAt (row);
    const auto text = song != nullptr && song->isMissing() ? juce::Colour (128, 128, 128) : juce::Colours::black;
    drawCell (g, row, columnId, width, height, selected, text, juce::Colours::transparentWhite);
}

juce::var ListView::getDragSourceDescription (const juce::SparseSet<int>& selectedRows)
{
    juce::StringArray numbers;
    for (int i = 0; i < selectedRows.size(); ++i)
        numbers.add (juce::String (selectedRows[i]));
    return numbers.joinIntoString (" ");
}

// The row argument is ignored: the whole selection goes, not just the row with the focus.
void ListView::deleteKeyPressed (int)
{
    removeRows (table.getSelectedRows(), true);
}

void ListView::cellDoubleClicked (int row, int, const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    guarded ("ListView", __LINE__, [this, row] {
        auto* song = getSongAt (row);
        if (song == nullptr)
            return;
        // The disk is checked as well as the missing flag, so a file that vanished since the flag
        // was set also leads to browsing.
        if (! song->isMissing() && song->getFile().existsAsFile())
            sendPreviewSong (listType, song->getId());
        else if (auto& browse = commands().browseForLibrarySong)
            browse (song->getId());
    });
}

void ListView::cellClicked (int row, int columnId, const juce::MouseEvent& e)
{
    // Ctrl-click extends the selection here; only the right button opens the menu.
    if (e.mods.isPopupMenu())
        showPopupMenu (row, columnId, e);
}

void ListView::selectedRowsChanged (int)
{
    juce::Array<int> ids;
    getSelectedIds (ids);
    sendSelectionChanged (listType, ids);
}

// Measures every row's text, not just the visible ones, with the font drawCell uses. The 8 extra
// pixels cover its 4 pixels of text margin.
int ListView::getColumnAutoSizeWidth (int columnId)
{
    int widest = 32;
    for (int row = 0; row < rows.size(); ++row)
        widest = juce::jmax (widest, font.getStringWidth (getCellText (row, columnId, rows.getUnchecked (row))));
    return widest + 8;
}

// Refuses all drags, so the itemDrag methods below run only for a subclass that overrides this.
bool ListView::isInterestedInDragSource (const SourceDetails&)
{
    return false;
}

int ListView::insertionIndexAt (juce::Point<int> positionInThis)
{
    const auto inTable = table.getLocalPoint (this, positionInThis);
    return table.getInsertionIndexForPosition (inTable.x, inTable.y);
}

void ListView::itemDragEnter (const SourceDetails& details)
{
    dragOver = true;
    dropInsertRow = insertionIndexAt (details.localPosition);
    repaint();
    table.repaint();
}

void ListView::itemDragMove (const SourceDetails& details)
{
    const int row = insertionIndexAt (details.localPosition);
    // Move events arrive far more often than the insertion index changes, so the table is
    // repainted only when the line has to move.
    if (row != dropInsertRow)
    {
        dropInsertRow = row;
        table.repaint();
    }
}

void ListView::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    dropInsertRow = -1;
    repaint();
    table.repaint();
}

// Only clears the drag state and moves no songs. An override that needs dropInsertRow must read it
// before calling this.
void ListView::itemDropped (const SourceDetails&)
{
    dropInsertRow = -1;
    dragOver = false;
    repaint();
    table.repaint();
}

// The description holds row numbers of the source list, so a drag from another list is refused:
// its numbers would pick unrelated songs here.
bool ListView::shouldDropFilesWhenDraggedExternally (const SourceDetails& details, juce::StringArray& files, bool& canMoveFiles)
{
    auto* source = details.sourceComponent.get();
    if (source == nullptr || (source != this && ! isParentOf (source)))
        return false;
    for (int row : parseDragDescription (details.description.toString()))
        if (auto* song = getSongAt (row))
            files.add (song->getFile().getFullPathName());
    canMoveFiles = false; // the library keeps its files where they are
    return ! files.isEmpty();
}

// Keeps the selection in one list at a time. Clearing it sends an empty selection message in turn,
// and ignoring empty ids stops the lists from clearing each other's new selection.
void ListView::listSelectionChanged (int senderType, const juce::Array<int>& ids)
{
    if (senderType != listType && ! ids.isEmpty())
        table.deselectAllRows();
}

void ListView::valueChanged (juce::Value& value)
{
    // Compares the underlying source, since two settings that merely hold equal values would also
    // compare as equal.
    if (value.refersToSameSourceAs (Settings::getMixHintsValue()))
    {
        const bool enabled = (bool) value.getValue();
        if (enabled != mixHintsEnabled)
        {
            mixHintsEnabled = enabled;
            table.repaint();
        }
    }
}

// Songs and ids are gathered first, because deleteItems may shift the rows. In the playlist the
// reported ids are row numbers, elsewhere library ids.
void ListView::removeRows (const juce::SparseSet<int>& selectedRows, bool notify)
{
    juce::Array<SongItem*> songs;
    juce::Array<int> ids;
    for (int i = 0; i < selectedRows.size(); ++i)
    {
        const int row = selectedRows[i];
        if (auto* song = getSongAt (row))
        {
            songs.add (song);
            ids.add (listType == playlistListType ? row : song->getId());
        }
    }
    if (ids.isEmpty())
        return;
    // Sent before deleteItems, while the reported row numbers still match the rows.
    if (notify)
        sendSongsRemoved (listType, ids);
    deleteItems (songs);
    // The selection is kept as row numbers; left alone, it would mark the songs that moved up into
    // the freed rows.
    table.deselectAllRows();
    rowsChanged();
}

void ListView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

// The table fills the whole component, so a highlight drawn in paint() would be hidden beneath it.
void ListView::paintOverChildren (juce::Graphics& g)
{
    if (! dragOver)
        return;
    g.setColour (getDropHighlightFillColour());
    g.fillAll();
    g.setColour (getDropHighlightColour());
    g.drawRect (getLocalBounds(), 2);
}

void ListView::resized()
{
    table.setBounds (getLocalBounds());
}
