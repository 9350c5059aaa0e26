// The song information window over a real library, arrangement and session
// document: which song an apply lands on, what it asks and posts, the tabs
// and buttons by table and row.
#include "editor/MiniTransport.h"
#include "library/SongInformationListener.h"
#include "library/SongItem.h"
#include "library/import/SongTags.h"
#include "mix/EditTestSupport.h"
#include "panes/LibraryView.h"
#include "panes/MixVaultView.h"
#include "panes/PlaylistView.h"
#include "panes/SongInformation.h"
#include "panes/SongInformationWindow.h"
#include "panes/SongMixInfoEditor.h"
#include "panes/TagEditor.h"
#include "shell/SongInfoSaveChoice.h"
#include "support/CommandFixtures.h"
#include "support/SongFileFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
// One call to a listener, kept as values. The id and title are copied during the call, so a check
// doesn't depend on how long the posted item lives.
struct Posted
{
    int fromPlaylist, index;
    bool applyToOther;
    int id;
    juce::String track;
};

// Records what the panel posts. Several listeners can share one order vector, where each adds its
// own tag, so the vector shows the sequence of calls between them.
struct RecordingListener : public SongInformationListener
{
    explicit RecordingListener (std::vector<int>* sharedOrder = nullptr, int tagValue = 0)
        : order (sharedOrder), tag (tagValue) {}
    void songInformationChanged (int fromPlaylist, int index, bool apply, SongItem* item) override
    {
        posted.push_back ({ fromPlaylist, index, apply, item->getId(), item->getTrack() });
        if (order != nullptr)
            order->push_back (tag);
    }
    std::vector<Posted> posted;
    // Not owned, and null when a test has no interest in the order.
    std::vector<int>* order;
    int tag;
};

// Connects real list views to the session's library and arrangement, so that a change made through
// the window travels back to the tables as updates.
class SongInformationTest : public edit_testing::SessionTest
{
protected:
    void SetUp() override
    {
        // Comes first because the library and arrangement used below belong to the base fixture.
        SessionTest::SetUp();
        Timebase::create();
        library->addListener (&libraryView);
        arrangement->addListener (&playlistView);
        arrangement->addListener (&libraryView);
        libraryView.setBounds (0, 0, 600, 400);
    }

    // Queued messages are run while the views are still connected. The views are then taken off
    // both broadcasters before the base fixture shuts those down.
    void TearDown() override
    {
        drainMessages (20);
        library->removeListener (&libraryView);
        arrangement->removeListener (&playlistView);
        arrangement->removeListener (&libraryView);
        // The arrangement keeps the time base until it is shut down.
        SessionTest::TearDown();
        Timebase::deleteInstance();
    }

    // Library songs with real (short) audio files and these titles in their tags.
    juce::Array<int> addTaggedSongs (const juce::StringArray& titles)
    {
        juce::OwnedArray<SongItem> items;
        for (const auto& title : titles)
        {
            // The running number gives each song a file name of its own, even when a test uses the
            // same title twice.
            auto record = edit_testing::gridRecord ("file" + juce::String (nextSongNumber++), 120.0, 40);
            const auto file = juce::File (fromWxString (record.location.path)).getChildFile (fromWxString (record.location.name));
            // Clears the path so that the song file is written afresh.
            file.deleteFile();
            makeSongFile (file.getParentDirectory(), file.getFileName(), 1.0);
            writeTagTexts (file, { title, "Artist", "Album", "", "House", 2000 });
            // The title goes into the record as well as the file's tags, so library and file agree
            // at the start and a later difference comes from the edit under test.
            record.track = toWxString (title);
            items.add (new SongItem (-1, record));
        }
        // The items go in with id -1; the ids returned here are the ones the tests use, in the
        // order of the titles.
        auto ids = library->addSongs (items);
        drainMessages (20);
        // Brings the rows up to date before a test opens a window on one of them.
        libraryView.refreshFromLibrary();
        return ids;
    }

    juce::String libraryTitle (int id) { return library->getSongCopy (id)->getTrack(); }
    // Reads the tags back from the file on disk, which shows whether an edit was written there and
    // not just to the library. "(none)" stands for a file without readable tags and matches no
    // title used here.
    juce::String fileTitle (int id)
    {
        const auto texts = readFileTagTexts (library->getSongCopy (id)->getFile());
        return texts.has_value() ? texts->title : "(none)";
    }

