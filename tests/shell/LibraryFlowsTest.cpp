// The library flows of the main component through the real main window and
// import window with scripted choosers and questions: adding songs, open
// requests from the desktop, "Refresh Library" and "Delete Offline Songs".
#include "common/Settings.h"
#include "editor/Transport.h"
#include "engine/AudioFilePlayer.h"
#include "panes/LibraryView.h"
#include "shell/MainWindowTestSupport.h"
#include "support/MainPanesAccess.h"
#include "support/CommandFixtures.h"

using main_window_testing::MainWindowTest;
using testing_support::FixtureFolder;
using testing_support::runMessageLoopUntil;

namespace
{
// Scripted answers to the question about unsaved changes. The delete question below has its own
// numbering, so the value 1 means discard in one and no in the other.
constexpr int discard = 1, cancel = 2;
constexpr int yes = 0, no = 1, dismissed = -1;

// With -n sox reads no input file and synthesises the sound: a 440 Hz sine at a tenth of full
// volume, 16-bit stereo at 44.1 kHz. The length is passed with three decimals, so 3.0 becomes
// "3.000".
juce::File soxTone (const FixtureFolder& folder, const juce::String& name, double seconds = 3.0)
{
    return folder.make (name, { "sox", "-q", "-n", "-r", "44100", "-c", "2", "-b", "16", "%OUT%", "synth",
                                juce::String (seconds, 3), "sine", "440", "vol", "0.1" });
}

class LibraryFlowsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Takes the place of the real analysis queue, so the tests see which ids would be analysed
        // without analysing them. It has to follow the base SetUp, which provides `library`.
        library->queueForAnalysis = [this] (int id, bool) { queued.add (id); };
    }

    LibraryView& libraryTable() { return *testing_support::topContainerOf (mainComponent())->getLibraryView(); }

    juce::Array<int> queued;
};
} // namespace

TEST_F (LibraryFlowsTest, AddSongsAtTheLimitOnlyTellsTheUser)
{
    // One tiny file stands for the whole library, which saves creating as many files as the limit
    // allows. Its content is never meant to be decoded.
    const auto stand = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("stand-in.wav");
    ASSERT_TRUE (stand.replaceWithText ("x"));
    juce::OwnedArray<SongItem> items;
    for (int i = 0; i < LibraryManager::songLimit; ++i)
    {
        songinfo_t info;
        info.location.path = toWxString (stand.getParentDirectory().getFullPathName());
        info.location.name = toWxString (stand.getFileName());
        items.add (new SongItem (-1, info));
    }
    library->addSongs (items);
    // The library accepts the entries although they share one path; without that the limit would
    // not be reached here.
    ASSERT_EQ (library->getNumSongs(), LibraryManager::songLimit);

    // The limit is checked before the chooser opens, so there is an alert but no file request. The
    // early return must also leave the session document idle, or later flows would find it busy.
    EXPECT_EQ (mainComponent().addSongs(), 0);
    ASSERT_EQ (dialogs->alerts.size(), 1u);
    EXPECT_EQ (dialogs->alerts[0].title, "Song Library Limit");
    EXPECT_TRUE (dialogs->fileRequests.empty());
    EXPECT_TRUE (MixSessionDocument::isIdle());
}

