// The library, playlist and Zir Odove tables over a real library, arrangement
// and session document: filters, hints, the playlist's edits as list action
// texts, selection kept through rebuilds.
#include "library/SongItem.h"
#include "mix/EditTestSupport.h"
#include "panes/LibraryView.h"
#include "panes/ListViewHolder.h"
#include "panes/MixVaultView.h"
#include "panes/PlaylistTabbedComponent.h"
#include "panes/PlaylistView.h"
#include "common/Settings.h"
#include "support/GuiDriver.h"

#include <gtest/gtest.h>

namespace
{
using testing_support::drainMessages;
using testing_support::ScopedScriptedDialogs;

// Every list action text it hears, in order.
struct RecordingActions : public ListViewActionListener
{
    // A text is a row of numbers. As the tests below show, the first is the action (0 add, 1
    // delete, 2 reorder, 5 selection, 9 hint) and the second the table (0 playlist, 1 library, 2
    // saved mixes). Ids, rows or a position follow.
    juce::StringArray texts;
    void actionListenerCallback (const juce::String& message) override { texts.add (message); }
};

// Wires the tables together around the base class's library, arrangement and document. A gesture
// in a table becomes a text, the other table and the document react to it, and their change
// messages bring the rows up to date. The recorder listens beside them, so a test can check the
// text as well as its effect.
class SongTables : public edit_testing::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        library->addListener (&libraryView);
        arrangement->addListener (&playlistView);
        arrangement->addListener (&libraryView);
        // The casts give the braced list one element type, since the three views are of different
        // classes.
        for (ListView* table : { (ListView*) &libraryView, (ListView*) &playlistView, (ListView*) &vaultView })
            table->addListener (&recorder);
        // The two tables hear each other: a playlist selection becomes the library's hint, and a
        // song deleted from the library is taken out of the playlist.
        libraryView.addListener (&playlistView);
        playlistView.addListener (&libraryView);
        // The document carries out the playlist's texts. Without it a move would be announced but
        // no clip would change place.
        playlistView.addListener (document.get());
        // A component without a size lays out no rows, and the snapshot and drop tests below
        // measure row positions.
        libraryView.setBounds (0, 0, 600, 400);
        playlistView.setBounds (0, 0, 400, 400);
    }

    void TearDown() override
    {
        // Taken off before the base class tears down, while library and arrangement can still be
        // called.
        library->removeListener (&libraryView);
        arrangement->removeListener (&playlistView);
        arrangement->removeListener (&libraryView);
        SessionTest::TearDown();
    }

    // Library songs with these tempos (whole BPM) and keys; returns their ids.
    juce::Array<int> addSongsWithTempos (std::initializer_list<double> tempos, int key = 12)
    {
        juce::OwnedArray<SongItem> items;
        for (double bpm : tempos)
        {
            // The running number gives titles t0, t1, t2 and so on within a test, and several
            // tests search or sort by them.
            auto record = edit_testing::gridRecord ("t" + juce::String (nextSongNumber++), bpm, 40);
            record.keyIndex = key;
            record.keyName = "A Min";
            // The id is -1 because the song is not in the library yet. The real ids are what
            // addSongs returns.
            items.add (new SongItem (-1, record));
        }
        auto ids = library->addSongs (items);
        drainMessages (20);
        libraryView.refreshFromLibrary();
        return ids;
    }

    juce::StringArray shownTracks()
    {
        juce::StringArray tracks;
        for (int row = 0; row < libraryView.getNumRows(); ++row)
            tracks.add (libraryView.getSongAt (row)->getTrack());
        return tracks;
    }

    // Rounded and sorted, so a comparison does not depend on the order of the rows.
    juce::Array<int> shownBpms()
    {
        juce::Array<int> bpms;
        for (int row = 0; row < libraryView.getNumRows(); ++row)
            bpms.add (juce::roundToInt (libraryView.getSongAt (row)->getBpm()));
        bpms.sort();
        return bpms;
    }

    // Texts heard since the last call.
    juce::StringArray heard()
    {
        // Action texts are delivered through the message queue, so it is run before the list is
        // read. A test also calls this and drops the result, to forget what its preparations
        // caused.
        drainMessages (20);
        auto texts = recorder.texts;
        recorder.texts.clear();
        return texts;
    }

    LibraryView libraryView;
    PlaylistView playlistView;
    MixVaultView vaultView;
    RecordingActions recorder;
};
} // namespace

