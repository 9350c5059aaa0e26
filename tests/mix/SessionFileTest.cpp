/*
 * Saves arrangements to session files, loads them back and checks what then stands in the
 * arrangement. saveSessionToFile and loadSessionFromFile report by returned text, empty on
 * success. The input is a real save, a DocumentRecord written out with session::writeDocument,
 * broken text or a stored older file. Tests that save songs and load them again clear the
 * arrangement in between, so songs found afterwards come from the file. A ReloadCounter listens
 * from its construction on and has to be made just before the load it counts.
 */
#include "mix/LoadSessionFile.h"
#include "mix/SaveSessionFile.h"
#include "mix/SessionArrangement.h"
#include "SessionArrangementTest.h"

#include <gtest/gtest.h>

using namespace session_testing;

namespace
{
using SessionFile = SessionArrangementTest;
} // namespace

// Goes from arrangement to file, back, and to a second file. Equal captures show that loading lost
// nothing the record holds; equal bytes show that the text does not depend on whether a song was
// built here or loaded.
TEST_F (SessionFile, SavedArrangementLoadsBackWholeAndSavesTheSameBytes)
{
    buildArrangement();
    const auto before = session::captureDocument ("1.2.24");
    const auto file = folder.getChildFile ("Friday.msf");
    ASSERT_EQ (saveSessionToFile (file, document), "");
    const auto bytes = readBytes (file);

    clearArrangement();
    // Differs from the version in the file, so the "1.2.24" below proves that the load set it.
    document.version = "0.0";
    ReloadCounter reloads;
    ASSERT_EQ (loadSessionFromFile (file, document), "");
    EXPECT_EQ (reloads.reloads, 1);
    EXPECT_EQ (document.version, "1.2.24");
    EXPECT_EQ ((*arrangement)->getNumSongs(), 3);
    EXPECT_EQ ((*arrangement)->getSelectedMix(), 1);
    EXPECT_TRUE ((*arrangement)->isTempoMapChanged());
    // A two-byte UTF-8 character and markup characters have to survive the escaping on the way out
    // and back.
    EXPECT_EQ ((*arrangement)->getSongTitle (0), juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 <live> & \"more\"")));
    const auto s = (*arrangement)->getMixSettings (1);
    EXPECT_EQ (s.scratchId, 9);
    EXPECT_DOUBLE_EQ (s.mixPoint, 6.0);
    EXPECT_EQ (s.cueAdjust, 8);
    EXPECT_TRUE (session::captureDocument ("1.2.24") == before);

    const auto again = folder.getChildFile ("again.msf");
    ASSERT_EQ (saveSessionToFile (again, document), "");
    EXPECT_EQ (readBytes (again), bytes);
}

TEST_F (SessionFile, SongsStoredByNameAloneAreFoundBesideTheSession)
{
    insert ({ recordAt (songFileAt ("x.mp3")), recordAt (songFileAt ("y.mp3")) });
    auto d = session::captureDocument ("1.2.24");
    for (auto& song : d.arrangement.songs)
        song.info.location.path.clear();
    // The songs leave the folder they were recorded in, so the one place to find them is beside
    // the session file.
    const auto unpacked = folder.getChildFile ("unpacked");
    unpacked.createDirectory();
    for (auto* name : { "x.mp3", "y.mp3" })
        folder.getChildFile (name).moveFileTo (unpacked.getChildFile (name));
    const auto file = unpacked.getChildFile ("MyMix.msf");
    writeSessionText (file, session::writeDocument (d));

    clearArrangement();
    // Names resolve against the session's folder, not the process's.
    ASSERT_EQ (loadSessionFromFile (file, document), "");
    ASSERT_EQ ((*arrangement)->getNumSongs(), 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE ((*arrangement)->isSongFileMissing (i));
        // The stored path was empty; the loaded song carries the full folder it was found in.
        EXPECT_EQ ((*arrangement)->getSongInfoAt (i).location.path, toWxString (unpacked.getFullPathName()));
    }
    // Guards the test itself: were this the working directory, a bare name would resolve without a
    // look beside the session.
    EXPECT_NE (juce::File::getCurrentWorkingDirectory(), unpacked);
    (*arrangement)->showMissingFileAlerts();
    EXPECT_TRUE (dialogs->alerts.empty());
}