TEST_F (LibraryFlowsTest, AddSongsCancelledOrAlreadyThereQueuesNothing)
{
    FixtureFolder folder;
    const auto song = soxTone (folder, "once.wav");
    ASSERT_TRUE (song.existsAsFile());

    // No answer has been scripted, which the chooser treats as a cancel.
    EXPECT_EQ (mainComponent().addSongs(), 0); // chooser cancelled
    ASSERT_EQ (dialogs->fileRequests.size(), 1u);
    EXPECT_EQ (dialogs->fileRequests[0].title, "Choose files to Import");
    EXPECT_EQ (dialogs->fileRequests[0].patterns, "*.wav;*.aif;*.aiff;*.mp3;*.mp4;*.m4a");
    EXPECT_EQ (library->getNumSongs(), 0);

    // The outer braces hold one answer per chooser, the inner ones the files picked in it.
    dialogs->fileAnswers = { { song } };
    EXPECT_EQ (mainComponent().addSongs(), 1);
    const int id = library->findSongIdByFile (song);
    ASSERT_NE (id, -1);
    EXPECT_EQ (queued, juce::Array<int> { id });
    // The import window keeps the folder it took the files from.
    EXPECT_EQ (dialogs->fileRequests.size(), 2u);
    EXPECT_EQ (Settings::getLastMusicDirectory(), folder.getFolder().getFullPathName());

    dialogs->fileAnswers = { { song } };
    // The same file again: the chooser runs and starts in the remembered folder, but neither the
    // queue nor the library grows beyond the one song.
    mainComponent().addSongs();
    EXPECT_EQ (dialogs->fileRequests.back().initialLocation, folder.getFolder());
    EXPECT_EQ (queued.size(), 1);
    EXPECT_EQ (library->getNumSongs(), 1);
    EXPECT_TRUE (MixSessionDocument::isIdle());
}

// The stages build on one another: the questions, the queued ids and the open session carry over
// from one to the next, so the counts below depend on their order.
TEST_F (LibraryFlowsTest, OpenRequests)
{
    FixtureFolder folder;
    const auto wav = soxTone (folder, "first song.wav");
    const auto second = soxTone (folder, "second.wav");
    const auto mp3 = folder.file ("tune.mp3");
    ASSERT_EQ (testing_support::runCommand ({ "lame", "--quiet", second.getFullPathName(), mp3.getFullPathName() }), 0);

    // Saved after the first change and changed again afterwards, so the file holds one song while
    // the open arrangement has two. That difference later tells whether the session was really
    // loaded.
    makeUnsavedChange();
    const auto session = folder.file ("friday.msf");
    ASSERT_TRUE (window->saveSessionTo (session));
    makeUnsavedChange();
    const int songsBefore = library->getNumSongs();

    // Paths of nothing (a missing file, a folder) do nothing at all.
    mainComponent().openFiles ({ folder.file ("missing.wav").getFullPathName(), folder.getFolder().getFullPathName(), "" });
    EXPECT_TRUE (dialogs->questions.empty());
    EXPECT_EQ (library->getNumSongs(), songsBefore);

    // An MP3, then a session: the question first; cancelled, all stays.
    dialogs->questionAnswers = { cancel };
    mainComponent().openFiles ({ mp3.getFullPathName(), session.getFullPathName() });
    // One question in total, as the paths of the stage before asked nothing.
    EXPECT_EQ (dialogs->questions.size(), 1u);
    EXPECT_TRUE (sessionDocument().hasChangedSinceSaved());
    EXPECT_EQ (arrangement->getNumSongs(), 2);
    EXPECT_EQ (library->findSongIdByFile (mp3), -1);

    // Discarded: the session is opened, the MP3 before it not imported.
    dialogs->questionAnswers = { discard };
    mainComponent().openFiles ({ mp3.getFullPathName(), session.getFullPathName() });
    // The title is the file name without its extension, and the single song is the one that was
    // saved.
    EXPECT_EQ (sessionDocument().getDocumentTitle(), "friday");
    EXPECT_EQ (arrangement->getNumSongs(), 1);
    EXPECT_EQ (library->findSongIdByFile (mp3), -1);

    // ".MSF" is no session of ours: it is imported as the file it was named.
    const auto capitals = folder.file ("shouting.MSF");
    // A byte-for-byte copy of a valid session, so only the letter case of the extension can make
    // the difference.
    ASSERT_TRUE (session.copyFileTo (capitals));
    const auto questionsSoFar = dialogs->questions.size();
    mainComponent().openFiles ({ capitals.getFullPathName() });
    EXPECT_EQ (dialogs->questions.size(), questionsSoFar);
    EXPECT_EQ (sessionDocument().getDocumentTitle(), "friday");
    const int capitalsId = library->findSongIdByFile (capitals);
    EXPECT_NE (capitalsId, -1);
    // The first id ever queued in this test, which also shows that the earlier stages sent nothing
    // to analysis.
    EXPECT_EQ (queued, juce::Array<int> { capitalsId });

    // Quoted paths with blanks around: imported; the first is selected and previewed.
    mainComponent().openFiles ({ "  \"" + wav.getFullPathName() + "\" ", "'" + mp3.getFullPathName() + "'" });
    const int firstId = library->findSongIdByFile (wav);
    ASSERT_NE (firstId, -1);
    EXPECT_NE (library->findSongIdByFile (mp3), -1);
    // The capitals file from before, the WAV and the MP3.
    EXPECT_EQ (queued.size(), 3);
    auto* preview = testing_support::transportOf (mainComponent())->getPreviewPlayer();
    ASSERT_NE (preview, nullptr);
    // The player loads in the background, so the message loop has to run until it has finished
    // loading and is playing.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! preview->isLoading() && preview->isPlaying(); }));
    EXPECT_EQ (preview->getTrack(), library->getSongCopy (firstId)->getTrack());
    // The selection in the table is brought up to date by messages, so these are delivered before
    // it is read.
    deliver();
    juce::Array<int> selected;
    libraryTable().getSelectedIds (selected);
    EXPECT_EQ (selected, juce::Array<int> { firstId });
}