TEST_F (SongTables, SearchFindsSubstringsOfTheChosenFields)
{
    // 112 and 212 hold "12" away from the start of the number, which tells a substring search from
    // a prefix search.
    addSongsWithTempos ({ 112, 120, 121, 125, 129, 212, 100, 130, 99 });
    EXPECT_EQ (libraryView.getNumRows(), 9);
    libraryView.updateFilter ("12", LibraryView::bpmField, 0, false);
    EXPECT_EQ (shownBpms(), juce::Array<int> ({ 112, 120, 121, 125, 129, 212 }));
    libraryView.updateFilter ("MIN", LibraryView::keyField, 0, false);
    EXPECT_EQ (libraryView.getNumRows(), 9) << "every song is in A Min, letter case ignored";
    libraryView.updateFilter ("Maj", LibraryView::keyField, 0, false);
    EXPECT_EQ (libraryView.getNumRows(), 0);
    libraryView.updateFilter ("Maj", 0, 0, false);
    EXPECT_EQ (libraryView.getNumRows(), 9) << "no field: nothing filtered";

    // Only "All" reaches the date added.
    const auto date = libraryView.getSongAt (0)->getDateTimeCreated();
    ASSERT_TRUE (date.isNotEmpty());
    // 127 has seven bits set, and subtracting dateField clears that one bit. The same text then
    // finds nothing, while the full mask finds all nine songs, which were added together and share
    // the date.
    libraryView.updateFilter (date, 127 - LibraryView::dateField, 0, false);
    EXPECT_EQ (libraryView.getNumRows(), 0);
    libraryView.updateFilter (date, 127, 0, false);
    EXPECT_EQ (libraryView.getNumRows(), 9);
}

TEST_F (SongTables, PanelTrimsTheTextAndFiltersOncePerPass)
{
    addSongsWithTempos ({ 120, 121 });
    ListViewHolder panel;
    // The panel brings its own library table, which the fixture has not registered.
    library->addListener (panel.getLibraryView());
    panel.getLibraryView()->refreshFromLibrary();
    auto& editor = panel.getSearchEditor();
    editor.setText ("  t1  ", true);
    // The text editor posts its change message, so the filter follows once the queue has run.
    drainMessages (20);
    EXPECT_TRUE (panel.getClearButton().isVisible());
    EXPECT_EQ (panel.getLibraryView()->getSearchText(), "t1");
    // The titles are t0 and t1, so the trimmed text leaves one row. With the spaces kept it would
    // find none.
    EXPECT_EQ (panel.getLibraryView()->getNumRows(), 1);

    panel.getClearButton().triggerClick();
    drainMessages (20);
    EXPECT_FALSE (panel.getClearButton().isVisible());
    EXPECT_EQ (panel.getLibraryView()->getNumRows(), 2);

    // Menu scripted: "Artist" then "All" moves the tick; no choice keeps the mask.
    ListView::setMenuChooser ([] (const juce::PopupMenu&) { return 1; });
    EXPECT_EQ (panel.getSearchFilter().showFilterMenu(), 1);
    ListView::setMenuChooser ([] (const juce::PopupMenu&) { return 0; });
    EXPECT_EQ (panel.getSearchFilter().showFilterMenu(), -1);
    EXPECT_EQ (panel.getSearchFilter().getFilterMask(), 1);
    // The chooser is static, so it is cleared here or it would go on answering menus in later
    // tests.
    ListView::setMenuChooser ({});
    // The panel is a local, so its table must leave the library's listeners before the panel is
    // destroyed.
    library->removeListener (panel.getLibraryView());
}

