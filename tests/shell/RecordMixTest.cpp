// "Record Mix to File..." through the main window: the real options dialog and
// recording window, the mix graph of the engine, scripted choosers and alerts.
// A recording never risks an older one: nothing is deleted before it, and
// only a finished recording replaces the saved mix of its file.
#include "common/AppFolders.h"
#include "common/Settings.h"
#include "engine/MixProcessorGraph.h"
#include "engine/MixRecorder.h"
#include "panes/MixVaultView.h"
#include "shell/MainWindowTestSupport.h"
#include "support/MainPanesAccess.h"
#include "support/CommandFixtures.h"
#include "support/GeneratedMix.h"
#include "support/GuiDriver.h"

using main_window_testing::MainWindowTest;
using testing_support::FixtureFolder;
using testing_support::clickThroughPeer;

namespace
{
// The two types are the item ids given to the options' combo box. 0 can stand for closing, because
// JUCE keeps id 0 for "nothing selected" and no item can have it.
constexpr int mp3Type = 1, wavType = 2, closeWithoutOk = 0;

// Looks depth first, a component before its children, and returns the first one of the type that
// is on screen and wanted. The hidden ones are passed over, so a result can be clicked. The
// pointer is borrowed and null when nothing matches.
template <typename ComponentType>
ComponentType* findShowing (juce::Component& root, const std::function<bool (ComponentType&)>& wanted)
{
    if (auto* c = dynamic_cast<ComponentType*> (&root); c != nullptr && c->isShowing() && wanted (*c))
        return c;
    for (auto* child : root.getChildren())
        if (auto* found = findShowing<ComponentType> (*child, wanted))
            return found;
    return nullptr;
}

// Dialogs are top-level windows of their own, not children of the main window, so the search has
// to start from each of these windows in turn.
template <typename ComponentType>
ComponentType* findInAnyWindow (const std::function<bool (ComponentType&)>& wanted)
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* found = findShowing<ComponentType> (*juce::TopLevelWindow::getTopLevelWindow (i), wanted))
            return found;
    return nullptr;
}

// Once the "Record Mix Options" dialog shows: picks the type and clicks OK,
// or closes the window (type 0). `seen` tells what the dialog showed first.
void answerRecordOptions (int type, juce::String* seen = nullptr, std::function<void()> whileShown = {}, int attempts = 200)
{
    // Must be called before the command, which returns only after the dialog has closed. Each look
    // comes 30 ms after the last: 200 attempts give 201 looks, about 6 s, and then it gives up
    // silently. The captures are copies because this function has long returned when the timer
    // fires; the string behind `seen` has to outlive it.
    juce::Timer::callAfterDelay (30, [=] {
        auto* box = findInAnyWindow<juce::ComboBox> ([] (juce::ComboBox& b) { return b.getName() == "fileType"; });
        auto* dialog = box != nullptr ? box->findParentComponentOfClass<juce::DialogWindow>() : nullptr;
        if (dialog == nullptr)
        {
            if (attempts > 0)
                answerRecordOptions (type, seen, whileShown, attempts - 1);
            return;
        }
        // Read before the type is changed below, so this is the dialog's own first choice.
        if (seen != nullptr)
            *seen = dialog->getName() + " " + box->getText();
        if (whileShown != nullptr)
            whileShown();
        if (type == closeWithoutOk)
        {
            // Closes through the peer, the way a click on the window's close button arrives, and
            // not by ending the modal state directly.
            dialog->getPeer()->handleUserClosingWindow();
            return;
        }
        // The type has to be set before the click, since OK ends the dialog.
        box->setSelectedId (type);
        if (auto* ok = findShowing<juce::Button> (*dialog, [] (juce::Button& b) { return b.getButtonText() == "OK"; }))
            clickThroughPeer (*ok);
    });
}

// Clicks "Cancel" of the recording window once it shows.
void cancelRecordingWhenShown (int attempts = 400)
{
    // Scheduled before the command too, as the recording window lives only inside it. 401 looks 20
    // ms apart cover about 8 s, and the first click ends the chain.
    juce::Timer::callAfterDelay (20, [=] {
        auto* cancel = findInAnyWindow<juce::Button> ([] (juce::Button& b) { return b.getButtonText() == "Cancel"; });
        if (cancel != nullptr)
            clickThroughPeer (*cancel);
        else if (attempts > 0)
            cancelRecordingWhenShown (attempts - 1);
    });
}

