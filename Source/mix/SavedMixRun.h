#pragma once

#include "mix/MixSettings.h"

#include <vector>

class SongItem;

// The settings of the mixes from the one before an edited index to the last,
// kept by an undo step because changing songs or one mix can clamp the mixes
// around it; undo puts them back.
class SavedMixRun
{
public:
    SavedMixRun() = default;

    // Takes the run about `index` from the arrangement's mixes.
    explicit SavedMixRun (int index);

    // Every mix. A change of the songs revalidates all mixes, and a mix's limits
    // depend on its neighbours' settings, so a clamp can reach mixes before the
    // one about the changed song.
    static SavedMixRun wholeList() { return SavedMixRun (0); }

    // The first mix of the run: max (index - 1, 0).
    int getStart() const noexcept { return start; }
    int size() const noexcept { return (int) settings.size(); }

    // Puts the run back into the arrangement's mixes.
    void putBack() const;
    // Puts the run back, then recalculates the arrangement from its start with notification.
    void putBackAndRecalculate() const;

    // What a run counts in the undo history's size estimates.
    int sizeInBytes() const noexcept { return bytesPerSettings * size(); }

    static constexpr int bytesPerSettings = 52;

private:
    int start = 0;
    std::vector<MixSettings> settings;
};

// What one song counts in the undo history's size estimates.
int songSizeInBytes (const SongItem& song);

// Bytes of an undo step's estimate as units of the undo manager (rounded up).
inline int bytesToUndoUnits (int bytes) { return (bytes + 1023) / 1024; }