// The session names a folder that does not hold the song, while the library has one of the same
// name and nearly the same length. The clip takes its file and id from the library but keeps the
// title and artist of the session.
TEST_F (SessionFile, MovedSongIsTakenFromTheLibraryWithTheSessionsTexts)
{
    const auto libraryFile = songFileAt ("library/moved.mp3");
    juce::OwnedArray<SongItem> items;
    auto libraryRecord = recordAt (libraryFile);
    libraryRecord.track = "Library title";
    items.add (new SongItem (-1, libraryRecord));
    const auto ids = library->addSongs (items);
    ASSERT_EQ (ids.size(), 1);

    auto sessionRecord = recordAt (libraryFile);
    sessionRecord.location.path = "/gone/away";
    // Lengths are in microseconds, so 50000 is 0.05 s, half of what is allowed.
    sessionRecord.length += 50000; // within the 0.1 s tolerance
    sessionRecord.track = "Session title";
    sessionRecord.artist = "Session artist";
    session::DocumentRecord d;
    d.versionString = "1.2.24";
    d.arrangement.songs.push_back (session::recordFromSong (songItem (sessionRecord)));
    const auto file = folder.getChildFile ("moved.msf");
    writeSessionText (file, session::writeDocument (d));

    ASSERT_EQ (loadSessionFromFile (file, document), "");
    ASSERT_EQ ((*arrangement)->getNumSongs(), 1);
    EXPECT_EQ ((*arrangement)->getSongLibraryId (0), ids[0]);
    EXPECT_EQ ((*arrangement)->getSongFileById ((*arrangement)->getSongClipId (0)), libraryFile);
    EXPECT_EQ ((*arrangement)->getSongTitle (0), "Session title");
    EXPECT_EQ ((*arrangement)->getSongArtist (0), "Session artist");
}

TEST_F (SessionFile, MissingSongsAreCountedByTheAlert)
{
    struct Case
    {
        int missing;
        const char* title;
        const char* messageStart;
    };
    // The alert has two wordings: a single missing song is named, several are counted. The loop
    // numbers the files from 0, hence 'lost0.mp3'.
    for (const auto& c : { Case { 1, "File Not Found", "Song file 'lost0.mp3' was not found." },
                           Case { 3, "Files Not Found", "There are 3 song files" } })
    {
        SCOPED_TRACE (c.title);
        session::DocumentRecord d;
        for (int i = 0; i < c.missing; ++i)
            d.arrangement.songs.push_back (session::recordFromSong (
                songItem (songRecord ("/nowhere", "lost" + juce::String (i) + ".mp3"))));
        const auto file = folder.getChildFile ("missing.msf");
        writeSessionText (file, session::writeDocument (d));
        clearArrangement();
        // The recorded alerts pile up; uncleared, the second pass would find two and fail the size
        // check.
        dialogs->alerts.clear();
        ASSERT_EQ (loadSessionFromFile (file, document), "");
        // Missing songs stay in the arrangement as clips instead of being dropped.
        EXPECT_EQ ((*arrangement)->getNumSongs(), c.missing);
        (*arrangement)->showMissingFileAlerts();
        ASSERT_EQ (dialogs->alerts.size(), 1u);
        EXPECT_EQ (dialogs->alerts[0].title, c.title);
        EXPECT_TRUE (dialogs->alerts[0].message.startsWith (c.messageStart)) << dialogs->alerts[0].message;
    }
}

TEST_F (SessionFile, EmptyArrangementLoadsWithOneReloadAndNoAlert)
{
    const auto file = folder.getChildFile ("empty.msf");
    ASSERT_EQ (saveSessionToFile (file, document), "");
    ReloadCounter reloads;
    ASSERT_EQ (loadSessionFromFile (file, document), "");
    EXPECT_EQ (reloads.reloads, 1);
    EXPECT_EQ ((*arrangement)->getNumSongs(), 0);
    (*arrangement)->showMissingFileAlerts();
    EXPECT_TRUE (dialogs->alerts.empty());
}

