/*
 * Checks that edits to a TempoMap reach the Timebase, which does the actual beat and time
 * conversion. The map's points hold the base-10 logarithm of the tempo while the Timebase works in
 * BPM, so the tests compare both sides after each kind of edit. A map is either automatic, rebuilt
 * from the songs or constant at 120 BPM, or edited by hand; a fake arrangement counts the rebuilds
 * and notices that switching causes. The last test covers how a TrackItem creates, looks up,
 * resets and clears its automation paths.
 */
#include "timebase/TempoArithmetic.h"
#include "timebase/Timebase.h"
#include "timebase/TempoMap.h"
#include "timebase/TrackItem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Map = AutomationPath::PointMap;

// Stands in for the arrangement: songs sets what the map is told, and the counters show which
// calls it made in return.
struct FakeArrangement : TempoMapArrangement
{
    bool songs = false;
    int rebuilds = 0, notices = 0;
    bool hasSongs() override { return songs; }
    void rebuildTempoMap() override { ++rebuilds; }
    void notifyTempoMapChanged() override { ++notices; }
};

class TempoMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Timebase::deleteInstance();
        TempoMap::setArrangement (&arrangement);
    }
    void TearDown() override
    {
        // The arrangement is registered through a static call but belongs to the fixture, so it is
        // withdrawn here, before the fixture's members are destroyed.
        TempoMap::setArrangement (nullptr);
        Timebase::deleteInstance();
    }
    Timebase& tb() { return *Timebase::getInstance(); }
    double log (double bpm) { return std::log10 (bpm); }

    FakeArrangement arrangement;
};
} // namespace

TEST_F (TempoMapTest, NewMapPlaysAt120)
{
    // Puts the play head at another tempo first, so the 120 BPM below must come from constructing
    // the map.
    tb().setTempoPoint (0.0, 90.0);
    TempoMap map;
    EXPECT_EQ (map.getPoints(), (Map { { 0.0, log (120.0) }, { 360000.0, log (120.0) } }));
    EXPECT_TRUE (map.isDefault());
    EXPECT_FALSE (map.isEditable());
    tb().setPlaying (true);
    tb().advance (2 * 44100);
    EXPECT_NEAR (tb().getBeat(), 4.0, 1e-9) << "two seconds reach beat 4";
}

TEST_F (TempoMapTest, EditsAreMirroredAndClamped)
{
    TempoMap map;
    // 200 BPM is above the upper limit and is stored as 180; further down, 40 BPM is raised to the
    // lower limit of 60.
    map.addPoint (64.0, log (200.0));
    EXPECT_DOUBLE_EQ (map.getPoints().at (64.0), log (180.0));
    EXPECT_NEAR (tb().tempoAt (64.0), 180.0, 1e-9);

    // A song faster than 180 BPM: path and play head both hold 180, so playback
    // now is what a reload of the map gives.
    map.addSegment (100.0, log (200.0), 132.0, log (40.0));
    EXPECT_DOUBLE_EQ (map.getPoints().at (100.0), log (180.0));
    EXPECT_DOUBLE_EQ (map.getPoints().at (132.0), log (60.0));
    EXPECT_NEAR (tb().tempoAt (100.0), 180.0, 1e-9);
    EXPECT_NEAR (tb().tempoAt (132.0), 60.0, 1e-9);
    // Beat 200 lies beyond the edited segment, so its time adds up all the ramps before it and
    // would shift if the path and the play head differed in one of them.
    const double before = tb().beatToTime (200.0);
    map.syncPlayHead();
    EXPECT_DOUBLE_EQ (tb().beatToTime (200.0), before) << "a full rewrite brings the same map";

    // Values from a file are clamped on their way to the play head as well.
    map.setPoints ({ { 0.0, log (250.0) }, { 360000.0, log (250.0) } });
    EXPECT_NEAR (tb().tempoAt (10.0), 180.0, 1e-9);
}

TEST_F (TempoMapTest, DeletedPointsLeaveALinearRamp)
{
    TempoMap map;
    map.setMapChanged (true);
    map.addPoint (32.0, log (90.0));
    map.addPoint (64.0, log (150.0));
    // Clears the selection left by the additions, so that the deletion takes the point at 32 and
    // leaves the one at 64.
    map.deselectAll();
    map.addPoint (32.0, 0.0); // selects the point at 32
    map.deleteSelectedPoints();
    EXPECT_EQ (map.getPoints().count (32.0), 0u);
    // The ramp is linear in seconds per beat, not in BPM: 0.5 at beat 0 and 0.4 at beat 64 give
    // 0.45 at beat 32, about 133.3 BPM rather than 135.
    EXPECT_NEAR (tb().tempoAt (32.0), tempo::rampTempoAt (0.0, 120.0, 64.0, 150.0, 32.0), 1e-9);
    for (const auto& p : tb().getTempoPoints())
        EXPECT_NE (p.beat, 32.0);
}

