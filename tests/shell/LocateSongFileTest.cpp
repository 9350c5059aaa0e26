// Locating a moved song file from the playlist and from the library: the
// chosen file must fit what is stored for the song (its audio's length, or
// for a song not analysed yet its file name), through the real main window,
// the real "Analyzing..." window and scripted choosers and alerts.
#include "common/AppFolders.h"
#include "common/Settings.h"
#include "shell/MainWindowTestSupport.h"
#include "shell/QuickAnalyzer.h"
#include "support/CommandFixtures.h"

using main_window_testing::MainWindowTest;
using testing_support::FixtureFolder;

namespace
{
// A song of exactly this many seconds of a quiet tone, made by sox.
juce::File soxTone (const FixtureFolder& folder, const juce::String& name, double seconds)
{
    // The length goes to sox with three decimals, for example 19.5 + 0.9 as "20.400". That is fine
    // enough for the tests, which work in tenths of a second.
    return folder.make (name, { "sox", "-q", "-n", "-r", "44100", "-c", "2", "-b", "16", "%OUT%", "synth",
                                juce::String (seconds, 3), "sine", "440", "vol", "0.1" });
}

class LocateSongFileTest : public MainWindowTest
{
protected:
    // One library song, analysed (its length as gridRecord makes it: 19.5 s
    // for 8 bars at 120 BPM) or newly imported.
    int addLibrarySong (const juce::String& name, bool analysed)
    {
        auto record = edit_testing::gridRecord (name, 120.0, 8);
        // This flag decides which rule applies when a file is located: 0 means analysed and
        // compared by length, 1 means not analysed yet and compared by file name.
        record.inProgress = analysed ? 0 : 1;
        juce::OwnedArray<SongItem> items;
        items.add (new SongItem (-1, record));
        return library->addSongs (items).getFirst();
    }

    // Has to agree with what gridRecord makes of the arguments in addLibrarySong; if those change,
    // the file lengths built from this value no longer sit at the edges of the tolerance.
    static constexpr double storedSeconds = 19.5;

    juce::String lastMusicDirectory() { return Settings::getLastMusicDirectory(); }
};

// Rounds to the nearest microsecond. Values such as 29.1 have no exact binary form, so plain
// truncation could come out one microsecond short.
int64_t micros (double seconds) { return (int64_t) std::llround (seconds * 1.0e6); }
} // namespace

TEST (SongLocate, LengthWithinLessThanOneSecond)
{
    // The limit is exclusive and the same in both directions: 0.9 s off passes, exactly 1.0 s off
    // does not. A length of zero gets no special treatment here and fails as being 30 s off.
    struct Case { double foundSeconds; bool matches; };
    const Case cases[] = { { 30.0, true }, { 30.9, true }, { 29.1, true }, { 31.0, false }, { 29.0, false }, { 0.0, false } };
    for (const auto& c : cases)
        EXPECT_EQ (SongLocate::lengthMatches (micros (30.0), micros (c.foundSeconds)), c.matches) << c.foundSeconds;
}

