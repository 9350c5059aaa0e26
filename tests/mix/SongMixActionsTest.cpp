/*
 * Checks that playlist and mix edits run through an undo manager change the model as asked and
 * that undo brings back the former state. The usual path is to fill a playlist, keep a text dump
 * of the model, perform an action, check titles or settings, undo, and compare dumps, so a side
 * effect in a field the test never names still fails it. Some actions are never performed; they
 * are built to read what they hold from construction.
 */
#include "mix/AddSongsAction.h"
#include "mix/ChangeMixInfoAction.h"
#include "mix/ChangeSongInfoAction.h"
#include "mix/DeleteSongsAction.h"
#include "mix/MoveSongsAction.h"
#include "mix/ScratchVolumeAction.h"
#include "mix/EditTestSupport.h"

using namespace edit_testing;

namespace
{
class SongMixActions : public SessionTest
{
protected:
    // n songs in the playlist, mixes given distinct settings.
    void makePlaylist (int n)
    {
        addToPlaylist (0, addLibrarySongs (n));
        for (int m = 0; m < n - 1; ++m)
        {
            // Each mix gets its own values so that one put back in the wrong place shows in the
            // dump: with n = 4, mixes 0, 1 and 2 have mix points 2, 3 and 4, lengths 1.0, 1.5 and
            // 2.0, and fade-in types 1, 2 and 3.
            auto s = arrangement->getMixSettings (m);
            s.mixPoint = 2.0 + m;
            s.mixLength = 1.0 + m * 0.5;
            s.fadeInType = 1 + m % 8;
            arrangement->setMixSettings (m, s, false);
        }
    }

    juce::StringArray titles()
    {
        juce::StringArray t;
        for (int i = 0; i < arrangement->getNumSongs(); ++i)
            t.add (arrangement->getSongTitle (i));
        return t;
    }

    juce::Array<int> clipIds()
    {
        juce::Array<int> ids;
        arrangement->getSongClipIdList (ids);
        return ids;
    }

    juce::OwnedArray<SongItem> libraryCopies (const juce::Array<int>& ids)
    {
        juce::OwnedArray<SongItem> copies;
        for (int id : ids)
            copies.add (library->getSongCopy (id).release());
        return copies;
    }

    // Keeps up to 10000 units of history, counted by the actions' getSizeInUnits(), but at least
    // 10 transactions. perform() takes ownership of the action it is given.
    juce::UndoManager undoManager { 10000, 10 };
};
} // namespace

TEST_F (SongMixActions, AddingTwoSongsAtThreeAndUndoingPutsBackTheMixesFromTwo)
{
    makePlaylist (5);
    const auto before = dumpModel();
    const auto idsBefore = clipIds();

    undoManager.perform (new AddSongsAction (3, libraryCopies (addLibrarySongs (2))));
    ASSERT_EQ (arrangement->getNumSongs(), 7);
    EXPECT_EQ (arrangement->getSongTitle (3), "song5");
    EXPECT_EQ (arrangement->getSongTitle (4), "song6");

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (clipIds(), idsBefore);
    EXPECT_EQ (dumpModel(), before);
}

TEST_F (SongMixActions, AnInsertIndexBeyondThePlaylistAppendsAndUndoRemovesThoseSongs)
{
    makePlaylist (3);
    const auto before = dumpModel();
    auto* action = new AddSongsAction (99, libraryCopies (addLibrarySongs (1)));
    // Read before perform() takes the action over: 99 is already cut to 3, the end of a three-song
    // playlist.
    EXPECT_EQ (action->getInsertIndex(), 3);
    undoManager.perform (action);
    EXPECT_EQ (arrangement->getSongTitle (3), "song3");
    undoManager.undo();
    EXPECT_EQ (dumpModel(), before);
}

TEST_F (SongMixActions, DeletingRowsOneAndThreeOfFiveUndoesToTheFormerOrder)
{
    makePlaylist (5);
    const auto before = dumpModel();
    const auto order = titles();

    undoManager.perform (new DeleteSongsAction ({ 3, 1, 3, 9 })); // out of order, repeated, out of range
    EXPECT_EQ (titles(), juce::StringArray ({ "song0", "song2", "song4" }));

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (titles(), order);
    EXPECT_EQ (dumpModel(), before);

    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (titles(), juce::StringArray ({ "song0", "song2", "song4" }));
}

TEST_F (SongMixActions, MoveUndoAppliesTheInverseOrder)
{
    // Entry i of an order names the old row that moves to row i. The inverse turns this round: old
    // row 2 went to 0, 0 to 1 and 1 to 2, which gives { 1, 2, 0 }.
    EXPECT_EQ (MoveSongsAction::inverse ({ 2, 0, 1 }), juce::Array<int> ({ 1, 2, 0 }));
    EXPECT_TRUE (MoveSongsAction::isPermutation ({ 2, 0, 1 }, 3));
    EXPECT_FALSE (MoveSongsAction::isPermutation ({ 2, 2, 1 }, 3));
    EXPECT_FALSE (MoveSongsAction::isPermutation ({ 0, 1 }, 3));
    EXPECT_FALSE (MoveSongsAction::isPermutation ({ 0, 1, 3 }, 3));

    makePlaylist (4);
    const auto before = dumpModel();
    undoManager.perform (new MoveSongsAction ({ 2, 0, 1, 3 }));
    EXPECT_EQ (titles(), juce::StringArray ({ "song2", "song0", "song1", "song3" }));
    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (dumpModel(), before);
}