    // The tab mode follows from the table's list type, so a test picks the window's layout by the
    // table it passes.
    std::unique_ptr<SongInformationWindow> open (ListView& table, int row)
    {
        return std::make_unique<SongInformationWindow> (row, &table, songInformationTabModeFor (table.getListType()));
    }

    LibraryView libraryView;
    PlaylistView playlistView;
    MixVaultView vaultView;
};
} // namespace

TEST_F (SongInformationTest, TabsButtonsAndTitleByTableAndRow)
{
    ScopedScriptedDialogs dialogs;
    addTaggedSongs ({ "One", "Two", "Three" });
    auto window = open (libraryView, 0);
    auto* panel = window->getPanel();
    ASSERT_NE (panel->getCurrentSong(), nullptr);
    EXPECT_EQ (panel->getTabs().getNumTabs(), 2);
    EXPECT_EQ (panel->getTabs().getTabNames()[0], "Info");
    EXPECT_EQ (panel->getTabs().getTabNames()[1], "Mix Settings");
    EXPECT_TRUE (panel->getMiniTransport().isPlainTimeMode());
    // Row 0 has nothing before it; at row 2, the last of three, the two buttons swap their states.
    EXPECT_FALSE (panel->getPreviousButton().isEnabled());
    EXPECT_TRUE (panel->getNextButton().isEnabled());
    EXPECT_TRUE (window->getName().startsWith ("Library Song Information - "));
    EXPECT_EQ (libraryView.getTable().getSelectedRow(), 0);

    panel->showSong (2);
    EXPECT_TRUE (panel->getPreviousButton().isEnabled());
    EXPECT_FALSE (panel->getNextButton().isEnabled());

    // Index 1 is "Mix Settings"; going there takes the transport out of its plain time mode.
    panel->getTabs().setCurrentTabIndex (1);
    EXPECT_FALSE (panel->getMiniTransport().isPlainTimeMode());

    // The file gone: " (Offline)".
    panel->getCurrentSong()->getFile().deleteFile();
    panel->showSong (2);
    // The same row had to be shown again after the deletion, since the title is checked for what
    // showSong() finds on disk.
    EXPECT_TRUE (window->getName().endsWith (" (Offline)"));
    EXPECT_EQ (window->getWidth(), 800);
    EXPECT_EQ (window->getHeight(), 530);
}

TEST_F (SongInformationTest, OpeningPastTheEndClosesAtOnceAndOneRowDisablesBoth)
{
    ScopedScriptedDialogs dialogs;
    addTaggedSongs ({ "Only" });
    // With one song the sole row is 0, so row 1 is the first one past the end.
    auto past = open (libraryView, 1);
    EXPECT_EQ (past->getPanel()->getCurrentSong(), nullptr);
    EXPECT_FALSE (past->isVisible());

    auto one = open (libraryView, 0);
    EXPECT_FALSE (one->getPanel()->getPreviousButton().isEnabled());
    EXPECT_FALSE (one->getPanel()->getNextButton().isEnabled());
}

TEST_F (SongInformationTest, ZirOdoveShowsInfoOnlyAndPlaylistMixSettingsOnly)
{
    ScopedScriptedDialogs dialogs;
    const auto ids = addTaggedSongs ({ "A", "B" });
    // The view is told to reload after this, and the row count is asserted before row 1 is opened.
    addToPlaylist (0, ids);
    playlistView.arrangementReloaded();
    drainMessages (20);
    ASSERT_EQ (playlistView.getNumRows(), 2);

    auto playlistWindow = open (playlistView, 1);
    auto* panel = playlistWindow->getPanel();
    EXPECT_EQ (panel->getTabs().getNumTabs(), 1);
    EXPECT_EQ (panel->getTabs().getTabNames()[0], "Mix Settings");
    // Without an "Info" tab there is no tag editor, so code that uses getTagEditor() has to allow
    // for null in this mode.
    EXPECT_EQ (panel->getTagEditor(), nullptr);
    EXPECT_TRUE (playlistWindow->getName().startsWith ("Playlist Song Information - "));

    // A playlist song applied without a change: nothing asked, nothing posted.
    RecordingListener listener;
    panel->addListener (&listener);
    panel->applyChanges (false);
    drainMessages (20);
    EXPECT_TRUE (listener.posted.empty());
    EXPECT_TRUE (dialogs->questions.empty());
    panel->removeListener (&listener);

    // The library's 3 is the other two modes added together, and its window has both tabs; the
    // playlist's 2 gives "Mix Settings" alone.
    EXPECT_EQ (songInformationTabModeFor (mixVaultListType), 1);
    EXPECT_EQ (songInformationTabModeFor (playlistListType), 2);
    EXPECT_EQ (songInformationTabModeFor (libraryListType), 3);
}

