// The library panel and the playlist side by side in a real window: mouse and
// key events through the peer, the session document making the edits.
#include "library/SongItem.h"
#include "mix/EditTestSupport.h"
#include "panes/ListViewHolder.h"
#include "panes/PlaylistTabbedComponent.h"
#include "panes/PlaylistView.h"
#include "support/GuiDriver.h"

#include <gtest/gtest.h>

namespace
{
using testing_support::drainMessages;
using testing_support::GuiDriver;
using testing_support::runMessageLoopUntil;

// Both panes live in one top-level component, so a drag that starts in the library (x below 600)
// and ends in the playlist (x from 600) stays inside a single window, and a single coordinate
// space serves the whole test.
struct Stage : public juce::Component
{
    Stage()
    {
        addAndMakeVisible (panel);
        addAndMakeVisible (tabs);
        setSize (1000, 400);
    }
    void resized() override
    {
        panel.setBounds (0, 0, 600, 400);
        tabs.setBounds (600, 0, 400, 400);
    }
    ListViewHolder panel;
    PlaylistTabbedComponent tabs;
};

// Connects the two views to the library, the arrangement and the session document by hand. Edits
// asked for in a view travel out through its listeners, and the resulting changes come back
// through the listeners that the views register on the library and the arrangement.
class SongTablesWindow : public edit_testing::SessionTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the registrations below use the library, the
        // arrangement and the document, none of which is created here.
        SessionTest::SetUp();
        stage = std::make_unique<Stage>();
        libraryView = stage->panel.getLibraryView();
        playlistView = stage->tabs.getPlaylistView();
        playlistView->setTabbedComponent (&stage->tabs);
        library->addListener (libraryView);
        arrangement->addListener (playlistView);
        arrangement->addListener (libraryView);
        libraryView->addListener (library);
        libraryView->addListener (playlistView);
        playlistView->addListener (libraryView);
        playlistView->addListener (document.get());
        // The window is shown only after the wiring is complete. A fatal failure here makes
        // googletest skip the test body, but TearDown still runs.
        ASSERT_NE (GuiDriver::show (*stage), nullptr);
    }

    void TearDown() override
    {
        // The library and the arrangement are still in use after the stage has gone, so they must
        // drop their pointers to the views before stage.reset() destroys them. The base class is
        // torn down last for the same reason.
        library->removeListener (libraryView);
        arrangement->removeListener (playlistView);
        arrangement->removeListener (libraryView);
        stage.reset();
        SessionTest::TearDown();
    }

    // The centre of a cell of the library table, in the stage.
    juce::Point<int> libraryCell (int row, int columnId)
    {
        // The cell position is relative to the table's own top left, so it has to be mapped from
        // the table, not from the library view, to give a point the driver can use.
        auto& table = libraryView->getTable();
        return stage->getLocalPoint (&table, table.getCellPosition (columnId, row, true).getCentre());
    }

    std::unique_ptr<Stage> stage;
    // Both pointers lead into the panes held by the stage and own nothing. They must not be used
    // after stage.reset().
    LibraryView* libraryView = nullptr;
    PlaylistView* playlistView = nullptr;
};
} // namespace

TEST_F (SongTablesWindow, DraggedRowsBecomeClipsAndUndoRemovesThem)
{
    addLibrarySongs (3);
    drainMessages (20);
    libraryView->refreshFromLibrary();
    ASSERT_EQ (libraryView->getNumRows(), 3);
    GuiDriver driver (*stage);
    const auto target = stage->getLocalPoint (playlistView, playlistView->getLocalBounds().getCentre());
    // The display is shared with tests running beside this one: another window
    // raised over ours hides the drop target, so the drag is tried again once ours is in front.
    bool dropped = false;
    // Each attempt waits up to 2 s for focus and 5 s for the drop, and the loop ends at the first
    // success. A focus timeout is not a failure in itself, as the drag is still tried and its
    // outcome decides.
    for (int attempt = 0; attempt < 3 && ! dropped; ++attempt)
    {
        stage->toFront (true);
        runMessageLoopUntil ([&] { return stage->getPeer() != nullptr && stage->getPeer()->isFocused(); }, 2000);
        // The selection is made again for each attempt. The drag starts on row 1, inside the
        // selected rows 0 and 1, so both songs must travel and the arrangement must reach exactly
        // 2.
        libraryView->getTable().selectRangeOfRows (0, 1);
        driver.drag (libraryCell (1, 1), target, 16);
        dropped = runMessageLoopUntil ([&] { return arrangement->getNumSongs() == 2; }, 5000);
    }
    ASSERT_TRUE (dropped);
    drainMessages (50);
    EXPECT_EQ (playlistView->getNumRows(), 2);
    EXPECT_EQ (stage->tabs.getCaption(), "Playlist (2)");
    EXPECT_FALSE (playlistView->isDragOver()) << "the drop ended the highlight";

    // A single undo has to take back the whole drop, from 2 clips to 0. With no clips the caption
    // carries no count but keeps its trailing space.
    EXPECT_TRUE (undo());
    drainMessages (50);
    EXPECT_EQ (arrangement->getNumSongs(), 0);
    EXPECT_EQ (stage->tabs.getCaption(), "Playlist ");
}

