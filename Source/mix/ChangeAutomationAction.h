#pragma once

#include "timebase/AutomationPath.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The undo step of one automation edit: a snapshot of one path (points,
// selection and, for the master tempo, its "MapChanged" flag) taken when the
// action is made, the edit performed through the arrangement, and the
// snapshot put back on undo.
class ChangeAutomationAction : public juce::UndoableAction
{
public:
    enum Kind : int
    {
        drag = 0,            // the view already moved the points; the first perform keeps the result
        deleteSelection = 1,
        addPoint = 2,
        changePoint = 3,
        restoreDefault = 4,
        copySongTempos = 5   // into the master tempo map
    };

    // Kinds 0, 1 and 4.
    ChangeAutomationAction (int songIndex, int controlType, int kind);
    // Kinds 2 and 3: the point in stored form.
    ChangeAutomationAction (int songIndex, int controlType, int kind, double beat, double value);
    // Kind 5, on the master tempo map.
    ChangeAutomationAction (const juce::Array<int>& songIndices, int kind);
    ~ChangeAutomationAction() override;

    // False when the lane had no path when the action was made: there is nothing to edit or take back.
    bool hasPath() const noexcept { return captured; }

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;

private:
    AutomationPath::Ptr findPath() const;
    void captureBefore();

    const int kind;
    const int songIndex;
    const int controlType;
    const double beat = 0.0, value = 0.0;
    const juce::Array<int> songIndices;

    bool captured = false; // a path existed when the action was made
    bool mapChangedBefore = false;
    AutomationPath::PointMap pointsBefore;
    std::unique_ptr<AutomationPath::Selection> selectionBefore;

    bool hasAfterState = false; // kind 0, from its first perform
    AutomationPath::PointMap pointsAfter;
    std::unique_ptr<AutomationPath::Selection> selectionAfter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChangeAutomationAction)
};