// Asks the soxi tool for one header field, so the format is judged by a reader other than the
// application. Only standard output is taken, and the trim drops the line end that would spoil a
// comparison such as "44100".
juce::String soxi (const juce::String& option, const juce::File& file)
{
    juce::String out;
    testing_support::runCommand ({ "soxi", option, file.getFullPathName() }, &out, juce::ChildProcess::wantStdOut);
    return out.trim();
}

class RecordMixTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        // The factory is static state. It is set before the base fixture sets up and taken back
        // only after that is torn down, so nothing built in between gets another graph, and later
        // tests don't inherit this one.
        ArrangementManager::setGraphFactory ([] { return std::make_unique<MixProcessorGraph>(); });
        MainWindowTest::SetUp();
    }

    void TearDown() override
    {
        MainWindowTest::TearDown();
        ArrangementManager::setGraphFactory ({});
    }

    // A playlist of generated songs with their true grids.
    void makeMix (int count, double seconds)
    {
        // The songs differ on purpose: the first recipe value runs 120, 124, 128 and the number
        // before the length 1, 2, 3. release() hands each song to the owning array.
        juce::OwnedArray<SongItem> songs;
        for (int i = 0; i < count; ++i)
            songs.add (testing_support::generatedSongItem (
                           testing_support::makeRecipe (120.0 + 4 * i, testing_support::DrumStyle::fourOnTheFloor, i, (juce::uint32) i + 1, seconds),
                           songFolder.file ("song" + juce::String (i) + ".wav"))
                           .release());
        arrangement->insertSongsAt (0, songs, true, false);
        // Recording is possible once the button is enabled, which takes some turns of the message
        // loop. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return main().getRecordPlaylistButton()->isEnabled(); }));
    }

    MainComponent& main() { return mainComponent(); }
    MixVaultView& vault() { return *testing_support::topContainerOf (main())->getMixVaultView(); }

    // Sources and results have separate folders, so a count of the files in `out` sees nothing but
    // recordings. As fixture members both last until after TearDown.
    FixtureFolder songFolder, out;
};
} // namespace

// Goes through three ways out in one session: options closed, chooser cancelled while untitled,
// chooser cancelled with a title. The requests add up, so the later counts depend on this order.
TEST_F (RecordMixTest, ProposalsAndEveryEarlyWayOutChangeNothing)
{
    makeUnsavedChange();
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return main().getRecordPlaylistButton()->isEnabled(); }));
    auto* playHead = Timebase::getInstance();

    // From the record-playlist button, which shows its "on" state meanwhile;
    // the options closed without OK: no chooser, playback stopped all the same.
    playHead->setPlaying (true);
    bool toggledMeanwhile = false;
    juce::String seen;
    // The state is sampled from inside the dialog's callback, since the button is off again by the
    // time click() returns.
    answerRecordOptions (closeWithoutOk, &seen, [&] { toggledMeanwhile = main().getRecordPlaylistButton()->getToggleState(); });
    auto& button = *main().getRecordPlaylistButton();
    testing_support::GuiDriver (button).click (button.getLocalBounds().getCentre());
    EXPECT_EQ (seen, "Record Mix Options MP3");
    EXPECT_TRUE (toggledMeanwhile);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_FALSE (playHead->isPlaying());
    EXPECT_TRUE (dialogs->fileRequests.empty());

    // Untitled session, no music folder stored: the chooser opens in the music
    // folder without a name; cancelled, nothing is stored.
    Settings::setLastMusicDirectory ({});
    // WAV is not the type shown first, so the "*.wav" pattern below proves that the chooser
    // follows the selection. With no file answer queued the chooser counts as cancelled.
    answerRecordOptions (wavType);
    EXPECT_TRUE (performOn (main(), AppCommands::recordMix));
    ASSERT_EQ (dialogs->fileRequests.size(), 1u);
    // This reference is used only until the next command, which adds another request to the same
    // list.
    const auto& untitled = dialogs->fileRequests[0];
    EXPECT_EQ (untitled.title, "Choose where to record mix.");
    EXPECT_TRUE (untitled.forSaving);
    EXPECT_TRUE (untitled.warnAboutOverwriting);
    EXPECT_EQ (untitled.patterns, "*.wav");
    EXPECT_EQ (untitled.initialLocation, AppFolders::musicFolder());
    EXPECT_EQ (Settings::getLastMusicDirectory(), "");
    EXPECT_EQ (library->getNumSavedMixes(), 0);

    // A titled session and MP3: the title with ".mp3" in the stored folder.
    ASSERT_TRUE (window->saveSessionTo (out.file ("Friday Night.msf")));
    // The stored folder differs from the one the session was saved in, so the proposal shows which
    // of the two is used.
    Settings::setLastMusicDirectory (songFolder.getFolder().getFullPathName());
    answerRecordOptions (mp3Type);
    EXPECT_TRUE (performOn (main(), AppCommands::recordMix));
    ASSERT_EQ (dialogs->fileRequests.size(), 2u);
    EXPECT_EQ (dialogs->fileRequests[1].patterns, "*.mp3");
    EXPECT_EQ (dialogs->fileRequests[1].initialLocation, songFolder.file ("Friday Night.mp3"));
    EXPECT_EQ (Settings::getLastMusicDirectory(), songFolder.getFolder().getFullPathName());
    EXPECT_TRUE (MixSessionDocument::isIdle());
    EXPECT_TRUE (dialogs->alerts.empty());
}

