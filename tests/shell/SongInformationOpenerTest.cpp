// The song information window opened from each table of the real main window
// by its command, driven through the window's peer while it runs modally.
#include "MainWindowTestSupport.h"
#include "editor/MiniTransport.h"
#include "editor/ThumbnailCache.h"
#include "editor/TimeMarker.h"
#include "panes/LibraryView.h"
#include "panes/MixVaultView.h"
#include "panes/PlaylistView.h"
#include "panes/TopContainer.h"
#include "panes/SongInformation.h"
#include "panes/SongInformationWindow.h"
#include "panes/SongInfoThumbClip.h"
#include "panes/SongMixInfoEditor.h"
#include "shell/SongInfoSaveChoice.h"
#include "support/CommandFixtures.h"
#include "support/GeneratedMix.h"
#include "support/GuiDriver.h"
#include "support/MainPanesAccess.h"
#include "support/SongFileFixtures.h"

using namespace testing_support;

namespace
{
// Tests fill the library with addGeneratedSongs, then pass runWindow one function that opens the
// window and one that acts as the user. Results are checked after runWindow returns, when the
// window has closed.
class SongInformationOpener : public main_window_testing::MainWindowTest
{
protected:
    // The waveforms need the thumbnail cache that the application starts.
    void SetUp() override
    {
        // The cache is created before the main window and deleted after it, so that it exists for
        // as long as the window's components do.
        createThumbnailCache();
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        deleteThumbnailCache();
    }

    // Generated songs at 120 BPM with their true grids, in the library.
    juce::Array<int> addGeneratedSongs (int count)
    {
        juce::OwnedArray<SongItem> items;
        for (int i = 0; i < count; ++i)
        {
            // 11 + i gives every song a recipe of its own: 11 for the first, 12 for the second.
            const auto recipe = makeRecipe (120.0, DrumStyle::fourOnTheFloor, 3, (juce::uint32) (11 + i), 40.0);
            items.add (generatedSongItem (recipe, folder.file ("gen" + juce::String (i) + ".wav")).release());
        }
        return library->addSongs (items);
    }

    // Opens through `open` (a table's command), plays the user's part with
    // `drive` while the window runs modally, and waits until it has closed.
    void runWindow (const std::function<void()>& open, const std::function<void (SongInformationWindow&)>& drive)
    {
        // The user is back in the main window (the commands go to its focused
        // component's chain) before opening from a table.
        ASSERT_TRUE (main_window_testing::waitUntilActive (*window));
        // The poll outlives this call when the window never comes: it stops itself then.
        auto state = std::make_shared<std::pair<bool, bool>> (false, false); // driven, given up
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [state, poll, &drive] {
            // Once runWindow has given up, `drive` refers to an argument that is gone, so this
            // check has to come before any use of it.
            if (state->second)
                return;
            // The cast gives null both when nothing is modal and when another component is, and
            // the poll then tries again.
            if (auto* w = dynamic_cast<SongInformationWindow*> (juce::Component::getCurrentlyModalComponent()))
            {
                main_window_testing::waitUntilActive (*w);
                // Runs inside the timer callback, and may itself run the message loop. The next
                // poll is only scheduled further down, so the window is not driven a second time
                // meanwhile.
                drive (*w);
                // Set before the function is emptied, since that destroys the closure holding
                // `state`. Emptying it also breaks the cycle of a function that owns a pointer to
                // itself.
                state->first = true;
                *poll = nullptr;
                return;
            }
            juce::Timer::callAfterDelay (20, [poll] { if (*poll) (*poll)(); });
        };
        // Scheduled before open(), which may not return until the modal window has closed; a later
        // start would leave nobody to close it.
        juce::Timer::callAfterDelay (20, [poll] { if (*poll) (*poll)(); });
        open();
        // Both conditions are needed: before the window appears there is no modal component
        // either, and that must not count as closed.
        const bool closed = runMessageLoopUntil (
            [&] { return state->first && juce::Component::getCurrentlyModalComponent() == nullptr; }, 20000);
        state->second = true;
        ASSERT_TRUE (closed) << (state->first ? "the window did not close" : "no window came");
    }

    static void clickOn (juce::Component& c) { GuiDriver (c).click (c.getLocalBounds().getCentre()); }

