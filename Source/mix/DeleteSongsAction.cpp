#include "mix/DeleteSongsAction.h"

#include "library/SongItem.h"
#include "mix/ArrangementManager.h"

DeleteSongsAction::DeleteSongsAction (const juce::Array<int>& requested)
{
    auto& arrangement = *ArrangementManager::getInstance();
    const juce::ScopedLock sl (ArrangementManager::getLock());
    const int n = arrangement.getNumSongs();
    for (int row : requested)
        if (row >= 0 && row < n)
            rows.addIfNotAlreadyThere (row);
    rows.sort();
    if (rows.isEmpty())
        return;

    for (int i = rows.getFirst(); i <= rows.getLast(); ++i)
        span.add (arrangement.copySongAt (i).release());
    savedRun = SavedMixRun::wholeList();
    // Re-inserting the span moves its clips' starts through zero and back.
    juce::Array<int> clips { 0 };
    for (int i = rows.getFirst(); i <= rows.getLast() + 1; ++i)
        clips.add (i);
    savedPaths = SavedPaths (clips);
}

DeleteSongsAction::~DeleteSongsAction() = default;

bool DeleteSongsAction::perform()
{
    ArrangementManager::getInstance()->deleteSongs (rows, false);
    return true;
}

bool DeleteSongsAction::undo()
{
    if (rows.isEmpty())
        return true;

    // No arrangement lock here: the insertion's progress window runs it on a
    // worker that takes the lock while this thread waits.
    auto& arrangement = *ArrangementManager::getInstance();
    // The clips that lay between the deleted rows moved up to the first row;
    // they go too, and the whole span comes back in its former order.
    const int first = rows.getFirst();
    const int survivors = span.size() - rows.size();
    juce::Array<int> moved;
    for (int k = 0; k < survivors; ++k)
        moved.add (first + k);
    if (! moved.isEmpty())
        arrangement.deleteSongs (moved, false);
    arrangement.insertSongsAt (first, span, true, true);
    savedRun.putBackAndRecalculate();
    savedPaths.putBack();
    return true;
}

int DeleteSongsAction::getSizeInUnits()
{
    int bytes = 4 * rows.size() + 12 + savedRun.sizeInBytes() + 24;
    for (auto* song : span)
        bytes += songSizeInBytes (*song);
    return bytesToUndoUnits (bytes);
}