TEST_F (SongTables, HintColoursOnlyMatchingAnalysedRows)
{
    const auto ids = addSongsWithTempos ({ 127.6, 123.0, 133.4, 122.5, 140.0 });
    addToPlaylist (0, { ids[0] });
    playlistView.refreshRows (0);
    playlistView.selectRow (0);
    const auto texts = heard();
    const int clipId = playlistView.getSongAt (0)->getClipId();
    // The hint names the clip in the arrangement and not the library song, since one song can be
    // in the playlist several times.
    EXPECT_TRUE (texts.contains ("9 0 " + juce::String (clipId))) << texts.joinIntoString ("|");
    EXPECT_EQ (libraryView.getHintClipId(), clipId);

    juce::StringArray matching;
    for (int row = 0; row < libraryView.getNumRows(); ++row)
        if (libraryView.isBpmMatchRow (row))
            matching.add (juce::String (juce::roundToInt (libraryView.getSongAt (row)->getBpm() * 10) / 10.0));
    matching.sort (false);
    // The hint of 127.6 counts as 128 and the reach is 5: 123 and 133.4, taken as 133, are just
    // inside. 122.5 rounds to the even 122, which is 6 away, and 140 is far outside.
    EXPECT_EQ (matching.joinIntoString (" "), "123 127.6 133.4");

    // The match filter keeps the same rows; a cleared hint removes its effect.
    libraryView.updateFilter ({}, 0, LibraryView::bpmMatch, false);
    EXPECT_EQ (libraryView.getNumRows(), 3);

    // Two selected playlist rows clear the hint (-1 as an unsigned number).
    addToPlaylist (1, { ids[1] });
    playlistView.refreshRows (0);
    playlistView.selectRow (0);
    heard();
    playlistView.getTable().selectRangeOfRows (0, 1);
    EXPECT_TRUE (heard().contains ("9 0 4294967295"));
    // The match filter is still switched on, but without a hint it has nothing to compare with and
    // lets all five rows through.
    EXPECT_EQ (libraryView.getNumRows(), 5);
    EXPECT_FALSE (libraryView.isBpmMatchRow (0));
}

TEST_F (SongTables, PaintedHintsSitOnTheMatchingCellsOnly)
{
    addSongsWithTempos ({ 128, 140 });
    // A second song at 128 goes into the playlist, so the hint comes from a tempo that two library
    // rows share. All three songs are in A Min, so the key hint falls on each row, and the cell
    // without colour has to be sought in the tempo column.
    const auto ids = addSongsWithTempos ({ 128 });
    addToPlaylist (0, { ids[0] });
    playlistView.refreshRows (0);
    // Row 0 has to be a match and row 2 the 140 BPM song, whatever order the songs were added in.
    libraryView.getTable().getHeader().setSortColumnId (3, true); // by BPM: 128, 128, 140
    drainMessages (20);
    playlistView.selectRow (0);
    drainMessages (20);
    ASSERT_TRUE (libraryView.isBpmMatchRow (0));
    ASSERT_FALSE (libraryView.isBpmMatchRow (2));

    auto& table = libraryView.getTable();
    const int rowHeight = table.getRowHeight();
    // Reads one pixel near the top right corner of a cell, away from the text. The cell position
    // is relative to the table but the snapshot is of the whole view, so the point is converted
    // first.
    auto cellProbe = [&] (const juce::Image& image, int columnId, int row) {
        const auto area = table.getCellPosition (columnId, row, true);
        const auto inView = libraryView.getLocalPoint (&table, juce::Point<int> (area.getRight() - 4, area.getY() + 3));
        return image.getPixelAt (inView.x, inView.y);
    };
    const auto white = juce::Colours::white;
    for (bool hintsOn : { true, false })
    {
        Settings::getMixHintsValue() = hintsOn;
        // A juce::Value tells its listeners later through the message queue. Calling the handler
        // directly brings the view up to date before the snapshot is taken.
        libraryView.valueChanged (Settings::getMixHintsValue());
        const auto image = libraryView.createComponentSnapshot (libraryView.getLocalBounds());
        const auto bpmCell = cellProbe (image, 3, 0), keyCell = cellProbe (image, 4, 0), other = cellProbe (image, 3, 2);
        SCOPED_TRACE (hintsOn ? "hints on" : "hints off");
        // The expected colour is the translucent hint blended over the white row. The distance of
        // 6 leaves room for rounding in the blend.
        EXPECT_LE (testing_support::colourDistance (bpmCell, hintsOn ? white.overlaidWith (juce::Colour (0xCCE87C2F)) : white), 6);
        EXPECT_LE (testing_support::colourDistance (keyCell, hintsOn ? white.overlaidWith (juce::Colour (0xB2FF4500)) : white), 6);
        EXPECT_LE (testing_support::colourDistance (other, white), 6);
    }
    juce::ignoreUnused (rowHeight);
}

