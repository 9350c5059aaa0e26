#pragma once

#include "mix/SavedPaths.h"
#include "mix/SavedMixRun.h"

#include <juce_data_structures/juce_data_structures.h>

// The undo step of the playlist put into a new order.
class MoveSongsAction : public juce::UndoableAction
{
public:
    // Entry k: the former index of the song now at k.
    explicit MoveSongsAction (const juce::Array<int>& newOrder);
    ~MoveSongsAction() override;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;

    // The first k whose entry is not k (the order's length when none).
    int getFirstChangedIndex() const noexcept { return firstChanged; }
    const SavedMixRun& getSavedRun() const noexcept { return savedRun; }

    // Whether the order holds each of 0 .. count - 1 exactly once.
    static bool isPermutation (const juce::Array<int>& order, int count);
    // q with q[order[k]] = k.
    static juce::Array<int> inverse (const juce::Array<int>& order);

private:
    const juce::Array<int> newOrder;
    const int firstChanged;
    const SavedMixRun savedRun;
    const SavedPaths savedPaths; // the first clip and the one that takes its place

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MoveSongsAction)
};