TEST_F (SongInformationTest, ApplyAsksForTheOtherListAndRemembersOnlyWhenNavigating)
{
    ScopedScriptedDialogs dialogs;
    const auto ids = addTaggedSongs ({ "A", "B", "C" });
    // "C" is left out on purpose: a song that is not in the playlist takes the path without a
    // question.
    addToPlaylist (0, { ids[0], ids[1] });

    bool rememberOffered = false;
    bool answerYes = false, remember = false;
    // Plays the user's part when the question appears. It reads the flags by reference, so
    // changing them between steps changes the next answer.
    dialogs->contentScript = [&] (juce::Component& content) {
        auto& choice = dynamic_cast<SongInfoSaveChoice&> (content);
        rememberOffered = choice.getRememberToggle().isVisible();
        if (remember)
            choice.getRememberToggle().setToggleState (true, juce::dontSendNotification);
        (answerYes ? choice.getYesButton() : choice.getNoButton()).triggerClick();
        // triggerClick() is delivered through the message queue, so messages are run here for the
        // press to take effect before the script returns.
        drainMessages (5);
    };

    auto window = open (libraryView, 0);
    auto* panel = window->getPanel();
    RecordingListener listener;
    panel->addListener (&listener);

    // "OK" asks without offering to remember.
    answerYes = true;
    // False is the way "OK" applies; true, used further down, is the way of moving to another
    // song.
    panel->applyChanges (false);
    drainMessages (20);
    ASSERT_EQ (dialogs->questions.size(), 1u);
    EXPECT_EQ (dialogs->questions[0].title, "Apply Changes");
    EXPECT_EQ (dialogs->questions[0].message, "Do you want to apply these changes to your playlist?");
    EXPECT_FALSE (rememberOffered);
    ASSERT_EQ (listener.posted.size(), 1u);
    EXPECT_TRUE (listener.posted[0].applyToOther);

    // "Next" offers it; a remembered "No" holds for the rest of the window.
    answerYes = false;
    remember = true;
    panel->getNextButton().triggerClick();
    drainMessages (20);
    EXPECT_EQ (dialogs->questions.size(), 2u);
    EXPECT_TRUE (rememberOffered);
    // 0 is a remembered "No"; -1, as in the new window at the end, means nothing is remembered.
    EXPECT_EQ (panel->getRememberedAnswer(), 0);
    panel->applyChanges (true);
    drainMessages (20);
    // Still two questions: the remembered answer was used in place of a third.
    EXPECT_EQ (dialogs->questions.size(), 2u);
    // The three posts are those of "OK", "Next" and the direct applyChanges (true). "No" does not
    // stop a post, it just clears applyToOther.
    ASSERT_EQ (listener.posted.size(), 3u);
    EXPECT_FALSE (listener.posted[2].applyToOther);

    // A song only in the library: no question, posted all the same (its tags are written).
    panel->showSong (libraryView.getRowOfSong (ids[2]));
    panel->applyChanges (false);
    drainMessages (20);
    EXPECT_EQ (dialogs->questions.size(), 2u);
    ASSERT_EQ (listener.posted.size(), 4u);
    EXPECT_FALSE (listener.posted[3].applyToOther);
    EXPECT_EQ (listener.posted[3].id, ids[2]);
    panel->removeListener (&listener);

    // A new window asks again.
    auto second = open (libraryView, libraryView.getRowOfSong (ids[0]));
    EXPECT_EQ (second->getPanel()->getRememberedAnswer(), -1);
}