TEST_F (SongTables, PlaylistLimitCountsEveryDroppedRow)
{
    ScopedScriptedDialogs dialogs;
    auto ids = addSongsWithTempos ({ 120, 121, 122, 123, 124, 125 });
    juce::Array<int> many;
    // Repeats six songs until 95 rows are full, which leaves five free places below the limit of
    // 100.
    for (int i = 0; i < 95; ++i)
        many.add (ids[i % 6]);
    addToPlaylist (0, many);
    playlistView.refreshRows (0);
    ASSERT_EQ (playlistView.getNumRows(), 95);
    heard();

    // A row still importing is counted for the limit.
    libraryView.getSongAt (5)->setAnalysisState (1);
    // Six rows make 95 + 6 = 101, which is refused as a whole although the importing row would
    // have been left out and the other five would fit.
    EXPECT_FALSE (playlistView.addLibrarySongs (95, &libraryView, { 0, 1, 2, 3, 4, 5 }));
    ASSERT_EQ (dialogs->alerts.size(), 1u);
    EXPECT_EQ (dialogs->alerts[0].title, "Playlist Limit");
    EXPECT_EQ (dialogs->alerts[0].button, "Ok");
    EXPECT_EQ (dialogs->alerts[0].message, "Please limit your playlist to 100 total songs.");
    EXPECT_TRUE (heard().isEmpty());

    // Five rows reach exactly 100 and pass. The text then carries the insert position 95 and the
    // ids of the four songs that are ready.
    EXPECT_TRUE (playlistView.addLibrarySongs (95, &libraryView, { 0, 1, 2, 3, 5 }));
    juce::StringArray expected;
    for (int row : { 0, 1, 2, 3 })
        expected.add (juce::String (libraryView.getSongAt (row)->getId()));
    EXPECT_EQ (heard(), juce::StringArray ("0 0 95 " + expected.joinIntoString (" "))) << "the importing row is left out";
}

TEST_F (SongTables, MovesSendTheNewOrderOnlyWhenItChanges)
{
    // The arguments are the row count, the boundary to drop at in the old numbering, and the moved
    // rows. Taking out row 1 leaves 0 2 3 4. One moved row was above boundary 4, so it goes back
    // in at index 3, giving 0 2 3 1 4.
    EXPECT_EQ (PlaylistView::orderAfterMove (5, 4, { 1 }), juce::Array<int> ({ 0, 2, 3, 1, 4 }));
    EXPECT_EQ (PlaylistView::orderAfterMove (5, 0, { 3, 4 }), juce::Array<int> ({ 3, 4, 0, 1, 2 }));
    // Boundary 5 is the end of the list. Both moved rows were above it, so they land at index 5 -
    // 2 = 3 and keep their own order.
    EXPECT_EQ (PlaylistView::orderAfterMove (5, 5, { 0, 2 }), juce::Array<int> ({ 1, 3, 4, 0, 2 }));

    const auto ids = addSongsWithTempos ({ 120, 121, 122, 123, 124 });
    addToPlaylist (0, ids);
    playlistView.refreshRows (0);
    heard();
    // Boundaries 1 and 2 are the gaps directly above and below row 1. Such a drop is accepted but
    // leaves the order as it is, so no text is sent.
    for (int boundary : { 1, 2 })
        EXPECT_TRUE (playlistView.moveRows (boundary, { 1 }));
    EXPECT_TRUE (heard().isEmpty()) << "its own boundaries change nothing";
    // With no rows to move the drop is not accepted at all.
    EXPECT_FALSE (playlistView.moveRows (2, {}));

    EXPECT_TRUE (playlistView.moveRows (4, { 1 }));
    // The text carries the complete new order, each number being the row's old position.
    EXPECT_EQ (heard(), juce::StringArray ("2 0 0 2 3 1 4"));
    drainMessages (50);
    // Old row 1 now sits at row 3. The track is looked up by clip id in the arrangement, which
    // shows that the clip itself moved and not just the table's rows.
    EXPECT_EQ (arrangement->getSongInfoById (playlistView.getSongAt (3)->getClipId()).track,
               library->getSongInfo (ids[1]).track) << "the document moved the clip and the rows followed";
}

