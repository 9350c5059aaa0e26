/*
 * Inserts songs into the arrangement as a step that can be undone. The constructor fixes the row
 * and captures the state undo puts back, so the action has to be built before the insert. The
 * action keeps `songs`, because undo counts the rows to delete from it.
 */
#include "mix/AddSongsAction.h"

#include "library/SongItem.h"
#include "mix/ArrangementManager.h"

namespace
{
// Where the songs really go, so that undo removes exactly those rows.
int resolveInsertIndex (int index)
{
    const int n = ArrangementManager::getInstance()->getNumSongs();
    // With 5 songs, -1 and 9 both become 5, which appends.
    return (index < 0 || index > n) ? n : index;
}
} // namespace

AddSongsAction::AddSongsAction (int index, juce::OwnedArray<SongItem> newSongs)
    : insertIndex (resolveInsertIndex (index)),
      songs (std::move (newSongs)),
      savedRun (SavedMixRun::wholeList()),
      savedPaths (insertIndex == 0 ? juce::Array<int> { 0 } : juce::Array<int>())
{
}

AddSongsAction::~AddSongsAction() = default;

bool AddSongsAction::perform()
{
    ArrangementManager::getInstance()->insertSongsAt (insertIndex, songs, true, true);
    return true;
}

bool AddSongsAction::undo()
{
    // Three songs inserted at 2 take up rows 2, 3 and 4.
    juce::Array<int> rows;
    for (int k = 0; k < songs.size(); ++k)
        rows.add (insertIndex + k);
    ArrangementManager::getInstance()->deleteSongs (rows, false);
    savedRun.putBackAndRecalculate();
    savedPaths.putBack();
    return true;
}

int AddSongsAction::getSizeInUnits()
{
    int bytes = 12 + savedRun.sizeInBytes() + 16;
    for (auto* song : songs)
        bytes += songSizeInBytes (*song);
    return bytesToUndoUnits (bytes);
}