TEST_F (SongInformationTest, ListenersArePostedLastRegisteredFirst)
{
    ScopedScriptedDialogs dialogs;
    addTaggedSongs ({ "A" });
    std::vector<int> order;
    // Declared before the window, so they outlive the panel they are registered with.
    RecordingListener first (&order, 1), second (&order, 2);
    auto window = open (libraryView, 0);
    auto* panel = window->getPanel();
    panel->addListener (&first);
    panel->addListener (&second);
    panel->addListener (&second);
    panel->applyChanges (false);
    drainMessages (20);
    // The second listener was added twice but appears once: a repeated registration has no effect.
    EXPECT_EQ (order, (std::vector<int> { 2, 1 }));
}

TEST_F (SongInformationTest, EachEditLandsOnItsOwnSongThroughAReSort)
{
    ScopedScriptedDialogs dialogs;
    const auto ids = addTaggedSongs ({ "B", "C", "D" });
    // The assertion below confirms that this sort puts "B" in row 0 before the edits begin.
    libraryView.getTable().getHeader().setSortColumnId (1, true);
    drainMessages (20);
    ASSERT_EQ (libraryView.getSongAt (0)->getId(), ids[0]);

    auto window = open (libraryView, 0);
    auto* panel = window->getPanel();
    // Linked both ways: the panel's posts reach the library, and the library's updates come back
    // to the panel while it is open.
    library->addListener (panel);
    panel->addListener (library);

    // "B" becomes "Z" and the window moves on to "C" ...
    panel->getTagEditor()->getNameField().setText ("Z");
    panel->getNextButton().triggerClick();
    // Moving on is not immediate, so the test waits for the new song's id before typing again.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return panel->getCurrentSongId() == ids[1]; }, 3000));
    // ... then the library's update re-sorts the table under the window: C, D, Z.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return libraryView.getSongAt (2)->getId() == ids[0]; }, 3000));
    EXPECT_EQ (libraryView.getSongAt (0)->getId(), ids[1]);

    // "C" was in row 1 when the window moved to it and is now in row 0, while row 1 holds "D". An
    // edit applied by row would rename "D"; applied by id it lands on "C".
    panel->getTagEditor()->getNameField().setText ("Y");
    panel->getOkButton().triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return libraryTitle (ids[1]) == "Y"; }, 3000));

    // Each song is checked in the library and in its file, including "D", which was not edited and
    // has to keep its title.
    EXPECT_EQ (libraryTitle (ids[0]), "Z");
    EXPECT_EQ (fileTitle (ids[0]), "Z");
    EXPECT_EQ (libraryTitle (ids[1]), "Y");
    EXPECT_EQ (fileTitle (ids[1]), "Y");
    EXPECT_EQ (libraryTitle (ids[2]), "D");
    EXPECT_EQ (fileTitle (ids[2]), "D");

    // The library outlives the window, so both links are cut before the window is destroyed.
    library->removeListener (panel);
    panel->removeListener (library);
}

TEST_F (SongInformationTest, ARemovedSongShowsTheLibraryUpdateAndTheFirstRow)
{
    ScopedScriptedDialogs dialogs;
    const auto ids = addTaggedSongs ({ "A", "B", "C" });
    auto window = open (libraryView, 2);
    auto* panel = window->getPanel();
    library->addListener (panel);
    // Noted before the removal, because the panel moves to another song afterwards.
    const int shown = panel->getCurrentSongId();
    juce::Array<int> gone { shown };
    library->removeSongs (gone);
    // The notice comes through the message loop, so the test waits for it. The assertion also
    // guards the access to alerts[0].
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! dialogs->alerts.empty(); }, 3000));
    EXPECT_EQ (dialogs->alerts[0].title, "Library Update");
    EXPECT_EQ (dialogs->alerts[0].message, "Your library has just been updated and this song has been removed.");
    drainMessages (20);
    // Row 0 alone would not prove enough, so the id is also compared with that of the removed
    // song.
    EXPECT_EQ (panel->getCurrentIndex(), 0);
    EXPECT_NE (panel->getCurrentSongId(), shown);
    library->removeListener (panel);
}