TEST_F (TempoMapTest, EditsKeepThePlayHeadsBeat)
{
    TempoMap map;
    map.setMapChanged (true);
    int tempoNotices = 0;
    tb().setTempoChangedCallback ([&] { ++tempoNotices; });
    tb().setPosition (10.0, false, false); // beat 20 at 120 BPM
    // Halving the tempo at the start nearly doubles the time of beat 20. The beat is held and the
    // time gives way, so playback stays at the same place in the music.
    map.changePoint (0.0, log (60.0));
    EXPECT_NEAR (tb().getBeat(), 20.0, 1e-9);
    EXPECT_GT (tb().getTime(), 10.0);
    EXPECT_EQ (tempoNotices, 1);

    // Adding the point and dragging it from beat 16 to beat 8 raise the notice count by one
    // between them.
    map.addPoint (16.0, log (120.0));
    map.beginSelectionDrag ({ 16.0, log (120.0) });
    EXPECT_TRUE (map.dragSelectedPoints (16.0, log (120.0), 8.0, log (120.0)));
    EXPECT_NEAR (tb().tempoAt (8.0), 120.0, 1e-9);
    EXPECT_EQ (tempoNotices, 2);
    EXPECT_FALSE (map.dragSelectedPoints (8.0, log (120.0), 8.0, log (120.0)));
    EXPECT_EQ (tempoNotices, 2) << "no move, no rewrite";
    // The callback holds a reference to a local counter, so it is removed before the test returns.
    tb().setTempoChangedCallback (nullptr);
}

TEST_F (TempoMapTest, RestoreDefaultToggles)
{
    TempoMap map;
    map.setMapChanged (false);
    arrangement.songs = true;
    // Zeroed after the setup calls, so the counts below belong to restoreDefault alone.
    arrangement.rebuilds = arrangement.notices = 0;
    const auto points = map.getPoints();

    map.restoreDefault();
    EXPECT_TRUE (map.isMapChanged());
    EXPECT_TRUE (map.isEditable());
    EXPECT_FALSE (map.isDefault());
    EXPECT_TRUE (map.isShowingPoints());
    EXPECT_EQ (map.getPoints(), points) << "edited with the same points";
    EXPECT_EQ (arrangement.notices, 1);
    EXPECT_EQ (arrangement.rebuilds, 0);

    // The second call turns the edited map back to automatic. As there are songs, the points are
    // left to the arrangement to rebuild.
    map.restoreDefault();
    EXPECT_FALSE (map.isMapChanged());
    EXPECT_FALSE (map.isShowingPoints());
    EXPECT_EQ (arrangement.rebuilds, 1) << "rebuilt from the songs";

    // Without songs the map goes back to a constant 120 BPM.
    map.setMapChanged (true);
    map.addPoint (50.0, log (150.0));
    arrangement.songs = false;
    map.setMapChanged (false);
    EXPECT_EQ (map.getPoints(), (Map { { 0.0, log (120.0) }, { 360000.0, log (120.0) } }));
    EXPECT_NEAR (tb().tempoAt (50.0), 120.0, 1e-9);
    EXPECT_EQ (map.getNumSelected(), 0);

    // Undo sets the flag quietly.
    const int notices = arrangement.notices, rebuilds = arrangement.rebuilds;
    // Undo restores the flag as part of a larger state, so this route must neither rebuild the map
    // nor send a notice.
    map.setMapChangedQuietly (true);
    EXPECT_TRUE (map.isMapChanged());
    EXPECT_EQ (arrangement.notices, notices);
    EXPECT_EQ (arrangement.rebuilds, rebuilds);
}

TEST_F (TempoMapTest, HandlesOnlyOnAnEditedMap)
{
    TempoMap map;
    // An automatic map refuses to show handles, since its points are not open to editing.
    map.setShowPoints (true);
    EXPECT_FALSE (map.isShowingPoints());
    map.setMapChangedQuietly (true);
    map.setShowPoints (false);
    EXPECT_FALSE (map.isShowingPoints());
    map.setShowPoints (true);
    EXPECT_TRUE (map.isShowingPoints());
}

TEST_F (TempoMapTest, TrackPaths)
{
    TrackItem master (TrackItem::masterTrack);
    // Control types in list order. Type 3 is absent, so a path's position in the list and its type
    // part ways from there on: type 5 is at index 4.
    const int expected[] = { 0, 1, 2, 4, 5, 7 };
    const auto paths = master.getAutomationPaths();
    ASSERT_EQ (paths.size(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (paths[i]->getControlType(), expected[i]);
        EXPECT_EQ (paths[i]->getMaxBeat(), 360000.0);
        EXPECT_TRUE (paths[i]->isDefault());
    }
    ASSERT_NE (master.getTempoMap(), nullptr);
    // Looked up by control type, not by list position: index 3 holds a path, yet type 3 gives
    // null.
    EXPECT_EQ (master.getAutomationPath (3), nullptr);
    EXPECT_DOUBLE_EQ (master.getAutomationPath (5)->getMinimum(), std::log10 (50.0));
    EXPECT_DOUBLE_EQ (master.getAutomationPath (1)->getMaximum(), 2.0);

    TrackItem song (1);
    // A song track has one path fewer than the master, and no tempo map.
    EXPECT_EQ (song.getAutomationPaths().size(), 5);
    EXPECT_EQ (song.getTempoMap(), nullptr);

    // A new session: every path back to its default, the tempo map automatic.
    arrangement.songs = false;
    // Both paths are moved off their defaults first, so the reset has something to undo. With no
    // songs to rebuild from, the tempo returns to 120 BPM.
    master.getAutomationPath (1)->addPoint (100.0, 0.2);
    master.getTempoMap()->setMapChanged (true);
    master.getTempoMap()->addPoint (100.0, log (150.0));
    master.resetAutomationPaths();
    EXPECT_TRUE (master.getAutomationPath (1)->isDefault());
    EXPECT_FALSE (master.getTempoMap()->isMapChanged());
    EXPECT_NEAR (tb().tempoAt (100.0), 120.0, 1e-9);

    master.clearAutomationPaths();
    // After clearing, lookups give null instead of a pointer to a path that is gone.
    EXPECT_EQ (master.getAutomationPath (1), nullptr);
    EXPECT_EQ (master.getTempoMap(), nullptr);
}
