// The song tables as the main window wires them: rows dragged onto the
// playlist, typing in the search field, a header click, the Delete key and a
// dropped folder, all through the window's peer.
#include "library/import/ImportAnalyzeThread.h"
#include "panes/LibraryView.h"
#include "panes/ListViewHolder.h"
#include "panes/PlaylistTabbedComponent.h"
#include "panes/PlaylistView.h"
#include "shell/MainWindowTestSupport.h"
#include "support/GuiDriver.h"
#include "support/MainPanesAccess.h"
#include "support/RealXInput.h"
#include "support/SongFileFixtures.h"
#include "support/SongGenerator.h"

using main_window_testing::MainWindowTest;
using testing_support::drainMessages;
using testing_support::GuiDriver;
using testing_support::runMessageLoopUntil;

namespace
{
constexpr int yes = 0;

class SongTablesMainWindow : public MainWindowTest
{
protected:
    TopContainer& top() { return *testing_support::topContainerOf (mainComponent()); }
    LibraryView& libraryTable() { return *top().getLibraryView(); }
    PlaylistView& playlistTable() { return *top().getPlaylistView(); }
    ListViewHolder& libraryPanel() { return *dynamic_cast<ListViewHolder*> (libraryTable().getParentComponent()); }

    // Library songs the window's table shows once the library's message arrives.
    juce::Array<int> addShownSongs (int count)
    {
        const auto ids = addLibrarySongs (count);
        EXPECT_TRUE (runMessageLoopUntil ([&] { return libraryTable().getNumRows() == library->getNumSongs(); }, 5000));
        return ids;
    }

    // A point of a component, in the window.
    juce::Point<int> at (juce::Component& c, juce::Point<int> local) { return window->getLocalPoint (&c, local); }

    juce::Point<int> libraryCell (int row, int columnId)
    {
        auto& table = libraryTable().getTable();
        return at (table, table.getCellPosition (columnId, row, true).getCentre());
    }

    // Clicks until the component has the keyboard focus: another test's window
    // may take the display's focus, so the click is tried again once this one is active.
    bool clickForFocus (GuiDriver& driver, juce::Point<int> point, juce::Component& target)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            main_window_testing::waitUntilActive (*window);
            driver.click (point);
            if (runMessageLoopUntil ([&] { return target.hasKeyboardFocus (true); }, 3000))
                return true;
        }
        return false;
    }

    bool undoInWindow() { return performOn (sessionDocument(), MixSessionDocument::undoCommand); }
};
} // namespace

TEST_F (SongTablesMainWindow, RowsDraggedOntoThePlaylistBecomeClipsAndUndoRemovesThem)
{
    addShownSongs (3);
    GuiDriver driver (*window);
    auto& playlist = playlistTable();
    const auto target = at (playlist, playlist.getLocalBounds().getCentre());
    // Another test's window raised over this one hides the drop target: tried again once this one is in front.
    bool dropped = false;
    for (int attempt = 0; attempt < 3 && ! dropped; ++attempt)
    {
        main_window_testing::waitUntilActive (*window);
        libraryTable().getTable().selectRangeOfRows (0, 1);
        driver.drag (libraryCell (1, 1), target, 16);
        dropped = runMessageLoopUntil ([&] { return arrangement->getNumSongs() == 2; }, 5000);
    }
    ASSERT_TRUE (dropped);
    drainMessages (50);
    EXPECT_EQ (playlist.getNumRows(), 2);
    EXPECT_EQ (top().getPlaylistPanel()->getCaption(), "Playlist (2)");

    EXPECT_TRUE (undoInWindow());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return arrangement->getNumSongs() == 0; }, 5000));
    drainMessages (50);
    EXPECT_EQ (playlist.getNumRows(), 0);
    EXPECT_EQ (top().getPlaylistPanel()->getCaption(), "Playlist ");
}

// With the real pointer the framework decides whether a drag has left the
// application by asking X: a user who rests over the library for a second
// before crossing to the playlist must still drop there.
TEST_F (SongTablesMainWindow, ARealDragThatRestsOverTheLibraryStillDropsOnThePlaylist)
{
    using testing_support::RealXInput;
    if (! RealXInput::available())
        GTEST_SKIP() << "needs xdotool (scripts/setup.sh installs it)";
    addShownSongs (2);
    auto& playlist = playlistTable();
    bool dropped = false;
    for (int attempt = 0; attempt < 3 && ! dropped; ++attempt)
    {
        main_window_testing::waitUntilActive (*window);
        libraryTable().getTable().selectRow (1);
        ASSERT_TRUE (RealXInput::drag (*window, libraryCell (1, 1), at (playlist, playlist.getLocalBounds().getCentre()), 1200));
        dropped = runMessageLoopUntil ([&] { return arrangement->getNumSongs() == 1; }, 3000);
    }
    ASSERT_TRUE (dropped);
    EXPECT_EQ (arrangement->getSongLibraryId (0), libraryTable().getSongAt (1)->getId());
}

