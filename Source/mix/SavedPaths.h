#pragma once

#include "timebase/AutomationPath.h"

#include <utility>
#include <vector>

// The automation paths of a few clips and the master tempo map, kept by an
// undo step of a song change. A clip that moves to or from the start of the
// mix, or whose song gets another length, has its paths' beat range changed,
// which adds and rescales points in a way the reverse change does not take
// back; and an arrangement emptied by undo keeps the automatic tempo of the
// songs it had. Undo puts them back whole.
class SavedPaths
{
public:
    SavedPaths() = default;

    // Takes the paths of the clips at these indices (indices without a clip are skipped).
    explicit SavedPaths (const juce::Array<int>& indices);

    // Puts the paths back into the clips at the same indices and tells the listeners.
    void putBack() const;

private:
    struct Clip
    {
        int index;
        std::vector<std::pair<int, AutomationPath::Stored>> paths; // control type, stored fields
    };
    std::vector<Clip> clips;
    bool hasTempoMap = false, tempoMapChanged = false;
    AutomationPath::PointMap tempoPoints;
};