TEST_F (SongTables, DeletedLibrarySongLeavesThePlaylistEverywhere)
{
    ScopedScriptedDialogs dialogs;
    const auto ids = addSongsWithTempos ({ 120, 121 });
    // The same song at rows 0 and 2, with another one between them.
    addToPlaylist (0, { ids[0], ids[1], ids[0] });
    playlistView.refreshRows (0);
    heard();

    // The DJ says "No": nothing is sent.
    libraryView.selectSong (ids[0]);
    // Answers are button indices: 1 is "No" here and 0 further down is "Yes".
    dialogs->questionAnswers = { 1 };
    libraryView.deleteKeyPressed (0);
    EXPECT_FALSE (heard().contains ("1 1 " + juce::String (ids[0])));

    libraryView.selectSong (ids[0]);
    // Drops the texts that the selection caused, so the list below holds what the deletion sent.
    heard();
    dialogs->questionAnswers = { 0 };
    libraryView.deleteKeyPressed (0);
    // Both attempts asked, the declined one and this one, so the text to check is at index 1.
    ASSERT_EQ (dialogs->questions.size(), 2u);
    EXPECT_EQ (dialogs->questions[1].title, "Confirm Delete");
    const auto texts = heard();
    EXPECT_TRUE (texts.contains ("1 1 " + juce::String (ids[0]))) << texts.joinIntoString ("|");
    // The playlist table answers the library's text with its own. Both rows have to go in one
    // message: if row 0 were deleted first, the second copy would move up from row 2 to row 1.
    EXPECT_TRUE (texts.contains ("1 0 0 2")) << "one message naming both rows: " << texts.joinIntoString ("|");
    EXPECT_EQ (libraryView.getNumRows(), 1);
}

TEST_F (SongTables, AddedSongIsSelectedByIdInASortedTable)
{
    addSongsWithTempos ({ 120, 121, 122 }); // t0 t1 t2
    // Sorted descending, so a new t9 belongs at the top and not at the end where a new song would
    // land unsorted.
    libraryView.getTable().getHeader().setSortColumnId (1, false); // t2 t1 t0
    drainMessages (20);
    heard();
    juce::OwnedArray<SongItem> items;
    auto record = edit_testing::gridRecord ("t9", 125.0, 40);
    items.add (new SongItem (-1, record));
    const auto added = library->addSongs (items);
    // No refresh is called by hand here, as this test is about the table following the library's
    // message.
    drainMessages (50); // the library's "changed" message reaches the table
    ASSERT_EQ (libraryView.getNumRows(), 4);
    EXPECT_EQ (libraryView.getSongAt (0)->getTrack(), "t9") << "sorted descending by title";
    const auto selected = libraryView.getTable().getSelectedRows();
    ASSERT_EQ (selected.size(), 1);
    // Compared by id: a selection kept as a row number could point at another song once the sort
    // has moved the rows.
    EXPECT_EQ (libraryView.getSongAt (selected[0])->getId(), added[0]);
    EXPECT_TRUE (heard().contains ("5 1 " + juce::String (added[0])));

    // Filtered out: nothing is selected.
    libraryView.updateFilter ("t1", LibraryView::trackField, 0, false);
    items.add (new SongItem (-1, edit_testing::gridRecord ("t8", 125.0, 40)));
    library->addSongs (items);
    drainMessages (50);
    EXPECT_EQ (libraryView.getTable().getNumSelectedRows(), 0);
}

TEST_F (SongTables, SelectionSurvivesSortAndFilter)
{
    const auto ids = addSongsWithTempos ({ 120, 130, 110 });
    libraryView.selectSong (ids[1]);
    libraryView.getTable().getHeader().setSortColumnId (3, true);
    drainMessages (20);
    juce::Array<int> selected;
    libraryView.getSelectedIds (selected);
    EXPECT_EQ (selected, juce::Array<int> ({ ids[1] }));
    // Ascending by tempo the rows are 110, 120 and 130, so the selected song moved from the middle
    // to row 2.
    EXPECT_EQ (libraryView.getRowOfSong (ids[1]), 2);
    // "1" is found in all three tempos, so the rows are rebuilt without any being hidden.
    libraryView.updateFilter ("1", LibraryView::bpmField, 0, false);
    selected.clear();
    libraryView.getSelectedIds (selected);
    EXPECT_EQ (selected, juce::Array<int> ({ ids[1] }));
}

