#pragma once

#include "mix/SavedPaths.h"
#include "mix/SavedMixRun.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class SongItem;

// The undo step of one clip's song data replaced (an edit in the song
// information window).
class ChangeSongInfoAction : public juce::UndoableAction
{
public:
    // Takes the new song over.
    ChangeSongInfoAction (int songIndex, std::unique_ptr<SongItem> newSong);
    ~ChangeSongInfoAction() override;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;

    // False when the clip did not exist when the step was made: nothing to record.
    bool hasOldSong() const noexcept { return oldSong != nullptr; }

private:
    const int songIndex;
    std::unique_ptr<SongItem> newSong;
    std::unique_ptr<SongItem> oldSong;
    const SavedMixRun savedRun;
    const SavedPaths savedPaths; // rescaled when the song's length changes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChangeSongInfoAction)
};