TEST_F (SongTablesMainWindow, TypedKeysFilterInOnePassAndAHeaderClickSortsKeepingTheSelection)
{
    addShownSongs (12); // song0 .. song11 at 120 .. 131 BPM
    GuiDriver driver (*window);
    auto& editor = libraryPanel().getSearchEditor();
    drainMessages (50);
    const int passesBefore = libraryTable().getFilterPassCount();
    ASSERT_TRUE (clickForFocus (driver, at (editor, editor.getLocalBounds().getCentre()), editor)) << "the window must be active";
    // Typed at once after the focus check: no message can move the focus in between.
    for (auto c : juce::String ("song1"))
        driver.key (juce::KeyPress (c, {}, c));
    drainMessages (30);
    EXPECT_EQ (libraryTable().getFilterPassCount() - passesBefore, 1) << "five keys, one filter pass";
    EXPECT_EQ (libraryTable().getSearchText(), "song1");
    ASSERT_EQ (libraryTable().getNumRows(), 3) << "song1, song10, song11";

    const int id = libraryTable().getSongAt (2)->getId();
    libraryTable().selectRow (2);
    auto& header = libraryTable().getTable().getHeader();
    driver.click (at (header, header.getColumnPosition (header.getIndexOfColumnId (3, true)).getCentre()));
    drainMessages (30);
    EXPECT_EQ (header.getSortColumnId(), 3);
    juce::Array<int> selected;
    libraryTable().getSelectedIds (selected);
    EXPECT_EQ (selected, juce::Array<int> ({ id }));
    for (int row = 1; row < libraryTable().getNumRows(); ++row)
        EXPECT_LE (libraryTable().getSongAt (row - 1)->getBpm(), libraryTable().getSongAt (row)->getBpm());
}

TEST_F (SongTablesMainWindow, DeleteWithYesRemovesTheSongsAndTheirClips)
{
    const auto ids = addShownSongs (3);
    addToPlaylist (0, { ids[0], ids[1], ids[0] });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return playlistTable().getNumRows() == 3; }, 5000));

    GuiDriver driver (*window);
    ASSERT_TRUE (clickForFocus (driver, libraryCell (libraryTable().getRowOfSong (ids[0]), 1), libraryTable().getTable()))
        << "the window must be active";
    dialogs->questionAnswers = { yes };
    driver.key (juce::KeyPress (juce::KeyPress::deleteKey));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return arrangement->getNumSongs() == 1; }, 20000));
    drainMessages (50);
    EXPECT_FALSE (library->containsSong (ids[0]));
    EXPECT_TRUE (library->containsSong (ids[1]));
    EXPECT_EQ (libraryTable().getNumRows(), 2);
    EXPECT_EQ (playlistTable().getNumRows(), 1);
    EXPECT_EQ (top().getPlaylistPanel()->getCaption(), "Playlist (1)");
}

TEST_F (SongTablesMainWindow, ADroppedFolderIsImportedAndAnalysed)
{
    const auto music = testing_support::makeTestFolder ("Dropped");
    auto recipe = testing_support::makeRecipe (124.0, testing_support::DrumStyle::fourOnTheFloor, 10, 11, 24.0);
    ASSERT_TRUE (testing_support::writeWavFile (testing_support::generateSong (recipe), music.getChildFile ("house.wav")));

    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    juce::ComponentPeer::DragInfo drop;
    drop.files = { music.getFullPathName() };
    drop.position = peer->getComponent().getLocalPoint (&libraryTable(), libraryTable().getLocalBounds().getCentre());
    peer->handleDragMove (drop);
    EXPECT_TRUE (libraryTable().isDragOver());
    peer->handleDragDrop (drop);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return libraryTable().getNumRows() == 1; }, 20000));
    EXPECT_FALSE (libraryTable().isDragOver());
    EXPECT_EQ (libraryTable().getSongAt (0)->getTrack(), "house.wav") << "no tags: the file name";
    EXPECT_EQ (libraryTable().getTable().getSelectedRow (0), 0) << "the added song is selected";

    ASSERT_TRUE (runMessageLoopUntil ([&] { return libraryTable().getSongAt (0) != nullptr
                                                   && libraryTable().getSongAt (0)->isAnalysisComplete(); }, 60000));
    EXPECT_EQ (libraryTable().getCellText (0, 3, libraryTable().getSongAt (0)), "124");
    EXPECT_EQ (libraryTable().getCellText (0, 5, libraryTable().getSongAt (0)), "0:24");
}