TEST_F (LocateSongFileTest, PlaylistSongTakesAFileOfItsLengthOnlyAndMarksTheSessionChangedThen)
{
    FixtureFolder folder;
    const int id = addLibrarySong ("moved", true);
    sessionDocument().songsAddedToList (playlistListType, 0, { id });
    // The song reaches the arrangement asynchronously, so the loop runs until it is there, for at
    // most 20 seconds.
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return arrangement->getNumSongs() == 1; }, 20000));
    deliver();
    // Adding the song changed the session. Clearing the flag lets the checks below attribute a
    // change to the locating alone.
    sessionDocument().setChangedFlag (false);
    const auto storedFile = arrangement->copySongAt (0)->getFile();

    // Against the stored 19.5 s these files last 20.5 s and 18.5 s, exactly one second off and so
    // just refused. The accepted one further down lasts 20.4 s. Their names all differ from the
    // song's, which shows that the name plays no part for an analysed song.
    const auto longer = soxTone (folder, "longer by one.wav", storedSeconds + 1.0);
    const auto shorter = soxTone (folder, "shorter by one.wav", storedSeconds - 1.0);
    const auto text = folder.file ("no audio.wav");
    ASSERT_TRUE (text.replaceWithText ("this is text, not audio"));
    const auto close = soxTone (folder, "close enough.wav", storedSeconds + 0.9);
    ASSERT_TRUE (longer.existsAsFile() && shorter.existsAsFile() && close.existsAsFile()) << "sox made the files";

    for (const auto& refused : { longer, shorter, text })
    {
        // Cleared in each round so that the count of one belongs to this file.
        dialogs->alerts.clear();
        dialogs->fileAnswers = { { refused } };
        // The argument is the song's position in the playlist. The result says that the command
        // was handled, not that the file was accepted.
        EXPECT_TRUE (performOn (mainComponent(), AppCommands::browseForPlaylistSong, 0));
        ASSERT_EQ (dialogs->alerts.size(), 1u) << refused.getFileName();
        EXPECT_EQ (dialogs->alerts[0].icon, Dialogs::Icon::warning);
        EXPECT_EQ (dialogs->alerts[0].title, "Song Load Failed");
        EXPECT_EQ (dialogs->alerts[0].button, "Okay");
        EXPECT_EQ (dialogs->alerts[0].message, "The audio in the file '" + refused.getFileName()
                                                   + "' does not match the information stored in the song 'moved'. "
                                                     "Please try to locate the file again.");
        EXPECT_EQ (arrangement->copySongAt (0)->getFile(), storedFile);
        EXPECT_FALSE (sessionDocument().hasChangedSinceSaved());
        // Only the folder is remembered of a refused file.
        EXPECT_EQ (lastMusicDirectory(), folder.getFolder().getFullPathName());
    }
    const auto& request = dialogs->fileRequests.back();
    // From the playlist the title names the file with its extension; from the library it names the
    // song without one.
    EXPECT_EQ (request.title, "Locate song moved.wav");
    EXPECT_EQ (request.patterns, LibraryManager::getImportWildcard());
    EXPECT_FALSE (request.allowMultiple);

    dialogs->alerts.clear();
    dialogs->fileAnswers = { { close } };
    EXPECT_TRUE (performOn (mainComponent(), AppCommands::browseForPlaylistSong, 0));
    EXPECT_TRUE (dialogs->alerts.empty());
    EXPECT_EQ (arrangement->copySongAt (0)->getFile(), close);
    EXPECT_FALSE (arrangement->isSongFileMissing (0));
    EXPECT_TRUE (sessionDocument().hasChangedSinceSaved());
    // The flow is over: open requests count again.
    EXPECT_TRUE (MixSessionDocument::isIdle());
}

TEST_F (LocateSongFileTest, TheAnalyzingWindowShowsAtLeastASecondWithoutCancel)
{
    FixtureFolder folder;
    const int id = addLibrarySong ("timed", true);
    const auto file = soxTone (folder, "timed.wav", storedSeconds);
    ASSERT_TRUE (file.existsAsFile());

    juce::String shownTitle;
    // Starts at -1 so that a window without buttons, 0, can be told from a window that was never
    // seen.
    int shownButtons = -1;
    // browseForLibrarySong blocks while its modal window is up, so the window can only be
    // inspected from a timer that fires inside that loop. At 300 ms it is well within the minimum
    // show time. Capturing locals by reference works because the call below outlasts the timer.
    juce::Timer::callAfterDelay (300, [&] {
        if (auto* modal = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
        {
            shownTitle = modal->getName();
            shownButtons = modal->getNumButtons();
        }
    });
    dialogs->fileAnswers = { { file } };
    // The measured time spans the whole call, the scripted chooser included, so it can only be
    // checked as a lower bound.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    mainComponent().browseForLibrarySong (id);
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, QuickAnalyzer::minimumShowMs);
    EXPECT_EQ (shownTitle, "Analyzing...");
    EXPECT_EQ (shownButtons, 0);
    EXPECT_TRUE (dialogs->alerts.empty());
    EXPECT_EQ (library->getSongFile (id), file);
}