// Two targets are refused: a file that belongs to a song of the library, and a name already taken
// by a folder.
TEST_F (RecordMixTest, AFileThatMustNotBeWrittenIsRefusedUntouched)
{
    makeUnsavedChange();
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return main().getRecordPlaylistButton()->isEnabled(); }));
    juce::OwnedArray<SongItem> copies;
    library->getSongCopies (copies);
    // Given the MP3 ending, because the recorder puts the chosen type's extension on the target
    // and must arrive at exactly this path.
    const auto songFile = copies.getFirst()->getFile().withFileExtension (".mp3");
    ASSERT_TRUE (songFile.replaceWithText ("a song of the library"));
    // Without this entry the file would be an ordinary existing one, which a recording may
    // replace.
    library->setSongFile (copies.getFirst()->getId(), songFile);
    const auto aFolder = out.file ("taken.mp3");
    ASSERT_TRUE (aFolder.createDirectory());

    for (const auto& target : { songFile, aFolder })
    {
        dialogs->alerts.clear();
        // The outer list has one entry for each chooser, the inner one the files picked in it.
        dialogs->fileAnswers = { { target } };
        answerRecordOptions (mp3Type);
        EXPECT_TRUE (performOn (main(), AppCommands::recordMix));
        ASSERT_EQ (dialogs->alerts.size(), 1u) << target.getFileName();
        EXPECT_EQ (dialogs->alerts[0].icon, Dialogs::Icon::warning);
        EXPECT_EQ (dialogs->alerts[0].title, "Failed to Write");
        EXPECT_EQ (dialogs->alerts[0].button, "Cancel");
        EXPECT_EQ (dialogs->alerts[0].message, "Failed to write to " + target.getFileName()
                                                   + ". File may be in use or may not be write-accessible.");
    }
    EXPECT_EQ (songFile.loadFileAsString(), "a song of the library");
    EXPECT_TRUE (aFolder.isDirectory());
    EXPECT_EQ (library->getNumSavedMixes(), 0);
    EXPECT_TRUE (MixSessionDocument::isIdle());
}

