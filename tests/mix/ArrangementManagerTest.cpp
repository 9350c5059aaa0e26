/*
 * Drives an arrangement over a fake mix graph and checks what an edit leaves behind: the values
 * the getters return, the clip players the graph holds and the notices a listener receives.
 * Helpers build songs of predictable length, so expected beats and clip ids can be worked out by
 * hand. The listener turns callbacks into lines of text, which lets a test compare kind, indices
 * and order at once. Notices that may still be queued are read after drainMessages(), and the
 * arrangement lock is held wherever the graph's players are walked.
 */
#include "mix/ArrangementManager.h"
#include "mix/ArrangementManagerListener.h"
#include "mix/PreviewPlayer.h"
#include "support/FakeMixGraph.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
struct Events : public ArrangementManagerListener
{
    Events() : ArrangementManagerListener (false) {}
    juce::StringArray seen;
    static juce::String join (const juce::Array<int>& l)
    {
        juce::StringArray s;
        for (int v : l)
            s.add (juce::String (v));
        return "[" + s.joinIntoString (",") + "]";
    }
    void songsAdded (int first, const juce::Array<int>& ids) override { seen.add ("added " + juce::String (first) + " " + join (ids)); }
    void songsRemoved (const juce::Array<int>& l) override { seen.add ("removed " + join (l)); }
    void songsMoved (const juce::Array<int>& l) override { seen.add ("moved " + join (l)); }
    void songChanged (int i) override { seen.add ("changed " + juce::String (i)); }
    void mixChanged (int i) override { seen.add ("mix " + juce::String (i)); }
    void selectedMixChanged (int s) override { seen.add ("selected " + juce::String (s)); }
    void arrangementReloaded() override { seen.add ("reloaded"); }
    // Matches a whole entry, so "added 1 [1]" is not satisfied by "added 1 [1,2]".
    bool has (const juce::String& e) const { return seen.contains (e); }
};

// Song i has beats + 4 * i beats and its last bar starts four beats before that count. With the
// default of 100 the songs have 100, 104, 108 beats and last bars at 96, 100, 104, so mixing up
// two songs changes the numbers.
juce::OwnedArray<SongItem> songsOf (int count, int beats = 100, const juce::File& file = {})
{
    juce::OwnedArray<SongItem> songs;
    for (int i = 0; i < count; ++i)
        songs.add (new SongItem (makeGridSong (beats + 4 * i, 0, beats - 4 + 4 * i, 120.0, file)));
    return songs;
}

// A negative position means append; it is turned into the current song count before the call.
void add (ArrangementManager& a, int count, int at = -1)
{
    a.insertSongsAt (at < 0 ? a.getNumSongs() : at, songsOf (count), true, false);
}

// The text is not audio. It is enough for tests that ask whether a file exists, and rewriting it
// makes repeated runs start alike.
juce::File existingFile (const juce::String& name)
{
    auto f = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    f.replaceWithText ("stands for a song");
    return f;
}

struct FakePreview : public PreviewPlayer
{
    float gain = 1.0f;
    void setGain (float g) override { gain = g; }
    float getGain() const override { return gain; }
};
} // namespace

// A mix joins two neighbours, so one song gives no mix and selection -1, while the second song
// brings mix 0 with default settings and selects it.
TEST (ArrangementManager, FirstSongsGetIdsAMixAndASelection)
{
    FakeArrangement a;
    Events events;
    a->addListener (&events);
    add (*a, 1);
    EXPECT_EQ (a->getSongClipId (0), 0);
    EXPECT_EQ (a->getMix().getNumMixes(), 0);
    EXPECT_EQ (a->getSelectedMix(), -1);
    add (*a, 1);
    EXPECT_EQ (a->getSongClipId (1), 1);
    EXPECT_EQ (a->getMix().getNumMixes(), 1);
    EXPECT_EQ (a->getMixSettings (0), Mix::getDefaultMixSettings());
    EXPECT_EQ (a->getSelectedMix(), 0);
    drainMessages();
    EXPECT_TRUE (events.has ("selected -1"));
    EXPECT_TRUE (events.has ("added 1 [1]"));
    EXPECT_EQ (a.graph->players().size(), 2u);
}