TEST_F (SongTablesWindow, TypedKeysFilterAndHeaderClickSortsKeepingTheSelection)
{
    addLibrarySongs (12); // song0 .. song11 at 120 .. 131 BPM
    drainMessages (20);
    libraryView->refreshFromLibrary();
    GuiDriver driver (*stage);

    auto& editor = stage->panel.getSearchEditor();
    driver.click (stage->getLocalPoint (&editor, editor.getLocalBounds().getCentre()));
    // Typed keys go to whatever holds the keyboard focus, so typing before the search field has it
    // would leave the filter empty.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editor.hasKeyboardFocus (true); }, 3000)) << "the window must be active";
    // Each key press carries the character as its text as well as its key code, because a text
    // editor inserts the text character.
    for (auto c : juce::String ("song1"))
        driver.key (juce::KeyPress (c, {}, c));
    drainMessages (30);
    EXPECT_EQ (libraryView->getSearchText(), "song1");
    EXPECT_EQ (libraryView->getNumRows(), 3) << "song1, song10, song11";

    // The song is remembered by id, since sorting may give it another row. The selection must
    // follow the song and not the row number.
    const int id = libraryView->getSongAt (2)->getId();
    libraryView->selectRow (2);
    auto& header = libraryView->getTable().getHeader();
    // The column's position is looked up by its index among the visible columns, so the id 3 is
    // first turned into such an index.
    const auto bpmHeader = header.getColumnPosition (header.getIndexOfColumnId (3, true)).getCentre();
    driver.click (stage->getLocalPoint (&header, bpmHeader));
    drainMessages (30);
    EXPECT_EQ (header.getSortColumnId(), 3);
    juce::Array<int> selected;
    libraryView->getSelectedIds (selected);
    EXPECT_EQ (selected, juce::Array<int> ({ id }));
    // Starting at row 1 gives every step a predecessor to compare with. Equal tempos are allowed;
    // only a descending pair fails.
    for (int row = 1; row < libraryView->getNumRows(); ++row)
        EXPECT_LE (libraryView->getSongAt (row - 1)->getBpm(), libraryView->getSongAt (row)->getBpm());
}

TEST_F (SongTablesWindow, DeleteKeyWithYesRemovesSongsAndTheirClips)
{
    testing_support::ScopedScriptedDialogs dialogs;
    const auto ids = addLibrarySongs (3);
    drainMessages (20);
    libraryView->refreshFromLibrary();
    // The first song is placed twice, so deleting it from the library must take two of the three
    // clips and leave one.
    addToPlaylist (0, { ids[0], ids[1], ids[0] });
    drainMessages (50);
    ASSERT_EQ (playlistView->getNumRows(), 3);

    GuiDriver driver (*stage);
    // The click selects the song's row and puts the focus in the table, where the delete key is
    // then handled.
    driver.click (libraryCell (libraryView->getRowOfSong (ids[0]), 1));
    // The answer is laid ready before the key press, because the question comes up while the
    // deletion is being handled.
    dialogs->questionAnswers = { 0 };
    driver.key (juce::KeyPress (juce::KeyPress::deleteKey));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return arrangement->getNumSongs() == 1; }, 20000));
    drainMessages (50);
    EXPECT_FALSE (library->containsSong (ids[0]));
    EXPECT_EQ (libraryView->getNumRows(), 2);
    EXPECT_EQ (playlistView->getNumRows(), 1);
}

#include "library/import/ImportAnalyzeThread.h"
#include "support/SongFileFixtures.h"
#include "support/SongGenerator.h"

namespace
{
// What the main component does with a finished analysis: the library takes the copy.
struct AnalysisAcceptor : public ListViewActionListener
{
    void songAnalyzed (int, int id) override
    {
        // Nothing is updated when no analysed copy is available for this id.
        if (auto copy = ImportAnalyzeThread::getInstance()->takeAnalyzedSong (id))
            LibraryManager::getInstance()->updateSong (id, *copy);
    }
};
} // namespace

