/*
 * Shared fixture for tests that store and load an arrangement. SetUp() starts each test with an
 * empty data folder, a library and an arrangement; helpers then create song files, turn them into
 * records and insert them. buildArrangement() makes a session with few default values, and
 * clearArrangement() empties it so that a load has to bring everything back. TearDown() removes
 * the parts in reverse order.
 */
#pragma once

#include "library/LibraryManager.h"
#include "common/AppFolders.h"
#include "support/FakeMixGraph.h"
#include "support/TestEnvironment.h"
#include "SessionTestSupport.h"

#include <gtest/gtest.h>

namespace session_testing
{
// An arrangement with a fake graph, a library, scripted dialogs and a folder
// of song files for each test.
class SessionArrangementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Emptied before the library instance is obtained, so nothing from an earlier test is
        // there for it to find.
        AppFolders::dataFolder().deleteRecursively();
        createWxAppInstance();
        library = LibraryManager::getInstance();
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("sessions");
        folder.deleteRecursively();
        folder.createDirectory();
        // Answers every sample number with an invented four-bar record, such as sample7.wav for 7,
        // so no real scratch files are needed.
        Mix::setScratchLookup ([] (int sample, songinfo_t& record) {
            record = songRecord ("/scratch", "sample" + juce::String (sample) + ".wav", 4);
            return true;
        });
        arrangement = std::make_unique<testing_support::FakeArrangement>();
    }
    void TearDown() override
    {
        // The arrangement goes first, while the library and the wx app it was created under still
        // exist.
        arrangement.reset();
        Mix::setScratchLookup ({});
        LibraryManager::deleteInstance();
        deleteWxAppInstance();
        folder.deleteRecursively();
    }

    juce::File songFileAt (const juce::String& relative)
    {
        auto f = folder.getChildFile (relative);
        f.getParentDirectory().createDirectory();
        // The content is not audio; the file only has to exist at the path that a record names.
        f.replaceWithText ("not really audio");
        return f;
    }

    void insert (const std::vector<songinfo_t>& records)
    {
        juce::OwnedArray<SongItem> songs;
        for (const auto& r : records)
            songs.add (new SongItem (songItem (r)));
        (*arrangement)->insertSongsAt ((*arrangement)->getNumSongs(), songs, true, false);
    }

    songinfo_t recordAt (const juce::File& f, int bars = 40)
    {
        return songRecord (f.getParentDirectory().getFullPathName(), f.getFileName(), bars);
    }

    // Three songs, an edited mix with a scratch effect, an edited tempo map.
    void buildArrangement()
    {
        // The title mixes a non-ASCII letter with characters that XML must escape, so an encoding
        // or escaping slip shows up in it.
        auto first = recordAt (songFileAt ("one/a.mp3"));
        first.track = toWxString (juce::CharPointer_UTF8 ("Caf\xc3\xa9 <live> & \"more\""));
        insert ({ first, recordAt (songFileAt ("two/b.mp3"), 48), recordAt (songFileAt ("c.mp3")) });
        // Each field set here differs from its default, so one lost on the way is noticed. In
        // engine form the point is 6 x 4 + 8/32 = 24.25 beats.
        auto settings = (*arrangement)->getMixSettings (1);
        settings.mixPoint = 6.0;
        settings.mixLength = 2.0;
        settings.cueAdjust = 8;
        settings.scratchId = 9;
        settings.scratchBars = 1.0;
        settings.scratchVolume = 0.5;
        settings.fadeInType = 3;
        (*arrangement)->setMixSettings (1, settings, false);
        (*arrangement)->setSelectedMix (-1, -1, 1);
        auto* map = (*arrangement)->getTempoMap();
        map->setMapChanged (true);
        map->addPoint (64.0, std::log10 (126.0));
        (*arrangement)->setSongVolume (2, 0.75f);
    }

    void clearArrangement()
    {
        (*arrangement)->deleteAllSongs();
        (*arrangement)->resetMasterTrack();
    }

    // Not owned here: TearDown() ends it through deleteInstance().
    LibraryManager* library = nullptr;
    juce::File folder;
    std::unique_ptr<testing_support::FakeArrangement> arrangement;
    // Constructed with the fixture, before SetUp() runs, and destroyed after TearDown().
    TestDocument document;
    testing_support::ScopedScriptedDialogs dialogs;
};
} // namespace session_testing

namespace session_testing
{
// Runs `body` in a child whose files cannot grow beyond `limitBytes` (writes
// past it fail instead of raising the signal); true when it returned true.
inline bool runUnderFileSizeLimit (rlim_t limitBytes, const std::function<bool()>& body)
{
    // The limit applies to a whole process, so it is set in a child; otherwise it would also hit
    // the files the test runner writes.
    return runInChildUnderLimit (RLIMIT_FSIZE, limitBytes, body);
}
} // namespace session_testing