// The lower bound proves that ten songs are slowed down, the upper bound that eleven are not. Both
// use wall-clock time, so heavy load on the machine can upset the second one.
TEST (ArrangementManager, InsertionWithProgressSleepsOnlyForTenSongsOrFewer)
{
    FakeArrangement a;
    auto start = juce::Time::getMillisecondCounterHiRes();
    a->insertSongsAt (0, songsOf (10), true, true);
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
    EXPECT_EQ (a->getNumSongs(), 10);

    start = juce::Time::getMillisecondCounterHiRes();
    a->insertSongsAt (3, songsOf (11), true, true);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
    EXPECT_EQ (a->getNumSongs(), 21);
    EXPECT_EQ (a->getMix().getNumMixes(), 20);
}

// Three songs have mixes 0 and 1. Removing song 2 takes mix 1 with it, so the selection has to end
// on mix 0.
TEST (ArrangementManager, DeletingTheLastSongMovesTheSelection)
{
    FakeArrangement a;
    add (*a, 3);
    a->setSelectedMix (5, 0, 1);
    Events events;
    a->addListener (&events);
    a->deleteSongs ({ 2 }, false);
    EXPECT_EQ (a->getMix().getNumMixes(), 1);
    EXPECT_EQ (a->getSelectedMix(), 0);
    drainMessages();
    // The whole sequence is compared: the selection notice comes before the removal. It carries -1
    // although the selection ends at 0, so its argument is not the new index.
    EXPECT_EQ (events.seen.joinIntoString ("; "), "selected -1; removed [2]");
    EXPECT_EQ (a.graph->players().size(), 2u);
}

TEST (ArrangementManager, UntrustedRowListsAreCleanedOrRefused)
{
    FakeArrangement a;
    add (*a, 5);
    // Ids are read before the deletion because the indices of later songs shift afterwards.
    const int id1 = a->getSongClipId (1), id3 = a->getSongClipId (3);
    Events events;
    a->addListener (&events);
    // Out of order, repeated and out of range: songs 1 and 3 go, once each.
    a->deleteSongs ({ 3, 1, 3, 9, -2 }, true);
    EXPECT_EQ (a->getNumSongs(), 3);
    EXPECT_FALSE (a->containsClipId (id1));
    EXPECT_FALSE (a->containsClipId (id3));
    EXPECT_EQ (a->getMix().getNumMixes(), 2);
    EXPECT_TRUE (events.has ("removed [1,3]"));
    EXPECT_EQ (a.graph->players().size(), 3u);

    juce::Array<int> before;
    a->getSongClipIdList (before);
    // A move list must name each of the rows 0 to 2 once. These break that by a repeat, a short
    // list, an index past the end and a negative index, and a bad list must leave the order
    // untouched as a whole.
    for (const auto& bad : { juce::Array<int> { 0, 0, 1 }, juce::Array<int> { 0, 1 }, juce::Array<int> { 0, 1, 3 },
                             juce::Array<int> { 2, 1, -1 } })
    {
        a->moveSongs (bad);
        juce::Array<int> after;
        a->getSongClipIdList (after);
        EXPECT_EQ (after, before);
    }
    // Queued notices are delivered first, so that a late "moved" could not slip past the loop.
    drainMessages();
    for (const auto& e : events.seen)
        EXPECT_FALSE (e.startsWith ("moved")) << e;

    // Three songs remain, so position 99 becomes 3 and -4 becomes 0. The new clips get ids 5 and 6
    // because 0 to 4 were used before; the ids of deleted songs do not come back.
    a->insertSongsAt (99, songsOf (1), true, false);
    EXPECT_TRUE (events.has ("added 3 [5]"));
    a->insertSongsAt (-4, songsOf (1), true, false);
    EXPECT_TRUE (events.has ("added 0 [6]"));
    EXPECT_EQ (a->getSongClipId (0), 6);
}

TEST (ArrangementManager, EqualSettingsChangeNothingButStillNotify)
{
    FakeArrangement a;
    add (*a, 2);
    Events events;
    a->addListener (&events);
    // Taken after the songs went in, so the comparison covers the settings call alone.
    const int updates = a.graph->updates;
    a->setMixSettings (0, a->getMixSettings (0), false);
    EXPECT_EQ (a.graph->updates.load(), updates);
    drainMessages();
    EXPECT_EQ (events.seen.joinIntoString ("; "), "mix 0");
}

// Default settings have no scratch clip, so 0.25 is dropped and both the stored mix and the getter
// stay at 1.
TEST (ArrangementManager, ScratchVolumeNeedsAScratchClip)
{
    FakeArrangement a;
    add (*a, 2);
    a->setScratchVolume (0, 0.25f);
    EXPECT_EQ (a->getMix().getScratchVolume (0), 1.0);
    EXPECT_EQ (a->getScratchVolume (0), 1.0f);
}