TEST_F (SessionFile, FailedLoadLeavesNothingAndSendsTheReload)
{
    buildArrangement();
    const auto good = folder.getChildFile ("good.msf");
    ASSERT_EQ (saveSessionToFile (good, document), "");
    // A real save puts intact songs ahead of the cut, so the failure comes after they have been
    // read.
    const auto bytes = readBytes (good);
    clearArrangement();

    struct Case
    {
        const char* what;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        { "not XML", "just some text", "An error occurred while loading mix session - unrecognized XML syntax" },
        // Broken after the first songs: none of them may stay behind.
        { "broken in the mix settings", bytes.substr (0, bytes.find ("<MixInfo")) + "<MixInfo>",
          "An error occurred while loading mix session - stream error" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = folder.getChildFile ("broken.msf");
        file.replaceWithData (c.text.data(), c.text.size());
        ReloadCounter reloads;
        EXPECT_EQ (loadSessionFromFile (file, document), c.error);
        EXPECT_EQ ((*arrangement)->getNumSongs(), 0);
        // A failed load still sends its one reload. The counter is made anew in each pass and so
        // starts at 0.
        EXPECT_EQ (reloads.reloads, 1);
    }
    EXPECT_EQ (loadSessionFromFile (folder.getChildFile ("absent.msf"), document),
               "An error occurred while loading mix session - stream error");
}

TEST_F (SessionFile, SaveIntoAFolderThatIsAFileFailsWithStreamError)
{
    // A regular file stands where the folder should be, so s.msf cannot be created below it, and
    // the save has to return its error text.
    const auto notAFolder = songFileAt ("plain-file");
    EXPECT_EQ (saveSessionToFile (notAFolder.getChildFile ("s.msf"), document),
               "An error occurred while saving mix session - stream error");
}

// Under a file size limit the write fails part of the way: the older file
// stays byte for byte and no temporary is left. The limit is set in a child.
TEST_F (SessionFile, SaveCutShortByTheFileSizeLimitKeepsTheOldFile)
{
    buildArrangement();
    const auto file = folder.getChildFile ("kept.msf");
    const std::string old = "the older session, kept";
    file.replaceWithData (old.data(), old.size());
    const auto text = session::writeDocument (session::captureDocument ("1.2.24"));
    // The text must be well over the 4096 bytes allowed below, or the write would finish and the
    // test would show nothing.
    ASSERT_GT (text.size(), 8192u);

    // The child answers through its exit status, so the body returns a bool; failures of EXPECT
    // macros would be lost with that process. It is true when writeSessionText throws "stream
    // error" and false when the write succeeds.
    EXPECT_TRUE (runUnderFileSizeLimit (4096, [&] {
        try
        {
            writeSessionText (file, text);
            return false;
        }
        catch (const std::exception& e)
        {
            return std::string (e.what()) == "stream error";
        }
    }));
    EXPECT_EQ (readBytes (file), old);
    EXPECT_EQ (countTemporaries (folder), 0);
}

TEST_F (SessionFile, TasksRunBehindTheirProgressWindows)
{
    buildArrangement();
    const juce::File file = folder.getChildFile ("task.msf");
    {
        SaveSessionFile save (file, document);
        // runThread returns once the task has ended, so the error can be read right after it and
        // the arrangement cleared after the scope.
        save.runThread (juce::Thread::Priority::normal);
        EXPECT_EQ (save.getError(), "");
    }
    clearArrangement();
    ReloadCounter reloads;
    {
        LoadSessionFile load (file, document);
        load.runThread (juce::Thread::Priority::normal);
        EXPECT_EQ (load.getError(), "");
    }
    EXPECT_EQ ((*arrangement)->getNumSongs(), 3);
    EXPECT_EQ (reloads.reloads, 1);
}

// The first document version listed its songs in the mix settings.
TEST_F (SessionFile, FirstVersionPlaylistBecomesTheClips)
{
    ReloadCounter reloads;
    ASSERT_EQ (loadSessionFromFile (dataFolder().getChildFile ("v0-document.msf"), document), "");
    EXPECT_EQ (reloads.reloads, 1);
    EXPECT_EQ (document.version, "1.0.3");
    ASSERT_EQ ((*arrangement)->getNumSongs(), 2);
    EXPECT_EQ ((*arrangement)->getSongTitle (1), "Second");
    EXPECT_EQ ((*arrangement)->getSelectedMix(), 0);
    const auto s = (*arrangement)->getMixSettings (0);
    // The file stores no fade types: both sides fall back to curve 1 and are linked.
    EXPECT_EQ (s.fadeInType, 1);
    EXPECT_EQ (s.fadeOutType, 1);
    EXPECT_TRUE (s.crossfadeLink);
    // The songs' own files are missing and the library has none: missing clips.
    EXPECT_TRUE ((*arrangement)->isSongFileMissing (0));
}

// A master track stored without paths still ends with its tempo map and envelopes.
TEST_F (SessionFile, MasterTrackWithoutPathsGetsItsDefaults)
{
    ASSERT_EQ (loadSessionFromFile (dataFolder().getChildFile ("v1-song5.msf"), document), "");
    auto* track = (*arrangement)->getMasterTrack();
    ASSERT_NE (track, nullptr);
    EXPECT_NE (track->getTempoMap(), nullptr);
    EXPECT_NE (track->getAutomationPath (AutomationType::volume), nullptr);
    // Counted against a fresh master track, so the check follows when the default set of envelopes
    // changes.
    EXPECT_EQ (track->getAutomationPaths().size(), TrackItem (TrackItem::masterTrack).getAutomationPaths().size());
}
