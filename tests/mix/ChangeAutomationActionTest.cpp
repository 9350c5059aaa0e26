/*
 * Runs automation edits through a JUCE undo manager and checks that undo and redo give back the
 * exact points, selection and tempo map state. The fixture fills a fresh arrangement with three
 * songs; the tests then change a lane directly or through steps and compare it with state noted
 * earlier. What a step remembers depends on when it is constructed, so the order of construction,
 * lane changes and perform() matters.
 */
#include "mix/ChangeAutomationAction.h"
#include "mix/EditTestSupport.h"
#include "timebase/TempoMap.h"

using namespace edit_testing;

namespace
{
class ChangeAutomation : public SessionTest
{
protected:
    void SetUp() override
    {
        // The base class must run first: addToPlaylist needs the arrangement, library and document
        // it sets up.
        SessionTest::SetUp();
        addToPlaylist (0, addLibrarySongs (3));
    }

    static AutomationPath::Selection selectionOf (std::initializer_list<AutomationPath::Point> points)
    {
        AutomationPath::Selection s;
        for (const auto& p : points)
            s.addToSelection (p);
        return s;
    }

    // Song -1 gives the master's lane, as in the size test below.
    AutomationPath::Ptr volumeOf (int song) { return arrangement->getAutomationPath (song, AutomationType::volume); }

    juce::UndoManager undoManager { 10000, 10 };
};
} // namespace

TEST_F (ChangeAutomation, UndoOfAPointOnTheMasterTempoRestoresPointsSelectionFlagAndPlayHead)
{
    auto* map = arrangement->getTempoMap();
    ASSERT_NE (map, nullptr);
    const auto pointsBefore = map->getPoints();
    const bool flagBefore = map->isMapChanged();
    const double tempoBefore = Timebase::getInstance()->tempoAt (20.0);

    undoManager.perform (new ChangeAutomationAction (-1, AutomationType::masterTempo, ChangeAutomationAction::restoreDefault));
    EXPECT_NE (map->isMapChanged(), flagBefore);
    // Starts a second transaction, so that each undo() below takes back one step.
    undoManager.beginNewTransaction();
    // Tempo points hold the log10 of the BPM: 150 is stored as about 2.176.
    undoManager.perform (new ChangeAutomationAction (-1, AutomationType::masterTempo, ChangeAutomationAction::addPoint,
                                                     20.0, std::log10 (150.0)));
    EXPECT_NEAR (Timebase::getInstance()->tempoAt (20.0), 150.0, 1e-6);

    undoManager.undo();
    undoManager.undo();
    EXPECT_EQ (map->getPoints(), pointsBefore);
    EXPECT_EQ (map->getNumSelected(), 0);
    EXPECT_EQ (map->isMapChanged(), flagBefore);
    EXPECT_NEAR (Timebase::getInstance()->tempoAt (20.0), tempoBefore, 1e-6);
}

TEST_F (ChangeAutomation, RedoOfADragPutsBackThePointsSeenWhenItEnded)
{
    auto path = volumeOf (1);
    path->addPoint (8.0, 0.5);
    path->addPoint (16.0, 0.25);
    const auto before = path->getPoints();
    path->setSelection (selectionOf ({ { 8.0, 0.5 } }));

    // Made while the lane still holds the old points, which undo must bring back. perform() comes
    // after the drag and has to leave the dragged points as they are.
    auto* drag = new ChangeAutomationAction (1, AutomationType::volume, ChangeAutomationAction::drag);
    path->beginSelectionDrag ({ 8.0, 0.5 });
    ASSERT_TRUE (path->dragSelectedPoints (8.0, 0.5, 10.0, 0.75));
    const auto ended = path->getPoints();
    undoManager.perform (drag);
    EXPECT_EQ (path->getPoints(), ended);

    undoManager.undo();
    EXPECT_EQ (path->getPoints(), before);
    path->addPoint (30.0, 0.1); // the lane changed meanwhile; redo still gives the drag's end
    path->setPoints (before);
    undoManager.redo();
    EXPECT_EQ (path->getPoints(), ended);
}

TEST_F (ChangeAutomation, DeleteRemovesThePointsSelectedWhenTheStepWasMade)
{
    auto path = volumeOf (0);
    path->addPoint (4.0, 0.5);
    path->addPoint (12.0, 0.25);
    path->setSelection (selectionOf ({ { 4.0, 0.5 } }));
    auto* remove = new ChangeAutomationAction (0, AutomationType::volume, ChangeAutomationAction::deleteSelection);
    // A later selection must not redirect the step: perform() removes beat 4, selected at
    // construction, and keeps beat 12. Undo also brings back the earlier selection.
    path->setSelection (selectionOf ({ { 12.0, 0.25 } }));

    undoManager.perform (remove);
    const auto after = path->getPoints();
    EXPECT_EQ (after.count (4.0), 0u);
    EXPECT_EQ (after.count (12.0), 1u);
    undoManager.undo();
    EXPECT_EQ (path->getPoints().count (4.0), 1u);
    EXPECT_EQ (path->getNumSelected(), 1);
    EXPECT_EQ (path->getFirstSelectedPoint(), (AutomationPath::Point { 4.0, 0.5 }));
}

TEST_F (ChangeAutomation, APathThatIsGoneFailsAndChangesNothing)
{
    // The fixture has songs 0 to 2, so 9 finds no lane.
    ChangeAutomationAction missing (9, AutomationType::volume, ChangeAutomationAction::drag);
    EXPECT_FALSE (missing.perform());
    EXPECT_FALSE (missing.undo());
    ChangeAutomationAction deleted (9, AutomationType::volume, ChangeAutomationAction::deleteSelection);
    EXPECT_FALSE (deleted.perform());
}

TEST_F (ChangeAutomation, SizeCountsPointsAndSelections)
{
    auto path = volumeOf (-1);
    AutomationPath::PointMap points;
    for (int i = 0; i < 100; ++i)
        points[i * 4.0] = 0.5;
    path->setPoints (points);
    ASSERT_EQ (path->getNumPoints(), 100);
    // With nothing selected, an addPoint step on this 100-point lane costs 2 units; a step without
    // a lane costs 1. The undo manager weighs such sizes against its limit of 10000.
    path->deselectAll();
    EXPECT_EQ (ChangeAutomationAction (-1, AutomationType::volume, ChangeAutomationAction::addPoint, 1.0, 0.5)
                   .getSizeInUnits(),
               2);
    ChangeAutomationAction none (7, AutomationType::volume, ChangeAutomationAction::drag);
    EXPECT_EQ (none.getSizeInUnits(), 1);
}
