#pragma once

#include "mix/SavedPaths.h"
#include "mix/SavedMixRun.h"

#include <juce_data_structures/juce_data_structures.h>

class SongItem;

// The undo step of rows removed from the playlist.
class DeleteSongsAction : public juce::UndoableAction
{
public:
    // Rows outside the playlist are dropped, the rest sorted and taken once.
    explicit DeleteSongsAction (const juce::Array<int>& rows);
    ~DeleteSongsAction() override;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;

    const juce::Array<int>& getRows() const noexcept { return rows; }

private:
    juce::Array<int> rows;
    juce::OwnedArray<SongItem> span; // every clip from the first row to the last, deleted or not
    SavedMixRun savedRun;
    SavedPaths savedPaths; // the first clip, the span and the clip after it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeleteSongsAction)
};