TEST_F (SongTables, PlaylistCaptionCountsTheSongs)
{
    // These tabs hold a playlist table of their own. It is told about its tabs and registered with
    // the arrangement here so that the caption can follow the song count.
    PlaylistTabbedComponent tabs;
    auto* view = tabs.getPlaylistView();
    view->setTabbedComponent (&tabs);
    arrangement->addListener (view);
    // An empty playlist shows no count, and the caption keeps its space at the end.
    EXPECT_EQ (tabs.getCaption(), "Playlist ");
    const auto ids = addSongsWithTempos ({ 120 });
    addToPlaylist (0, ids);
    drainMessages (50);
    EXPECT_EQ (tabs.getCaption(), "Playlist (1)");
    // The undo takes the song out again, so the caption has to follow changes that did not come
    // from the table.
    EXPECT_TRUE (undo());
    drainMessages (50);
    EXPECT_EQ (tabs.getCaption(), "Playlist ");
    // Must come before the tabs go out of scope, or the arrangement would keep a pointer to a
    // destroyed table.
    arrangement->removeListener (view);
}

TEST_F (SongTables, DeletedSavedMixesLeaveTheirFiles)
{
    juce::Array<int> mixIds;
    juce::Array<juce::File> files;
    for (int i = 0; i < 2; ++i)
    {
        auto record = edit_testing::gridRecord ("mix" + juce::String (i), 120.0, 40);
        // The record keeps folder and file name apart, so they are joined to get the file that is
        // checked at the end.
        files.add (juce::File (fromWxString (record.location.path)).getChildFile (fromWxString (record.location.name)));
        mixIds.add (library->addSavedMix (record));
    }
    vaultView.refreshFromLibrary();
    ASSERT_EQ (vaultView.getNumRows(), 2);
    vaultView.getTable().selectRangeOfRows (0, 1);
    heard();
    vaultView.deleteKeyPressed (0);
    // The complete list is compared: one delete text naming both mixes, then a selection text
    // without ids because nothing is selected any more.
    EXPECT_EQ (heard().joinIntoString ("|"), "1 2 " + juce::String (mixIds[0]) + " " + juce::String (mixIds[1]) + "|5 2");
    EXPECT_EQ (vaultView.getNumRows(), 0);
    // Deleting takes the mixes out of the library's list. The audio files stay on disk.
    for (auto& f : files)
        EXPECT_TRUE (f.existsAsFile());
}

namespace
{
// The darkest grey level inside a cell of a table's snapshot: black text gives
// about 0, grey text about 128, an empty cell 255.
int darkestIn (ListView& view, const juce::Image& image, int columnId, int row)
{
    auto& table = view.getTable();
    // The cell is shrunk by 2 pixels on each side, so borders and neighbouring cells do not count
    // as dark text.
    const auto area = view.getLocalArea (&table, table.getCellPosition (columnId, row, true)).reduced (2, 2);
    // Starts at white, so a cell with nothing drawn in it gives 255.
    int darkest = 255;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight() - 2; ++x)
            darkest = juce::jmin (darkest, juce::roundToInt (image.getPixelAt (x, y).getBrightness() * 255.0f));
    return darkest;
}
} // namespace

TEST_F (SongTables, AnalysingAndOfflineRowsAreGrey)
{
    const auto ids = addSongsWithTempos ({ 120, 121, 122 });
    // One row per case: row 0 is untouched, row 1 is being updated, row 2 has lost its file. The
    // items are changed directly and the snapshot paints afresh, so the rows need no refresh.
    libraryView.getSongAt (1)->setAnalysisState (2);
    libraryView.getSongAt (2)->pointAtFile (juce::File ("/nonexistent/gone.wav"));
    libraryView.getSongAt (2)->checkFileMissing();
    const auto image = libraryView.createComponentSnapshot (libraryView.getLocalBounds());
    EXPECT_LT (darkestIn (libraryView, image, 1, 0), 60) << "analysed: black";
    // Grey text is about 128. The band from 90 to 160 leaves room for smoothed letter edges and
    // still keeps out black text and empty cells.
    for (int row : { 1, 2 })
    {
        const int level = darkestIn (libraryView, image, 1, row);
        EXPECT_GT (level, 90) << "row " << row;
        EXPECT_LT (level, 160) << "row " << row;
    }
    EXPECT_EQ (libraryView.getCellText (2, 5, libraryView.getSongAt (2)), "Offline");
}