TEST_F (LocateSongFileTest, LibrarySongNotYetAnalysedGoesByItsExactFileName)
{
    FixtureFolder folder;
    // Stored as not analysed, which switches the comparison from length to file name.
    const int id = addLibrarySong ("Fresh", false);
    const auto oldFile = library->getSongFile (id);

    // Nothing is analysed for it, so even text under the right name passes;
    // another name, or the name in other letter case, does not.
    const auto otherCase = folder.file ("FRESH.wav");
    const auto otherName = folder.file ("Fresh 2.wav");
    for (const auto& refused : { otherCase, otherName })
    {
        // The content is irrelevant here; the file just has to exist under the refused name.
        ASSERT_TRUE (refused.replaceWithText ("x"));
        dialogs->alerts.clear();
        dialogs->fileAnswers = { { refused } };
        EXPECT_TRUE (performOn (mainComponent(), AppCommands::browseForLibrarySong, id));
        ASSERT_EQ (dialogs->alerts.size(), 1u);
        EXPECT_EQ (dialogs->alerts[0].title, "Song Load Failed");
        EXPECT_EQ (dialogs->alerts[0].button, "Okay");
        EXPECT_EQ (dialogs->alerts[0].message, "The file '" + refused.getFileName()
                                                   + "' does not match the information stored in your library. "
                                                     "Please try to locate the file again.");
        EXPECT_EQ (library->getSongFile (id), oldFile);
    }

    // Same name in a different folder: only the name has to fit, not the path.
    const auto sameName = folder.getFolder().getChildFile ("elsewhere").getChildFile ("Fresh.wav");
    ASSERT_TRUE (sameName.getParentDirectory().createDirectory());
    ASSERT_TRUE (sameName.replaceWithText ("x"));
    dialogs->alerts.clear();
    dialogs->fileAnswers = { { sameName } };
    const auto start = juce::Time::getMillisecondCounterHiRes();
    mainComponent().browseForLibrarySong (id);
    // Finishing sooner than the analysis window's minimum show time proves that the window never
    // came up.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, QuickAnalyzer::minimumShowMs) << "no analysis";
    EXPECT_TRUE (dialogs->alerts.empty());
    EXPECT_EQ (library->getSongFile (id), sameName);
    // An accepted file updates the remembered folder too, as a refused one does.
    EXPECT_EQ (lastMusicDirectory(), sameName.getParentDirectory().getFullPathName());
}

TEST_F (LocateSongFileTest, LibraryChooserStartsInTheSongsOldFolderAndCancelChangesNothing)
{
    FixtureFolder elsewhere;
    const int id = addLibrarySong ("Kept", true);
    const auto oldFile = library->getSongFile (id);
    // Differs from the song's own folder, so the chooser's starting point reveals which of the two
    // was used.
    Settings::setLastMusicDirectory (elsewhere.getFolder().getFullPathName());

    // No file answers are scripted in this test, so each chooser that opens is cancelled.
    mainComponent().browseForLibrarySong (id); // cancelled
    ASSERT_EQ (dialogs->fileRequests.size(), 1u);
    EXPECT_EQ (dialogs->fileRequests[0].title, "Locate song Kept");
    EXPECT_EQ (dialogs->fileRequests[0].initialLocation, oldFile.getParentDirectory());
    // A cancelled chooser leaves the remembered folder alone, unlike a refused file, whose folder
    // is kept.
    EXPECT_EQ (lastMusicDirectory(), elsewhere.getFolder().getFullPathName());
    EXPECT_EQ (library->getSongFile (id), oldFile);
    EXPECT_TRUE (dialogs->alerts.empty());

    // The old folder gone: the last music folder, then (that gone too) the music folder.
    oldFile.getParentDirectory().deleteRecursively();
    mainComponent().browseForLibrarySong (id);
    EXPECT_EQ (dialogs->fileRequests.back().initialLocation, elsewhere.getFolder());
    // This subfolder was never created, so the second choice fails as well and the general music
    // folder is used.
    Settings::setLastMusicDirectory (elsewhere.getFolder().getChildFile ("gone").getFullPathName());
    mainComponent().browseForLibrarySong (id);
    EXPECT_EQ (dialogs->fileRequests.back().initialLocation, AppFolders::musicFolder());

    // An id of nothing asks nothing.
    const auto asked = dialogs->fileRequests.size();
    // The library holds a single song, so this id matches nothing, and the flow has to end before
    // it opens a chooser.
    mainComponent().browseForLibrarySong (id + 1000);
    EXPECT_EQ (dialogs->fileRequests.size(), asked);
}
