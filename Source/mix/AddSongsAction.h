#pragma once

#include "mix/SavedPaths.h"
#include "mix/SavedMixRun.h"

#include <juce_data_structures/juce_data_structures.h>

class SongItem;

// The undo step of songs inserted into the playlist at one index.
class AddSongsAction : public juce::UndoableAction
{
public:
    // Takes the songs over. An index below 0 or beyond the playlist appends.
    AddSongsAction (int insertIndex, juce::OwnedArray<SongItem> songs);
    ~AddSongsAction() override;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;

    int getInsertIndex() const noexcept { return insertIndex; }

private:
    const int insertIndex;
    const juce::OwnedArray<SongItem> songs;
    const SavedMixRun savedRun;
    const SavedPaths savedPaths; // the first clip, when the songs go before it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddSongsAction)
};
