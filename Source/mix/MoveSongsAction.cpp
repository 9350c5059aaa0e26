/*
 * Reorders the playlist and can take that back exactly. The constructor copies the mixes and two
 * clips' paths, so the action must be built before the songs move. Undo applies the inverse order
 * and then restores those copies.
 */
#include "mix/MoveSongsAction.h"

#include "mix/ArrangementManager.h"

namespace
{
int firstChangedIndex (const juce::Array<int>& order)
{
    for (int k = 0; k < order.size(); ++k)
        if (order[k] != k)
            return k;
    return order.size();
}
} // namespace

MoveSongsAction::MoveSongsAction (const juce::Array<int>& order)
    : newOrder (order),
      firstChanged (firstChangedIndex (order)),
      savedRun (SavedMixRun::wholeList()),
      savedPaths (juce::Array<int> { 0, order.isEmpty() ? 0 : order.getFirst() })
{
}

MoveSongsAction::~MoveSongsAction() = default;

bool MoveSongsAction::isPermutation (const juce::Array<int>& order, int count)
{
    if (order.size() != count)
        return false;
    // With the size already equal to count, entries that are in range and never repeat must cover
    // every index.
    std::vector<bool> seen ((size_t) count, false);
    for (int entry : order)
    {
        if (entry < 0 || entry >= count || seen[(size_t) entry])
            return false;
        seen[(size_t) entry] = true;
    }
    return true;
}

// For { 2, 0, 1 } the inverse is { 1, 2, 0 }.
juce::Array<int> MoveSongsAction::inverse (const juce::Array<int>& order)
{
    juce::Array<int> q;
    q.insertMultiple (0, 0, order.size());
    for (int k = 0; k < order.size(); ++k)
        if (juce::isPositiveAndBelow (order[k], order.size()))
            q.set (order[k], k);
    return q;
}

bool MoveSongsAction::perform()
{
    ArrangementManager::getInstance()->moveSongs (newOrder);
    return true;
}

bool MoveSongsAction::undo()
{
    ArrangementManager::getInstance()->moveSongs (inverse (newOrder));
    // Follows the move because both copies are keyed by the positions the songs had before it.
    savedRun.putBackAndRecalculate();
    savedPaths.putBack();
    return true;
}

int MoveSongsAction::getSizeInUnits()
{
    return bytesToUndoUnits (4 * newOrder.size() + savedRun.sizeInBytes() + 28);
}