TEST_F (LibraryFlowsTest, RefreshMarksMissingFilesAndDeleteOfflineAsksFirst)
{
    const auto ids = addLibrarySongs (3);
    const auto goneSong = library->getSongFile (ids[1]);
    ASSERT_TRUE (goneSong.deleteFile());
    FixtureFolder folder;
    const auto mixFile = folder.file ("old mix.wav");
    ASSERT_TRUE (mixFile.replaceWithText ("x"));
    songinfo_t mix;
    mix.location.path = toWxString (folder.getFolder().getFullPathName());
    mix.location.name = toWxString (mixFile.getFileName());
    // The mix is added while its file exists and the file is deleted afterwards, so it goes
    // offline in the same way as the song.
    ASSERT_GE (library->addSavedMix (mix), 0);
    ASSERT_TRUE (mixFile.deleteFile());

    // Refreshing marks the song whose file is gone but removes nothing and asks nothing.
    EXPECT_TRUE (performOn (mainComponent(), AppCommands::refreshLibrary));
    EXPECT_TRUE (dialogs->questions.empty());
    EXPECT_EQ (library->getNumSongs(), 3);
    EXPECT_EQ (library->getNumSavedMixes(), 1);
    EXPECT_TRUE (library->getSongCopy (ids[1])->isMissing());
    EXPECT_FALSE (library->getSongCopy (ids[0])->isMissing());

    // Closing the question without an answer has to count as no. The command itself still reports
    // that it was carried out.
    for (const int answer : { no, dismissed })
    {
        dialogs->questionAnswers = { answer };
        EXPECT_TRUE (performOn (mainComponent(), AppCommands::deleteOfflineSongs));
        EXPECT_EQ (library->getNumSongs(), 3);
        EXPECT_EQ (library->getNumSavedMixes(), 1);
    }
    // Exactly the two from the loop, because refreshing asked none.
    ASSERT_EQ (dialogs->questions.size(), 2u);
    EXPECT_EQ (dialogs->questions[0].icon, Dialogs::Icon::info);
    EXPECT_EQ (dialogs->questions[0].title, "Confirm Delete");
    EXPECT_EQ (dialogs->questions[0].message, "Are you sure you want to remove all offline files from your library?");

    // One offline song of three and the one offline mix go, leaving two songs and no mixes; songs
    // whose files exist stay.
    dialogs->questionAnswers = { yes };
    EXPECT_TRUE (performOn (mainComponent(), AppCommands::deleteOfflineSongs));
    EXPECT_EQ (library->getNumSongs(), 2);
    EXPECT_FALSE (library->containsSong (ids[1]));
    EXPECT_EQ (library->getNumSavedMixes(), 0);
    // The table follows the library by message, so its row count is only compared after delivery.
    deliver();
    EXPECT_EQ (libraryTable().getNumRows(), 2);
}