TEST_F (RecordMixTest, RecordsAWavFileListsItOnceAndPutsThePlayHeadBack)
{
    makeMix (2, 22.0);
    auto* playHead = Timebase::getInstance();
    // Taken before recording as the yardstick for the length below. The check against 20 s keeps
    // an empty mix from passing.
    const double mixEnd = MixRecorder::mixEndSeconds();
    ASSERT_GT (mixEnd, 20.0);
    Settings::setDjName ("DJ Test");

    // WAV chosen, a name typed with ".mp3": the file gets ".wav".
    for (const auto& typed : { out.file ("friday.mp3"), out.file ("friday.wav") })
    {
        // A position other than zero, with playback running, makes it visible that recording stops
        // the playback and restores the place.
        playHead->setPosition (7.5, false, true);
        playHead->setPlaying (true);
        dialogs->fileAnswers = { { typed } };
        answerRecordOptions (wavType);
        EXPECT_TRUE (performOn (main(), AppCommands::recordMix));
        EXPECT_TRUE (dialogs->alerts.empty());
        EXPECT_FALSE (playHead->isPlaying());
        EXPECT_NEAR (playHead->getTime(), 7.5, 1.0e-6);
    }

    const auto recorded = out.file ("friday.wav");
    // The typed ending is replaced, not added to: "friday.mp3" became "friday.wav", which is also
    // the second round's target.
    EXPECT_FALSE (out.file ("friday.mp3").exists());
    ASSERT_TRUE (recorded.existsAsFile());
    EXPECT_EQ (soxi ("-r", recorded), "44100");
    EXPECT_EQ (soxi ("-c", recorded), "2");
    EXPECT_EQ (soxi ("-b", recorded), "16");
    // A finished recording stores its folder, unlike the cancelled choosers in the first test.
    EXPECT_EQ (Settings::getLastMusicDirectory(), out.getFolder().getFullPathName());

    // Twice into one file: one saved mix, shown in the Zir Odove.
    ASSERT_EQ (library->getNumSavedMixes(), 1);
    juce::OwnedArray<SongItem> mixes;
    library->getSavedMixCopies (mixes);
    EXPECT_EQ (mixes[0]->getFile(), recorded);
    EXPECT_EQ (mixes[0]->getArtist(), "DJ Test");
    // To the mix's last beat, in whole blocks (1024 samples without a device).
    EXPECT_GE (mixes[0]->getLengthSeconds(), mixEnd - 1.0e-3);
    // One block is 1024 / 44100 = 0.0232 s, so the file may run at most about 0.024 s past the
    // mix's end, tolerance included.
    EXPECT_LE (mixes[0]->getLengthSeconds(), mixEnd + 1024 / 44100.0 + 1.0e-3);
    // The view was not refreshed by the test, so the recording itself must have updated it.
    EXPECT_EQ (vault().getNumRows(), 1);
    EXPECT_TRUE (MixSessionDocument::isIdle());
}

TEST_F (RecordMixTest, CancelWhileRecordingOverASavedMixKeepsItsFileAndEntry)
{
    // Three songs of 40 s make a longer mix than the one above, leaving time to click Cancel while
    // it is still being recorded.
    makeMix (3, 40.0);
    const auto older = out.file ("older.wav");
    // Plain text instead of sound: a single byte written to this file by the recorder would show.
    ASSERT_TRUE (older.replaceWithText ("the older recording"));
    songinfo_t info;
    info.track = toWxString (older.getFileName());
    info.location.path = toWxString (out.getFolder().getFullPathName());
    info.location.name = toWxString (older.getFileName());
    ASSERT_GE (library->addSavedMix (info), 0);
    // An entry added straight to the library is brought into the view by hand, so the row count at
    // the end starts from one.
    vault().refreshFromLibrary();

    dialogs->fileAnswers = { { older } };
    answerRecordOptions (wavType);
    // Both helpers only set timers, so they can be queued together; they act while the next line
    // blocks.
    cancelRecordingWhenShown();
    EXPECT_TRUE (performOn (main(), AppCommands::recordMix));

    EXPECT_EQ (older.loadFileAsString(), "the older recording");
    EXPECT_EQ (out.getFolder().getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "no partial file left";
    ASSERT_EQ (library->getNumSavedMixes(), 1);
    juce::OwnedArray<SongItem> mixes;
    library->getSavedMixCopies (mixes);
    EXPECT_EQ (mixes[0]->getFile(), older);
    EXPECT_EQ (vault().getNumRows(), 1);
    // Cancelling is the user's choice and not a failure, hence no alert.
    EXPECT_TRUE (dialogs->alerts.empty());
}
