/*
 * Snapshots a path when the step is made, runs the edit through the arrangement, and writes the
 * snapshot back on undo. The step must therefore be made before the edit touches the path, drags
 * included. A drag differs from the other kinds: its first perform records the moved points as the
 * after state, and a redo writes that state back. The path is looked up again on each call, so the
 * step keeps no pointer to it.
 */
#include "mix/ChangeAutomationAction.h"

#include "mix/ArrangementManager.h"
#include "timebase/TempoMap.h"

namespace
{
ArrangementManager& arrangement() { return *ArrangementManager::getInstance(); }

// Null counts as nothing selected: the after selection stays null until a drag is first performed.
int selectedCount (const std::unique_ptr<AutomationPath::Selection>& s)
{
    return s != nullptr ? s->getNumSelected() : 0;
}
} // namespace

ChangeAutomationAction::ChangeAutomationAction (int song, int type, int k)
    : kind (k), songIndex (song), controlType (type)
{
    captureBefore();
}

ChangeAutomationAction::ChangeAutomationAction (int song, int type, int k, double b, double v)
    : kind (k), songIndex (song), controlType (type), beat (b), value (v)
{
    captureBefore();
}

// Song index -1 with the master tempo type makes findPath look up the map the tempos are copied
// into, so the snapshot covers the destination, not the songs.
ChangeAutomationAction::ChangeAutomationAction (const juce::Array<int>& songs, int k)
    : kind (k), songIndex (-1), controlType (AutomationType::masterTempo), songIndices (songs)
{
    captureBefore();
}

ChangeAutomationAction::~ChangeAutomationAction() = default;

AutomationPath::Ptr ChangeAutomationAction::findPath() const
{
    return arrangement().getAutomationPath (songIndex, controlType);
}

void ChangeAutomationAction::captureBefore()
{
    const auto path = findPath();
    if (path == nullptr)
        return;
    captured = true;
    pointsBefore = path->getPoints();
    selectionBefore = std::make_unique<AutomationPath::Selection> (path->getSelection());
    if (const auto* map = dynamic_cast<const TempoMap*> (path.get()))
        mapChangedBefore = map->isMapChanged();
}

bool ChangeAutomationAction::perform()
{
    auto& a = arrangement();
    switch (kind)
    {
        case drag:
        {
            const auto path = findPath();
            if (path == nullptr)
                return false;
            if (hasAfterState)
            {
                // A redo puts back what the drag ended with, whatever the drag code would compute now.
                path->setPoints (pointsAfter);
                path->setSelection (*selectionAfter);
                a.notifyAutomationChanged (songIndex, controlType);
                return true;
            }
            // First perform: the path already holds the dragged points, so they are recorded
            // without being set or announced again.
            pointsAfter = path->getPoints();
            selectionAfter = std::make_unique<AutomationPath::Selection> (path->getSelection());
            hasAfterState = true;
            return true;
        }
        case deleteSelection:
        {
            const auto path = findPath();
            if (path == nullptr || selectionBefore == nullptr)
                return false;
            // The points selected when the step was made, not whatever is selected now.
            path->setSelection (*selectionBefore);
            a.deleteSelectedAutomationPoints (songIndex, controlType);
            return true;
        }
        // This kind and the next three repeat the edit from the stored arguments, so a redo takes
        // the same way as the first perform.
        case addPoint:       a.addAutomationPoint (songIndex, controlType, beat, value); return true;
        case changePoint:    a.changeAutomationPoint (songIndex, controlType, beat, value); return true;
        case restoreDefault: a.restoreAutomationDefault (songIndex, controlType); return true;
        case copySongTempos: a.copySongTempos (songIndices); return true;
        default:             return true;
    }
}

bool ChangeAutomationAction::undo()
{
    const auto path = findPath();
    // Without a snapshot there is nothing to put back: empty points would wipe a path made since.
    if (path == nullptr || ! captured)
        return false;

    path->setPoints (pointsBefore);
    path->setSelection (*selectionBefore);
    if (auto* map = dynamic_cast<TempoMap*> (path.get()))
        map->setMapChangedQuietly (mapChangedBefore);
    arrangement().notifyAutomationChanged (songIndex, controlType);
    return true;
}

int ChangeAutomationAction::getSizeInUnits()
{
    // Counts 16 bytes a point and rounds up to whole kilobytes: 100 points before and 100 after
    // with no selection give 3228 bytes, so 4 units. The constant 28 keeps the result at 1 or
    // more.
    const int estimate = 16 * (int) pointsBefore.size() + 28 + 16 * selectedCount (selectionBefore)
                         + 16 * (int) pointsAfter.size() + 16 * selectedCount (selectionAfter);
    return (estimate + 1023) / 1024;
}
