#include "mix/ChangeSongInfoAction.h"

#include "library/SongItem.h"
#include "mix/ArrangementManager.h"

ChangeSongInfoAction::ChangeSongInfoAction (int index, std::unique_ptr<SongItem> song)
    : songIndex (index),
      newSong (std::move (song)),
      oldSong (ArrangementManager::getInstance()->copySongAt (index)),
      savedRun (index)
{
}

ChangeSongInfoAction::~ChangeSongInfoAction()
{
    newSong.reset();
    oldSong.reset();
}

bool ChangeSongInfoAction::perform()
{
    if (newSong == nullptr || oldSong == nullptr)
        return false;
    ArrangementManager::getInstance()->replaceSong (songIndex, *newSong);
    return true;
}

bool ChangeSongInfoAction::undo()
{
    if (oldSong == nullptr)
        return false;
    savedRun.putBack();
    ArrangementManager::getInstance()->replaceSong (songIndex, *oldSong);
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