// With three songs, index 3 is the first invalid one. Callers get a neutral value instead of a
// failure, and a song that does not exist counts as having a missing file.
TEST (ArrangementManager, AccessorsOutOfRangeFallBack)
{
    FakeArrangement a;
    add (*a, 3);
    EXPECT_EQ (a->getSongVolume (5), 0.0f);
    EXPECT_TRUE (a->isSongFileMissing (5));
    EXPECT_EQ (a->getSongClipId (-1), -1);
    EXPECT_EQ (a->getSongStartBeat (3), 0.0);
    EXPECT_EQ (a->getSongTitle (3), juce::String());
    EXPECT_EQ (a->copySongAt (3), nullptr);
    EXPECT_EQ (a->getSongInfoById (99).beattime, 0.0);
    EXPECT_EQ (a->getSongIndexByClipId (99), -1);
    EXPECT_EQ (a->getAutomationPath (7, 1), nullptr);
    // Here -1 is a valid index and yields a path, unlike in getSongClipId().
    EXPECT_NE (a->getAutomationPath (-1, 1), nullptr);
    EXPECT_NE (a->getAutomationPath (1, 1), nullptr);
    a->replaceSong (4, makeGridSong (50, 0, 44, 100.0)); // nothing
    EXPECT_EQ (a->getNumSongs(), 3);
}

TEST (ArrangementManager, SimpleSettingsReachTheEngine)
{
    FakeArrangement a;
    add (*a, 2);
    a->setSongVolume (1, 0.5f);
    EXPECT_EQ (a->getSongVolume (1), 0.5f);
    {
        // Held while the copy and the players are compared, so neither side can change in between.
        const juce::ScopedLock sl (ArrangementManager::getLock());
        auto clip = a->copySongAt (1);
        int matched = 0;
        for (auto* p : a.graph->players())
            if (p->clipId == clip->getClipId())
                matched += p->volume == 0.5f ? 1 : 0;
        EXPECT_EQ (matched, 1);
    }
    a->toggleMetronome();
    EXPECT_TRUE (a.graph->metronome.load());
    a->setMixOutputGain (0.004f);
    EXPECT_EQ (a.graph->duck.load(), 0.004f);
    // Without a preview player the volume reads 1, and setting it is harmless; the value 0.3 is
    // seen once a player is attached.
    EXPECT_EQ (a->getPreviewVolume(), 1.0f);
    a->setPreviewVolume (0.3f);
    FakePreview preview;
    a->setPreviewPlayer (&preview);
    a->setPreviewVolume (0.3f);
    EXPECT_EQ (a->getPreviewVolume(), 0.3f);
    // The preview is declared after the arrangement and so is destroyed first; detaching it keeps
    // the arrangement from holding a dead pointer.
    a->setPreviewPlayer (nullptr);
}

TEST (ArrangementManager, ReplacingASongKeepsItsClip)
{
    FakeArrangement a;
    add (*a, 3);
    Events events;
    a->addListener (&events);
    const int id = a->getSongClipId (1);
    auto replacement = makeGridSong (60, 0, 56, 100.0);
    // An id that differs from the old one shows that the replacement's own id is discarded.
    replacement.setClipId (77);
    a->replaceSong (1, replacement);
    EXPECT_EQ (a->getSongClipId (1), id);
    // 60 beats counted from beat index 0 span 59 intervals.
    EXPECT_EQ (a->getSongBeatCount (1), 59.0);
    EXPECT_EQ (a.graph->players().size(), 3u);
    drainMessages();
    EXPECT_TRUE (events.has ("changed 1"));
}

TEST (ArrangementManager, CopiesAndLookups)
{
    FakeArrangement a;
    add (*a, 3);
    juce::OwnedArray<SongItem> rows;
    a->copySongsFrom (0, rows);
    ASSERT_EQ (rows.size(), 3);
    // Copying from 2 refreshes the tail of the list. Appending would give four rows and starting
    // afresh would give one.
    a->copySongsFrom (2, rows);
    EXPECT_EQ (rows.size(), 3);
    EXPECT_EQ (rows[2]->getClipId(), a->getSongClipId (2));
    juce::Array<int> found;
    a->findSongsByLibraryId (7, found);
    EXPECT_EQ (found, (juce::Array<int> { 0, 1, 2 }));
    EXPECT_TRUE (a->containsLibrarySong (7));
    EXPECT_EQ (a->getSongStartBeatById (a->getSongClipId (1)), a->getSongStartBeat (1));
    // The index is that of a song: the result lies 16 beats after song 1 starts.
    EXPECT_EQ (a->getMixEndBeat (1), a->getSongStartBeat (1) + 16.0);
    // Song 0 has its last beat at 99 and its last bar at 96.
    EXPECT_EQ (a->getSongTailBeats (0), 3.0);
}