    FixtureFolder folder;
};
} // namespace

TEST_F (SongInformationOpener, ALibraryEditReachesTheLibraryTheFileAndAfterYesThePlaylist)
{
    const auto ids = addGeneratedSongs (2);
    sessionDocument().songsAddedToList (playlistListType, 0, { ids[0] });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return arrangement->getNumSongs() == 1; }, 20000));
    auto* table = topContainerOf (mainComponent())->getLibraryView();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return table->getNumRows() == 2; }, 5000));
    // Looked up by id, so the test does not depend on how the table orders its rows.
    const int row = table->getRowOfSong (ids[0]);

    // Answers the save question with Yes. triggerClick only posts the click, so messages are
    // drained for it to take effect. Any other dialog content makes the reference cast throw.
    dialogs->contentScript = [] (juce::Component& content) {
        dynamic_cast<SongInfoSaveChoice&> (content).getYesButton().triggerClick();
        drainMessages (10);
    };
    juce::String title;
    // Kept for the end of the test, where undo must bring this value back to the playlist.
    const auto firstBarBefore = library->getSongCopy (ids[0])->getBeatOffset();
    int64_t firstBar = -1;
    runWindow ([&] { ListView::commands().showLibrarySongInfo (row); },
               [&] (SongInformationWindow& w) {
                   title = w.getName();
                   auto* panel = w.getPanel();
                   panel->getTabs().setCurrentTabIndex (1);
                   drainMessages (20);
                   auto& field = panel->getMixInfoEditor()->getBpmField();
                   clickOn (field);
                   GuiDriver keys (field);
                   // Ctrl+A selects the old tempo so that the digits replace it; Return then
                   // commits it, and the field shows it with two decimals.
                   keys.key (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));
                   for (auto c : { '1', '2', '5' })
                       keys.key (juce::KeyPress (c, {}, c));
                   keys.key (juce::KeyPress (juce::KeyPress::returnKey));
                   drainMessages (20);
                   EXPECT_EQ (field.getText(), "125.00");

                   // The first bar dragged 20 px to the right on the waveform.
                   auto* editor = panel->getMixInfoEditor();
                   EXPECT_TRUE (runMessageLoopUntil ([&] { return editor->getClip()->isThumbnailLoaded(); }, 15000));
                   auto& marker = *editor->getFirstBarMarker();
                   // The drag is sent to the editor, so the marker's centre is converted to the
                   // editor's coordinates.
                   const auto from = editor->getLocalPoint (&marker, marker.getLocalBounds().getCentre());
                   const int x = marker.getX();
                   GuiDriver (*editor).drag (from, from + juce::Point<int> (20, 0));
                   drainMessages (50);
                   EXPECT_EQ (marker.getX(), x + 20);
                   firstBar = editor->getSong()->getBeatOffset();
                   // Pixels times seconds per pixel times 1.0e6 gives microseconds: at 0.01 s per
                   // pixel, a marker at 50 px would stand for 500000. The tolerance is 100
                   // microseconds.
                   EXPECT_NEAR ((double) firstBar, (x + 20) * editor->getClip()->getSecondsPerPixel() * 1.0e6, 100.0);
                   // The beat time is in microseconds: 60 s / 125 beats = 0.48 s, or 480000. The
                   // generated 120 BPM corresponds to 500000.
                   EXPECT_DOUBLE_EQ (editor->getSong()->getBeatTime(), 480000.0);
                   clickOn (panel->getOkButton());
               });

    EXPECT_TRUE (title.startsWith ("Library Song Information - "));
    EXPECT_EQ (dialogs->questions.size(), 1u);
    // The edit reaches the library and the playlist through messages, so both are polled before
    // the remaining values are compared.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return library->getSongCopy (ids[0])->getBeatTime() == 480000.0; }, 5000));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return arrangement->getSongBeatTime (0) == 480000.0; }, 5000));
    EXPECT_EQ (library->getSongCopy (ids[0])->getBeatOffset(), firstBar);
    EXPECT_EQ (arrangement->copySongAt (0)->getBeatOffset(), firstBar);
    // The bar list must move along with the offset: its first entry is the dragged first bar,
    // stored in 32 bits.
    EXPECT_EQ (library->getSongCopy (ids[0])->getBarVector().front(), (int32_t) firstBar);
    // Read back with Mutagen rather than the application's own tag code, so this checks what the
    // file really holds.
    EXPECT_EQ (readTagsWithMutagen (library->getSongCopy (ids[0])->getFile())["bpm"].toString(), "125");
    // The other song is untouched.
    EXPECT_DOUBLE_EQ (library->getSongCopy (ids[1])->getBeatTime(), 500000.0);

    // Undo is performed on the session and checked on the playlist's copy of the song: tempo and
    // first bar both return.
    EXPECT_TRUE (performOn (sessionDocument(), MixSessionDocument::undoCommand));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return arrangement->getSongBeatTime (0) == 500000.0; }, 5000));
    EXPECT_EQ (arrangement->copySongAt (0)->getBeatOffset(), firstBarBefore);
}