TEST_F (SongTables, SelectedMixIsFramedInRed)
{
    const auto ids = addSongsWithTempos ({ 120, 121, 122 });
    addToPlaylist (0, ids);
    // Mix 1 is the transition between rows 1 and 2, so its frame encloses both rows.
    arrangement->setSelectedMix (0, -1, 1);
    drainMessages (30);
    ASSERT_EQ (playlistView.getSelectedMixRow(), 1);
    const auto image = playlistView.createComponentSnapshot (playlistView.getLocalBounds());
    auto& table = playlistView.getTable();
    // Row positions are relative to the table and are turned into coordinates of the view, which
    // is what the snapshot shows.
    auto rowArea = [&] (int row) { return playlistView.getLocalArea (&table, table.getRowPosition (row, true)); };
    const auto red = juce::Colour (255, 0, 0);
    auto isRed = [&] (juce::Point<int> p) { return testing_support::colourDistance (image.getPixelAt (p.x, p.y), red) < 30; };
    EXPECT_TRUE (isRed (rowArea (1).getTopLeft().translated (1, 1)));
    // Measured from the lower edge of row 2, which is the bottom of the frame. Row 1 has no lower
    // edge of its own, as the sides run on.
    EXPECT_TRUE (isRed (rowArea (2).getBottomLeft().translated (1, -2)));
    EXPECT_TRUE (isRed (rowArea (2).getTopLeft().translated (1, 0))) << "the left side runs through both rows";
    EXPECT_FALSE (isRed (rowArea (0).getTopLeft().translated (1, 1)));
    EXPECT_FALSE (isRed (rowArea (1).getCentre())) << "a frame, not a fill";
}

TEST_F (SongTables, DropLineAndHighlightFollowTheDrag)
{
    const auto ids = addSongsWithTempos ({ 120, 121 });
    addToPlaylist (0, ids);
    arrangement->setSelectedMix (0, arrangement->getSelectedMix(), -1); // no red frame in the way
    drainMessages (30);
    playlistView.refreshRows (0);
    auto& table = playlistView.getTable();
    auto rowArea = [&] (int row) { return playlistView.getLocalArea (&table, table.getRowPosition (row, true)); };
    // The drag comes from the library's table, so it is an insertion of library songs and not a
    // move within the playlist.
    const auto source = &libraryView.getTable();

    // Near the boundary above row 1, then below the last row (a drop at the end).
    for (int boundary : { 1, 2 })
    {
        // Two pixels below the top of row 1 is closest to the boundary above it. Eight pixels
        // below the last row there is no row at all, which counts as the end, boundary 2.
        const auto at = boundary < 2 ? rowArea (1).getTopLeft().translated (20, 2) : rowArea (1).getBottomLeft().translated (20, 8);
        playlistView.itemDragEnter ({ "0", source, at });
        ASSERT_TRUE (playlistView.isDragOver());
        EXPECT_EQ (playlistView.getDropInsertRow(), boundary);
        const auto image = playlistView.createComponentSnapshot (playlistView.getLocalBounds());
        // The line at the end has no next row to sit on, so it is looked for at the last pixel of
        // row 1.
        const auto lineY = boundary < 2 ? rowArea (1).getY() : rowArea (1).getBottom() - 1;
        // Takes the darkest of three neighbouring pixel rows, so a line that is one pixel off or
        // smoothed is still found.
        int nearest = 1000;
        for (int y = lineY - 1; y <= lineY + 1; ++y)
            nearest = juce::jmin (nearest, testing_support::colourDistance (image.getPixelAt (100, y), juce::Colours::black));
        EXPECT_LT (nearest, 60) << "the insertion line at " << boundary;
        // The top of row 0 stays bright, which shows that the line is drawn at the one boundary
        // and not at each row.
        EXPECT_GT (image.getPixelAt (100, rowArea (0).getY() + 1).getBrightness(), 0.8f);
        EXPECT_LE (testing_support::colourDistance (image.getPixelAt (0, 100), juce::Colour (255, 144, 0)), 30) << "the orange frame";
        // Leaving clears the drag state and sets the insert row to -1, so the second round starts
        // afresh.
        playlistView.itemDragExit ({ "0", source, at });
        EXPECT_FALSE (playlistView.isDragOver());
        EXPECT_EQ (playlistView.getDropInsertRow(), -1);
    }
}