TEST_F (SongMixActions, TheIdentityMoveStartsAtTheOrdersLengthAndKeepsEveryMix)
{
    makePlaylist (3);
    MoveSongsAction identity ({ 0, 1, 2 });
    // No row changes, so the first changed index is one past the last row. The saved run then
    // covers both mixes of the three songs.
    EXPECT_EQ (identity.getFirstChangedIndex(), 3);
    EXPECT_EQ (identity.getSavedRun().getStart(), 0);
    EXPECT_EQ (identity.getSavedRun().size(), 2);
}

TEST_F (SongMixActions, ASingleMixChangeUndoesOnlyThatMixARunChangeTheWholeRun)
{
    makePlaylist (4);
    auto changed = arrangement->getMixSettings (1);
    changed.fadeOutType = 6;

    const auto mix0 = arrangement->getMixSettings (0), mix1 = arrangement->getMixSettings (1);
    undoManager.perform (new ChangeMixInfoAction (1, changed, true));
    auto other = arrangement->getMixSettings (0);
    other.mixLength = 0.5;
    arrangement->setMixSettings (0, other, false); // an edit outside this step
    undoManager.undo();
    // With true, undo touches mix 1 alone, so the later length of 0.5 in mix 0 stays.
    EXPECT_EQ (arrangement->getMixSettings (1), mix1);
    EXPECT_EQ (arrangement->getMixSettings (0), other);

    // Mix 0 goes back to its first settings so that both halves start from the same model. With
    // false, undo rewrites the run of mixes, and the outside edit of mix 0 is lost with it.
    arrangement->setMixSettings (0, mix0, false);
    const auto before = dumpModel();
    undoManager.perform (new ChangeMixInfoAction (1, changed, false));
    arrangement->setMixSettings (0, other, false);
    undoManager.undo();
    EXPECT_EQ (dumpModel(), before);
}

TEST_F (SongMixActions, ADragStepAppliesTheSettingsGivenWhenTheDragEnds)
{
    makePlaylist (3);
    const auto before = dumpModel();
    // Built with only the mix index; setNewSettings() must supply the result before perform(),
    // which moves the mix point from 3.0 to 1.0.
    auto action = std::make_unique<ChangeMixInfoAction> (1);
    auto dragged = arrangement->getMixSettings (1);
    dragged.mixPoint = 1.0;
    action->setNewSettings (dragged);
    undoManager.perform (action.release());
    EXPECT_EQ (arrangement->getMixSettings (1).mixPoint, 1.0);
    undoManager.undo();
    EXPECT_EQ (dumpModel(), before);
}

TEST_F (SongMixActions, ASongEditIsReplacedAndPutBack)
{
    makePlaylist (3);
    const auto before = dumpModel();
    auto edited = arrangement->copySongAt (1);
    edited->setTrack ("Renamed");
    edited->setArtist ("Someone");
    undoManager.perform (new ChangeSongInfoAction (1, std::move (edited)));
    EXPECT_EQ (arrangement->getSongTitle (1), "Renamed");
    undoManager.undo();
    EXPECT_EQ (dumpModel(), before);

    ChangeSongInfoAction gone (7, std::make_unique<SongItem>());
    EXPECT_FALSE (gone.hasOldSong());
}

TEST_F (SongMixActions, SizesFollowTheirFormulas)
{
    makePlaylist (3);
    EXPECT_EQ (ScratchVolumeAction (0, 1.0f, 0.5f).getSizeInUnits(), 12);
    EXPECT_EQ (ChangeMixInfoAction (1, {}, true).getSizeInUnits(), 1);
    EXPECT_EQ (MoveSongsAction ({ 0, 1, 2 }).getSizeInUnits(), 1);

    // A song of 40 bars counts its beats, tempos and bars at 4 bytes each.
    auto song = arrangement->copySongAt (0);
    const int songBytes = songSizeInBytes (*song);
    EXPECT_EQ (songBytes, (int) (song->getBeatVector().size() + song->getBpmVector().size()
                                 + song->getInfo().barVector.size()) * 4 + 440);
    juce::OwnedArray<SongItem> songs;
    for (int i = 0; i < 3; ++i)
        songs.add (new SongItem (*song));
    AddSongsAction add (1, std::move (songs));
    // Adding 1023 before the integer division rounds up to a whole unit of 1024, so 1024 gives 1
    // and 1025 gives 2.
    EXPECT_EQ (add.getSizeInUnits(), (12 + 3 * songBytes + 52 * 2 + 16 + 1023) / 1024);
}