TEST_F (SongInformationOpener, ThePlaylistAndTheZirOdoveOpenTheirOwnTabs)
{
    const auto ids = addGeneratedSongs (1);
    sessionDocument().songsAddedToList (playlistListType, 0, { ids[0] });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return arrangement->getNumSongs() == 1; }, 20000));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return topContainerOf (mainComponent())->getPlaylistView()->getNumRows() == 1; }, 5000));

    runWindow ([&] { ListView::commands().showPlaylistSongInfo (0); },
               [&] (SongInformationWindow& w) {
                   EXPECT_TRUE (w.getName().startsWith ("Playlist Song Information - "));
                   EXPECT_EQ (w.getPanel()->getTabs().getNumTabs(), 1);
                   EXPECT_EQ (w.getPanel()->getTabs().getTabNames()[0], "Mix Settings");
                   EXPECT_EQ (w.getWidth(), mainComponent().getWidth() - 20);
                   // The playlist clip's waveform, with its first bar.
                   auto* editor = w.getPanel()->getMixInfoEditor();
                   EXPECT_TRUE (runMessageLoopUntil ([&] { return editor->getClip()->isThumbnailLoaded(); }, 15000));
                   EXPECT_TRUE (editor->getFirstBarMarker()->isVisible());
                   // The window shows the clip in the playlist, so its id is the arrangement's
                   // clip id, not the library id of the song.
                   EXPECT_EQ (editor->getClip()->getSongId(), arrangement->getSongClipId (0));
                   // A file handed over by the desktop meanwhile is not imported.
                   const int songsBefore = library->getNumSongs();
                   const auto handedOver = makeSongFile (folder.getFolder(), "handed over.wav", 2.0);
                   // Quoted because the name contains a space, which would otherwise split it into
                   // two words.
                   window->openCommandLineFiles ("\"" + handedOver.getFullPathName() + "\"");
                   // Success here means the wait runs out, so this step takes the full 1.5 s
                   // whenever the test passes.
                   EXPECT_FALSE (runMessageLoopUntil ([&] { return library->getNumSongs() != songsBefore; }, 1500));
                   clickOn (w.getPanel()->getCancelButton());
               });

    // The saved mix is built from a copy of the first song's record with only the track name
    // changed.
    auto mixRecord = library->getSongCopy (ids[0])->getSongInfo();
    mixRecord.track = "My Mix";
    library->addSavedMix (mixRecord);
    auto* vault = topContainerOf (mainComponent())->getMixVaultView();
    vault->refreshFromLibrary();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return vault->getNumRows() == 1; }, 5000));
    // Both halves of the test go through runWindow; the trace shows which one a failure there
    // belongs to.
    SCOPED_TRACE ("the mix vault");
    runWindow ([&] { ListView::commands().showMixVaultSongInfo (0); },
               [&] (SongInformationWindow& w) {
                   EXPECT_TRUE (w.getName().startsWith ("Library Song Information - "));
                   EXPECT_EQ (w.getPanel()->getTabs().getNumTabs(), 1);
                   EXPECT_EQ (w.getPanel()->getTabs().getTabNames()[0], "Info");
                   clickOn (w.getPanel()->getCancelButton());
               });
    // Both windows were cancelled, so no question to save may have come up.
    EXPECT_TRUE (dialogs->questions.empty());
}