// Covers no alert, the singular wording and the plural wording. Three missing files still give one
// alert that states the count.
TEST (ArrangementManager, MissingFileAlerts)
{
    for (int missing : { 0, 1, 3 })
    {
        ScopedScriptedDialogs dialogs;
        FakeArrangement a;
        juce::OwnedArray<SongItem> songs;
        for (int i = 0; i < 3; ++i)
        {
            const auto file = i < missing ? juce::File ("/nonexistent/gone" + juce::String (i) + ".wav")
                                          : existingFile ("here" + juce::String (i) + ".wav");
            songs.add (new SongItem (makeGridSong (100, 0, 96, 120.0, file)));
        }
        a->insertSongsAt (0, songs, true, false);
        a->showMissingFileAlerts();
        if (missing == 0)
        {
            EXPECT_TRUE (dialogs->alerts.empty());
            continue;
        }
        // Stops the test here if the list is empty, since front() on an empty container is
        // undefined.
        ASSERT_EQ (dialogs->alerts.size(), 1u);
        const auto& shown = dialogs->alerts.front();
        EXPECT_EQ (shown.icon, Dialogs::Icon::warning);
        if (missing == 1)
        {
            EXPECT_EQ (shown.title, "File Not Found");
            EXPECT_EQ (shown.button, "Okay");
            EXPECT_EQ (shown.message, "Song file 'gone0.wav' was not found. Double click on the empty clip in the "
                                      "Arrangement window to locate the file.");
        }
        else
        {
            EXPECT_EQ (shown.title, "Files Not Found");
            EXPECT_EQ (shown.button, "Okay");
            EXPECT_EQ (shown.message, "There are 3 song files that were not found. Double click on the empty clips in "
                                      "the Arrangement window to locate the files.");
        }
    }
}

TEST (ArrangementManager, RelocatingAFileReopensItsClip)
{
    FakeArrangement a;
    add (*a, 2);
    const auto file = existingFile ("found.wav");
    a->relocateSongFile (1, file.getFullPathName());
    const juce::ScopedLock sl (ArrangementManager::getLock());
    EXPECT_FALSE (a->isSongFileMissing (1));
    // Summed over all players, so reopening another clip as well would give 2.
    int reopened = 0;
    for (auto* p : a.graph->players())
        reopened += p->reprepares;
    EXPECT_EQ (reopened, 1);
}

// Follows the steps of loading a session: songs first, then their mixes, then the selection, which
// can be checked only against mixes that exist.
TEST (ArrangementManager, SessionStepsAndMasterTrack)
{
    FakeArrangement a;
    Events events;
    a->addListener (&events);
    add (*a, 3);
    Mix loaded;
    auto s = Mix::getDefaultMixSettings();
    s.mixPoint = 4.0;
    loaded.setMixSettings (0, s, false);
    loaded.setMixSettings (1, s, false);
    a->setMix (loaded);
    // Three songs have mixes 0 and 1, so 7 falls back to -1.
    a->restoreSelectedMix (7);
    EXPECT_EQ (a->getSelectedMix(), -1);
    a->restoreSelectedMix (1);
    EXPECT_EQ (a->getSelectedMix(), 1);
    // The mix point is set in bars and derived in beats: 4 bars * 4 = 16.
    EXPECT_EQ (a->getMixInfo().MixPoints[1], 16.0);
    a->notifyArrangementReloaded();
    EXPECT_TRUE (events.has ("reloaded"));

    a->getTempoMap()->setMapChangedQuietly (true);
    a->resetMasterTrack();
    EXPECT_FALSE (a->isTempoMapChanged());
    a->deleteAllSongs();
    EXPECT_EQ (a->getNumSongs(), 0);
    EXPECT_EQ (a->getMix().getNumMixes(), 0);
    EXPECT_TRUE (a.graph->players().empty());
    a->clearMasterTrackPaths();
    // After the paths are cleared the tempo map is null, so code that may run at this point has to
    // test the pointer.
    EXPECT_EQ (a->getTempoMap(), nullptr);
}