TEST_F (SongTablesWindow, DroppedFolderIsImportedAndAnalysed)
{
    const auto music = testing_support::makeTestFolder ("Dropped");
    // The tempo of 124 BPM and the length of 24 seconds come back at the end as the cell texts
    // "124" and "0:24".
    auto recipe = testing_support::makeRecipe (124.0, testing_support::DrumStyle::fourOnTheFloor, 10, 11, 24.0);
    ASSERT_TRUE (testing_support::writeWavFile (testing_support::generateSong (recipe), music.getChildFile ("house.wav")));

    AnalysisAcceptor acceptor;
    auto* analysis = ImportAnalyzeThread::getInstance();
    analysis->addListener (&acceptor);
    analysis->addListener (libraryView);

    // The folder's path is dropped, not the file's, so the import has to look inside it. The song
    // must be in the library as soon as the call returns, while the row is checked only after
    // messages have run.
    libraryView->filesDropped ({ music.getFullPathName() }, 10, 10);
    EXPECT_FALSE (libraryView->isDragOver());
    ASSERT_EQ (library->getNumSongs(), 1);
    drainMessages (30);
    ASSERT_EQ (libraryView->getNumRows(), 1);
    EXPECT_EQ (libraryView->getSongAt (0)->getTrack(), "house.wav") << "no tags: the file name";
    EXPECT_EQ (libraryView->getTable().getSelectedRow (0), 0) << "the added song is selected";

    // The wait keeps the message loop running so that the finished analysis can be delivered. The
    // null check covers a moment in which row 0 has no song.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return libraryView->getSongAt (0) != nullptr
                                                   && libraryView->getSongAt (0)->isAnalysisComplete(); }, 60000));
    EXPECT_EQ (libraryView->getCellText (0, 3, libraryView->getSongAt (0)), "124");
    EXPECT_EQ (libraryView->getCellText (0, 5, libraryView->getSongAt (0)), "0:24");
    // The acceptor is a local object and the library view goes with the stage, so both must be
    // unregistered from the shared analysis thread before the test ends.
    analysis->removeListener (&acceptor);
    analysis->removeListener (libraryView);
    stopImportThread();
}

namespace
{
// The items of a row menu as texts, "-" for a separator.
juce::StringArray itemsOf (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    // The iterator stays on the menu's top level, so the contents of submenus would not be listed.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().isSeparator ? "-" : it.getItem().text);
    return texts;
}
} // namespace

TEST_F (SongTablesWindow, RightButtonOpensTheRowMenuForTheSongsState)
{
    const auto ids = addLibrarySongs (3);
    drainMessages (20);
    libraryView->refreshFromLibrary();
    const auto present = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("present.wav");
    // One character is enough, as the menu depends on the file being there and not on its audio.
    ASSERT_TRUE (present.replaceWithText ("x"));
    // Row 0 offline; row 1 analysed and present; row 2 present, waiting for analysis.
    libraryView->getSongAt (0)->pointAtFile (juce::File ("/nonexistent/gone.wav"));
    for (int row : { 1, 2 })
        libraryView->getSongAt (row)->pointAtFile (present);
    libraryView->getSongAt (2)->setAnalysisState (1);

    juce::StringArray shown;
    int menus = 0;
    // The chooser stands in for the user. It records the menu and returns 0, which means nothing
    // was chosen, so no command runs and the songs keep their state for the next case.
    ListView::setMenuChooser ([&] (const juce::PopupMenu& menu) { shown = itemsOf (menu); ++menus; return 0; });
    GuiDriver driver (*stage);
    const struct { int row; juce::StringArray items; } cases[] = {
        { 0, { "Browse for Missing File...", "-", "Delete" } },
        { 1, { "Song Information...", "Show Song File In File Manager...", "-", "Delete" } },
        { 2, { "Song Information...", "Prioritize Analysis", "Show Song File In File Manager...", "-", "Delete" } },
    };
    for (const auto& c : cases)
    {
        // Clearing the selection makes each right click select its own row, so the menu belongs to
        // one song only.
        libraryView->getTable().deselectAllRows();
        driver.rightClick (libraryCell (c.row, 1));
        EXPECT_EQ (shown, c.items) << "row " << c.row;
    }

    // Two rows, one of them analysed: only the deletion.
    libraryView->getTable().selectRangeOfRows (1, 2);
    // The click lands inside the selection, which must survive it. If it were reduced to row 2,
    // that row's single-song menu would appear instead.
    driver.rightClick (libraryCell (2, 1));
    EXPECT_EQ (shown, juce::StringArray ({ "Delete Selected Songs" }));

    // Ctrl with the left button extends the selection here; it opens no menu.
    libraryView->selectRow (1);
    const int menusBefore = menus;
    auto* peer = stage->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto point = peer->getComponent().getLocalPoint (stage.get(), libraryCell (0, 1)).toFloat();
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    // A time 5 s ahead keeps this press clear of the earlier clicks, so it cannot count as part of
    // a multiple click.
    const auto now = juce::Time::currentTimeMillis() + 5000;
    // Keys held come from the framework's current modifiers, as the keyboard left them.
    const auto keysBefore = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = ctrl;
    // The three events are a move, a press and a release. Only the left button flag tells them
    // apart: it is absent, set 10 ms later, then absent again after another 50 ms.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, point, ctrl, 0.0f, 0.0f, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, point, ctrl.withFlags (juce::ModifierKeys::leftButtonModifier),
                            0.0f, 0.0f, now + 10);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, point, ctrl, 0.0f, 0.0f, now + 60);
    // The modifiers are a global of the framework, so a control key left down here would reach the
    // tests that follow.
    juce::ModifierKeys::currentModifiers = keysBefore;
    drainMessages (20);
    EXPECT_EQ (menus, menusBefore);
    EXPECT_EQ (libraryView->getTable().getNumSelectedRows(), 2) << "ctrl-click added row 0 to row 1";
    EXPECT_TRUE (libraryView->getTable().isRowSelected (0));
    // The chooser is static and its lambda refers to local variables, so it must be cleared before
    // they go out of scope.
    ListView::setMenuChooser ({});
}
