/*
 * Swaps one clip's song for another and back, passing each by reference so that this step still
 * holds both for later undos and redos. It must be made before the replacement, because the old
 * song, the mixes and the clip's paths are copied at construction.
 */
#include "mix/ChangeSongInfoAction.h"

#include "library/SongItem.h"
#include "mix/ArrangementManager.h"

ChangeSongInfoAction::ChangeSongInfoAction (int index, std::unique_ptr<SongItem> song)
    : songIndex (index),
      newSong (std::move (song)),
      oldSong (ArrangementManager::getInstance()->copySongAt (index)),
      savedRun (SavedMixRun::wholeList()),
      savedPaths (juce::Array<int> { index })
{
}

ChangeSongInfoAction::~ChangeSongInfoAction()
{
    newSong.reset();
    oldSong.reset();
}

bool ChangeSongInfoAction::perform()
{
    // Without an old song undo could not reverse the step, so nothing is replaced.
    if (newSong == nullptr || oldSong == nullptr)
        return false;
    ArrangementManager::getInstance()->replaceSong (songIndex, *newSong);
    return true;
}

bool ChangeSongInfoAction::undo()
{
    if (oldSong == nullptr)
        return false;
    // The old song first: its replacement revalidates the mixes, which would
    // clamp a run put back before it.
    ArrangementManager::getInstance()->replaceSong (songIndex, *oldSong);
    savedRun.putBackAndRecalculate();
    // Last, because replacing a song of another length rescales the clip's paths.
    savedPaths.putBack();
    return true;
}

int ChangeSongInfoAction::getSizeInUnits()
{
    int bytes = savedRun.sizeInBytes() + 16;
    if (oldSong != nullptr)
        bytes += songSizeInBytes (*oldSong);
    if (newSong != nullptr)
        bytes += songSizeInBytes (*newSong);
    return bytesToUndoUnits (bytes);
}
