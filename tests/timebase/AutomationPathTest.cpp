/*
 * Checks an automation envelope from its stored points through editing, display texts and drawing
 * to reads from a second thread. Points are a map from beat to stored value: gains are stored as
 * linear factors, tempo and frequencies as base-10 logarithms, and getValueAt turns a frequency
 * back into hertz. Adding a point at a beat that already has one leaves its value alone and
 * selects it, so many tests call addPoint merely to select. Screen conversions and hit tests work
 * on the geometry of the last draw, so a draw has to come first.
 */
#include "timebase/Timebase.h"
#include "timebase/AutomationPath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using Map = AutomationPath::PointMap;

class AutomationPathTest : public ::testing::Test
{
protected:
    // The shared Timebase is dropped on both sides of a test, so tempo or position set by one test
    // cannot reach another through it.
    void SetUp() override { Timebase::deleteInstance(); }
    void TearDown() override { Timebase::deleteInstance(); }
};

// A low EQ gain path over beats 0 to lastBeat with values from 0 to 2. The given points replace
// the default pair that the constructor makes.
AutomationPath gainPath (Map points, double lastBeat = 40.0)
{
    AutomationPath p (AutomationType::lowGain, 0.0, 2.0, 0.0, lastBeat);
    p.setPoints (points);
    return p;
}
} // namespace

TEST_F (AutomationPathTest, NewPathsHoldTheirDefault)
{
    AutomationPath volume (AutomationType::volume, 0.0, 2.0, 0.0, 360000.0);
    // A new path has a point at its first beat and one at its maximum beat, both at the type's
    // default.
    EXPECT_EQ (volume.getPoints(), (Map { { 0.0, 1.0 }, { 360000.0, 1.0 } }));
    EXPECT_EQ (volume.getValueAt (1000.0), 1.0);
    EXPECT_TRUE (volume.isDefault());
    EXPECT_TRUE (volume.isEditable());
    EXPECT_FALSE (volume.isEditing() || volume.isVisible() || volume.isShowingPoints());

    // Limits are passed in hertz but kept as logarithms: 10000 becomes 4.0, and the default 3.0
    // stands for 1000 Hz. Beat 400000 lies past the last point and still reads that point's value.
    AutomationPath mid (AutomationType::midFrequency, 50.0, 10000.0, 0.0, 360000.0);
    EXPECT_EQ (mid.getPoints(), (Map { { 0.0, 3.0 }, { 360000.0, 3.0 } }));
    EXPECT_DOUBLE_EQ (mid.getMinimum(), std::log10 (50.0));
    EXPECT_DOUBLE_EQ (mid.getMaximum(), 4.0);
    for (double beat : { 0.0, 500.0, 360000.0, 400000.0 })
        EXPECT_NEAR (mid.getValueAt (beat), 1000.0, 1e-9);

    volume.addPoint (100.0, 1.5);
    EXPECT_FALSE (volume.isDefault());
}

TEST_F (AutomationPathTest, ValueAtInterpolatesInTheStoredDomain)
{
    const auto gain = gainPath ({ { 0.0, 0.0 }, { 4.0, 2.0 } });
    struct Case { double beat, value; };
    // Beat 1 is a quarter of the way from 0.0 to 2.0, hence 0.5. Beats -3 and 10 lie outside the
    // points and take the value of the nearer end.
    for (auto c : { Case { 1.0, 0.5 }, Case { -3.0, 0.0 }, Case { 10.0, 2.0 }, Case { 4.0, 2.0 }, Case { 0.0, 0.0 } })
        EXPECT_DOUBLE_EQ (gain.getValueAt (c.beat), c.value) << c.beat;

    AutomationPath freq (AutomationType::highFrequency, 50.0, 20000.0, 0.0, 8.0);
    // setPoints takes stored values, so 2.0 and 4.0 mean 100 and 10000 Hz. The middle is 3.0, or
    // 1000 Hz; interpolating in hertz would give 5050.
    freq.setPoints ({ { 0.0, 2.0 }, { 4.0, 4.0 }, { 8.0, 4.0 } });
    EXPECT_NEAR (freq.getValueAt (2.0), 1000.0, 1e-9) << "halfway between 100 and 10000 Hz in logarithms";
    EXPECT_NEAR (freq.getValueAt (-1.0), 100.0, 1e-9);
    EXPECT_NEAR (freq.getValueAt (9.0), 10000.0, 1e-9);

    AutomationPath empty (AutomationType::lowFrequency, 50.0, 1000.0, 0.0, 8.0);
    empty.setPoints ({});
    EXPECT_NEAR (empty.getValueAt (3.0), 100.0, 1e-9) << "no points: the type's default";
}

TEST_F (AutomationPathTest, PointEdits)
{
    auto p = gainPath ({ { 0.0, 1.0 }, { 40.0, 1.0 } });
    p.addPoint (5.0, 3.5);
    EXPECT_EQ (p.getPoints().at (5.0), 2.0) << "value clamped to the range";
    EXPECT_EQ (p.getFirstSelectedPoint(), (AutomationPath::Point { 5.0, 2.0 }));

    p.deselectAll();
    // The 0.5 is ignored because beat 5 already has a point; the call only selects it.
    p.addPoint (5.0, 0.5);
    EXPECT_EQ (p.getPoints().at (5.0), 2.0) << "an existing point stays";
    EXPECT_EQ (p.getNumSelected(), 1);
    EXPECT_EQ (p.getFirstSelectedPoint(), (AutomationPath::Point { 5.0, 2.0 })) << "and is selected";

    // Beats -10 and 99 become 0 and 40, which are occupied, so no point is created. The two end
    // points do become selected.
    p.addPoint (-10.0, 0.5);
    p.addPoint (99.0, 0.5);
    EXPECT_EQ (p.getPoints().size(), 3u) << "beats clamped onto the end points";

    // Three points were selected before this call, so the count of 1 shows that changePoint leaves
    // only its own point selected.
    p.changePoint (5.0, 0.25);
    EXPECT_EQ (p.getPoints().at (5.0), 0.25);
    EXPECT_EQ (p.getNumSelected(), 1);

    // Only the end points selected: nothing goes.
    p.deselectAll();
    p.addPoint (0.0, 0.0);
    p.addPoint (40.0, 0.0);
    p.deleteSelectedPoints();
    EXPECT_EQ (p.getPoints().size(), 3u);
    // With beat 5 added to the selection, the same delete removes that point alone.
    p.addPoint (5.0, 0.0);
    p.deleteSelectedPoints();
    EXPECT_EQ (p.getPoints(), (Map { { 0.0, 1.0 }, { 40.0, 1.0 } }));
    EXPECT_EQ (p.getNumSelected(), 2) << "the end points stay selected";
}

TEST_F (AutomationPathTest, SegmentAndRangeEdits)
{
    AutomationPath p (AutomationType::volume, 0.0, 2.0, 8.0, 40.0);
    p.setPoints ({ { 8.0, 1.0 }, { 12.0, 1.5 }, { 16.0, 0.5 }, { 40.0, 1.0 } });
    // Beat 4 moves up to the first beat, 8, and the values 3.0 and -1.0 are clamped to 2.0 and
    // 0.0. The points at 8 and 12 give way to the segment, while 16 lies beyond its end and stays.
    p.addSegment (4.0, 3.0, 14.0, -1.0);
    EXPECT_EQ (p.getPoints(), (Map { { 8.0, 2.0 }, { 14.0, 0.0 }, { 16.0, 0.5 }, { 40.0, 1.0 } }))
        << "points inside erased, start moved to the first beat, values clamped";

    p.erasePointsFrom (10.0);
    EXPECT_EQ (p.getPoints(), (Map { { 8.0, 2.0 }, { 40.0, 1.0 } })) << "the point at the maximum beat stays";
    p.insertPoints ({ { 8.0, 0.0 }, { 20.0, 0.7 } });
    EXPECT_EQ (p.getPoints(), (Map { { 8.0, 2.0 }, { 20.0, 0.7 }, { 40.0, 1.0 } })) << "existing beats keep their values";
    // Both limits are inclusive, and unlike erasePointsFrom this call does remove the point at the
    // maximum beat.
    p.erasePointsBetween (20.0, 40.0);
    EXPECT_EQ (p.getPoints(), (Map { { 8.0, 2.0 } }));
    // Only the point at 8 is left here, so setting a constant also has to put the end point at 40
    // back.
    p.setConstantValue (0.3);
    EXPECT_EQ (p.getPoints(), (Map { { 8.0, 0.3 }, { 40.0, 0.3 } }));
    p.restoreDefault();
    EXPECT_EQ (p.getPoints(), (Map { { 8.0, 1.0 }, { 40.0, 1.0 } }));
}

TEST_F (AutomationPathTest, SetBeatRange)
{
    // The fields newMax and newFirst stand in the order in which setBeatRange takes them, the
    // reverse of first and max, which follow the constructor.
    struct Case
    {
        const char* what;
        double first, max;
        Map before;
        double newMax, newFirst;
        Map after;
        double afterFirst;
    };
    // Beats are scaled by new maximum over old maximum: 200 / 100 moves 50 to 100, and 50 / 100
    // moves 10 to 5. A missing end point is first added at the old maximum with the default 1.0,
    // then scaled like the rest. A new first beat without a point gets one: 25 on the line from
    // 0.0 to 2.0 over 100 beats reads 0.5, while 5, before every point, gets the default. Points
    // before the new first beat stay, except the old start of a path that is still at its default.
    const Case cases[] = {
        { "stretched with the range", 0, 100, { { 0, 0.5 }, { 100, 1.5 } }, 200, 0, { { 0, 0.5 }, { 200, 1.5 } }, 0 },
        { "an end point put back first", 0, 100, { { 0, 0.5 }, { 50, 1.5 } }, 200, 0,
          { { 0, 0.5 }, { 100, 1.5 }, { 200, 1.0 } }, 0 },
        { "first beat scaled too", 10, 100, { { 10, 0.5 }, { 100, 1.5 } }, 50, 5, { { 5, 0.5 }, { 50, 1.5 } }, 5 },
        { "first beat between two points", 0, 100, { { 0, 0.0 }, { 100, 2.0 } }, 100, 25,
          { { 0, 0.0 }, { 25, 0.5 }, { 100, 2.0 } }, 25 },
        { "first beat before every point", 10, 100, { { 10, 0.5 }, { 50, 0.7 }, { 100, 1.5 } }, 100, 5,
          { { 5, 1.0 }, { 10, 0.5 }, { 50, 0.7 }, { 100, 1.5 } }, 5 },
        { "a default path drops its old start", 10, 100, { { 10, 1.0 }, { 100, 1.0 } }, 100, 20,
          { { 20, 1.0 }, { 100, 1.0 } }, 20 },
        { "first beat on a point", 0, 100, { { 0, 0.2 }, { 30, 0.7 }, { 100, 1.5 } }, 100, 30,
          { { 0, 0.2 }, { 30, 0.7 }, { 100, 1.5 } }, 30 },
        // An old maximum of 0 cannot be scaled: the envelope goes on at its last value.
        { "old maximum 0", 0, 0, { { 0, 0.4 } }, 64, 0, { { 0, 0.4 }, { 64, 0.4 } }, 0 },
    };
    for (const auto& c : cases)
    {
        AutomationPath p (AutomationType::volume, 0.0, 2.0, c.first, c.max);
        p.setPoints (c.before);
        p.setBeatRange (c.newMax, c.newFirst);
        EXPECT_EQ (p.getPoints(), c.after) << c.what;
        EXPECT_EQ (p.getFirstBeat(), c.afterFirst) << c.what;
        EXPECT_EQ (p.getMaxBeat(), c.newMax) << c.what;
        // Scaling from an old maximum of 0 would divide by zero. An infinite or NaN beat must not
        // become a map key, since NaN breaks the map's ordering.
        for (const auto& [beat, value] : p.getPoints())
            EXPECT_TRUE (std::isfinite (beat) && std::isfinite (value)) << c.what;
    }

    AutomationPath empty (AutomationType::volume, 0.0, 2.0, 0.0, 100.0);
    empty.setPoints ({});
    empty.setBeatRange (200.0, 10.0);
    EXPECT_EQ (empty.getNumPoints(), 0);
    EXPECT_EQ (empty.getMaxBeat(), 100.0) << "a path without points is left alone";
}

TEST_F (AutomationPathTest, DisplayConversions)
{
    struct Case { int type; double display, stored; };
    // Decibels become a factor of 10^(dB / 20), so 6 dB gives about 1.995; 12 dB would give 3.98
    // and is cut to 2.0, and -90 dB counts as silence. Tempo is held between 60 and 180 BPM before
    // its logarithm is taken.
    const Case fromDisplay[] = {
        { AutomationType::lowGain, 6.0, std::pow (10.0, 0.3) },
        { AutomationType::volume, -6.0, std::pow (10.0, -0.3) }, // 0.501
        { AutomationType::midGain, -90.0, 0.0 },
        { AutomationType::highGain, 12.0, 2.0 },
        { AutomationType::masterTempo, 200.0, std::log10 (180.0) },
        { AutomationType::masterTempo, 3.0, std::log10 (60.0) },
        { AutomationType::masterTempo, 128.0, std::log10 (128.0) },
        { AutomationType::midFrequency, 440.0, std::log10 (440.0) },
        { AutomationType::midBandwidth, 0.7, 0.7 },
    };
    for (const auto& c : fromDisplay)
    {
        // The range 0 to 2 is the same for all rows, yet log10 (180), about 2.26, is expected for
        // tempo. The tempo limits therefore come from the type and not from these arguments.
        AutomationPath p (c.type, 0.0, 2.0, 0.0, 16.0);
        EXPECT_NEAR (p.fromDisplayValue (c.display), c.stored, 1e-12) << c.type << " " << c.display;
    }
    EXPECT_NEAR (std::pow (10.0, -0.3), 0.501, 0.0002);

    struct Back { int type; double stored, display; int unit; };
    // The way back takes decibels as 20 * log10 (value). That has no finite result for 0, so
    // 0.0001 stands in for it and gives -80 dB.
    const Back toDisplay[] = {
        { AutomationType::volume, 2.0, 20.0 * std::log10 (2.0), AutomationPath::decibels },
        { AutomationType::lowGain, 0.0, -80.0, AutomationPath::decibels }, // 0 taken as 0.0001
        { AutomationType::lowFrequency, 2.0, 100.0, AutomationPath::hertz },
        { AutomationType::masterTempo, std::log10 (128.0), 128.0, AutomationPath::noUnit },
        { AutomationType::midBandwidth, 0.7, 0.7, AutomationPath::noUnit },
    };
    for (const auto& c : toDisplay)
    {
        AutomationPath p (c.type, 0.0, 2.0, 0.0, 16.0);
        int unit = -1;
        EXPECT_NEAR (p.toDisplayValue (c.stored, unit), c.display, 1e-9) << c.type;
        EXPECT_EQ (unit, c.unit) << c.type;
    }
}

TEST_F (AutomationPathTest, ValueTexts)
{
    struct Case { int type; double stored; const char* text; };
    // A gain of 0.99999 is about -0.00009 dB and must read 0.0 without a minus sign, while
    // positive gains carry a plus. Frequencies are cut to whole hertz, so 99.9 reads 99, yet 440
    // must come back from its logarithm as 440 and not 439. Bandwidth and crossfades have no text.
    const Case cases[] = {
        { AutomationType::lowGain, 1.0, "Gain: 0.0 dB" },
        { AutomationType::lowGain, 0.99999, "Gain: 0.0 dB" },
        { AutomationType::highGain, 2.0, "Gain: +6.0 dB" },
        { AutomationType::midGain, 0.0, "Gain: Off" },
        { AutomationType::volume, 0.5, "Volume: -6.0 dB" },
        { AutomationType::midFrequency, std::log10 (440.0), "Freq: 440 Hz" },
        { AutomationType::lowFrequency, std::log10 (99.9), "Freq: 99 Hz" },
        { AutomationType::masterTempo, std::log10 (128.0), "Tempo: 128.0 BPM" },
        { AutomationType::midBandwidth, 1.0, "" },
        { AutomationType::crossfades, 1.0, "" },
    };
    for (const auto& c : cases)
    {
        AutomationPath p (c.type, 0.0, 2.0, 0.0, 16.0);
        EXPECT_EQ (p.getValueText ({ 4.0, c.stored }), c.text) << c.type << " " << c.stored;
    }

    auto gain = gainPath ({ { 0.0, 0.0 }, { 8.0, 2.0 }, { 16.0, 1.0 }, { 40.0, 1.0 } });
    EXPECT_EQ (gain.getSelectionValueText(), "");
    // Beat 8 has a point already, so the 0.0 is ignored and the text shows its stored 2.0 as +6.0
    // dB.
    gain.addPoint (8.0, 0.0);
    EXPECT_EQ (gain.getSelectionValueText(), "Gain: +6.0 dB");
    gain.addPoint (0.0, 0.0);
    EXPECT_EQ (gain.getSelectionValueText(), "Gain: Off to +6.0 dB");
    gain.deselectAll();
    // Beat 8 holds the higher value and beat 16 the lower, yet the text runs from 0.0 to +6.0. The
    // two ends are ordered by value, not by beat or by order of selection.
    gain.addPoint (16.0, 0.0);
    gain.addPoint (8.0, 0.0);
    EXPECT_EQ (gain.getSelectionValueText(), "Gain: 0.0 to +6.0 dB");

    AutomationPath tempo (AutomationType::masterTempo, 60.0, 180.0, 0.0, 16.0);
    tempo.setPoints ({ { 0.0, std::log10 (120.0) }, { 16.0, std::log10 (128.0) } });
    tempo.addPoint (0.0, 0.0);
    tempo.addPoint (16.0, 0.0);
    EXPECT_EQ (tempo.getSelectionValueText(), "Tempo: 120.0 to 128.0 BPM");
}

TEST_F (AutomationPathTest, TypeTable)
{
    struct Case { int type; const char* name; const char* shortName; juce::uint32 colour; };
    // The numeric codes are spelled out, so renumbering a type fails here. Code 9 lies past the
    // last type and yields empty names and opaque black.
    const Case cases[] = {
        { -2, "Crossfades", "", 0xFFFF0000 },          { -1, "None", "None", 0xFF000000 },
        { 0, "Master Tempo", "Tempo", 0xFFFF0000 },     { 1, "Master Volume", "Volume", 0xFFFF8C00 },
        { 2, "Low EQ Gain", "Gain", 0xFF800080 },       { 3, "Low EQ Frequency", "Freq", 0xFF800080 },
        { 4, "Mid EQ Gain", "Gain", 0xFF008000 },       { 5, "Mid EQ Frequency", "Freq", 0xFF90EE90 },
        { 6, "Mid EQ Bandwidth", "Bandwidth", 0xFF008000 }, { 7, "High EQ Gain", "Gain", 0xFFFFFF00 },
        { 8, "High EQ Frequency", "Freq", 0xFFFFFF00 }, { 9, "", "", 0xFF000000 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (AutomationPath::getTypeName (c.type, -1), c.name);
        EXPECT_EQ (AutomationPath::getShortTypeName (c.type), c.shortName);
        EXPECT_EQ (AutomationPath::getTypeColour (c.type).getARGB(), c.colour);
    }
    // The second argument changes the name: with 3 the volume belongs to a song, with -1 above it
    // was the master's.
    EXPECT_EQ (AutomationPath::getTypeName (1, 3), "Song Volume");
}

TEST_F (AutomationPathTest, CopyAndSessionForms)
{
    auto p = gainPath ({ { 0.0, 0.5 }, { 20.0, 1.5 }, { 40.0, 1.0 } });
    p.setEditing (true);
    p.setVisible (true);
    p.setShowPoints (true);
    p.addPoint (20.0, 0.0);

    // Selection, editing and visibility go along with a copy, but the flag for showing points does
    // not.
    AutomationPath copy (p);
    EXPECT_EQ (copy.getPoints(), p.getPoints());
    EXPECT_EQ (copy.getNumSelected(), 1);
    EXPECT_TRUE (copy.isEditing() && copy.isVisible());
    EXPECT_FALSE (copy.isShowingPoints());
    EXPECT_EQ (copy.getMaxBeat(), 40.0);
    copy.addPoint (10.0, 1.0);
    EXPECT_EQ (p.getNumPoints(), 3) << "the copy owns its points";

    AutomationPath other (AutomationType::volume, 0.0, 1.0, 0.0, 4.0);
    // Assignment replaces type, range and points together. Beat 10 is then halfway between 0.5 at
    // beat 0 and 1.5 at beat 20, which gives 1.0.
    other = p;
    EXPECT_EQ (other.getControlType(), AutomationType::lowGain);
    EXPECT_DOUBLE_EQ (other.getValueAt (10.0), 1.0);

    // Old sessions stored tempo in BPM and EQ gains as logarithms.
    AutomationPath tempo (AutomationType::masterTempo, 60.0, 180.0, 0.0, 8.0);
    // getStored supplies a filled-in form whose limits and points are then overwritten with
    // old-style values. Conversion happens only in the explicit call after setStored.
    auto stored = tempo.getStored();
    stored.minValue = 60.0;
    stored.maxValue = 180.0;
    stored.points = { { 0.0, 120.0 }, { 8.0, 0.0 } };
    tempo.setStored (stored);
    tempo.convertToLogarithmic();
    EXPECT_DOUBLE_EQ (tempo.getPoints().at (0.0), std::log10 (120.0));
    EXPECT_DOUBLE_EQ (tempo.getPoints().at (8.0), std::log10 (60.0)) << "no logarithm of 0: the range's end";
    EXPECT_DOUBLE_EQ (tempo.getRange(), std::log10 (180.0) - std::log10 (60.0));

    AutomationPath eq (AutomationType::lowGain, 0.0, 2.0, 0.0, 8.0);
    stored = eq.getStored();
    // These are logarithms of gains: a stored 0.0 becomes 10^0 = 1.0, and the lower limit -1.0
    // becomes 0.1.
    stored.minValue = -1.0;
    stored.maxValue = std::log10 (2.0);
    stored.points = { { 0.0, 0.0 }, { 8.0, 0.0 } };
    eq.setStored (stored);
    eq.convertToLinear();
    EXPECT_DOUBLE_EQ (eq.getValueAt (3.0), 1.0);
    EXPECT_DOUBLE_EQ (eq.getMinimum(), 0.1);
}

TEST_F (AutomationPathTest, DragStopsBeforeNeighbours)
{
    auto p = gainPath ({ { 0.0, 1.0 }, { 10.0, 1.0 }, { 20.0, 1.0 }, { 40.0, 1.0 } });
    // Selects the point at 10; a drag moves the selected points.
    p.addPoint (10.0, 1.0);
    p.beginSelectionDrag ({ 10.0, 1.0 });
    // The arguments are the position dragged from and the one dragged to. The value rises by 0.4
    // to 1.4, but beat 25 lies past the neighbour at 20, so the point stops 0.001 beat short of
    // it. The result tells whether anything moved.
    EXPECT_TRUE (p.dragSelectedPoints (10.0, 1.0, 25.0, 1.4));
    EXPECT_EQ (p.getPoints(), (Map { { 0.0, 1.0 }, { 19.999, 1.4 }, { 20.0, 1.0 }, { 40.0, 1.0 } }));
    EXPECT_FALSE (p.dragSelectedPoints (25.0, 1.4, 30.0, 1.4)) << "already at the limit";
    EXPECT_TRUE (p.dragSelectedPoints (30.0, 1.4, 30.0, 1.99995));
    EXPECT_EQ (p.getPoints().at (19.999), 2.0) << "snapped to the maximum";
    EXPECT_TRUE (p.dragSelectedPoints (30.0, 2.0, -50.0, 2.0));
    const auto moved = p.getPoints();
    ASSERT_EQ (moved.size(), 4u);
    EXPECT_NEAR (std::next (moved.begin())->first, 0.001, 1e-9) << "stops after the previous point";

    // Two selected points moved onto each other's old beats are both kept.
    auto q = gainPath ({ { 0.0, 1.0 }, { 10.0, 1.0 }, { 12.0, 1.5 }, { 20.0, 1.0 }, { 40.0, 1.0 } });
    // Both points move by 2 beats, from 10 to 12 and from 12 to 14. Moving them one by one in the
    // map could overwrite the point at 12 before it had left, and a selected neighbour must not
    // act as a limit.
    q.addPoint (12.0, 1.5);
    q.addPoint (10.0, 1.0);
    q.beginSelectionDrag ({ 10.0, 1.0 });
    EXPECT_TRUE (q.dragSelectedPoints (10.0, 1.0, 12.0, 1.0));
    EXPECT_EQ (q.getPoints(), (Map { { 0.0, 1.0 }, { 12.0, 1.0 }, { 14.0, 1.5 }, { 20.0, 1.0 }, { 40.0, 1.0 } }));
    EXPECT_EQ (q.getNumSelected(), 2);

    // End points keep their beats and move only in value.
    auto r = gainPath ({ { 0.0, 1.0 }, { 40.0, 1.0 } });
    r.addPoint (0.0, 1.0);
    r.beginSelectionDrag ({ 0.0, 1.0 });
    // The drag asks for 5 beats and -0.5 in value; only the value follows, from 1.0 to 0.5.
    EXPECT_TRUE (r.dragSelectedPoints (0.0, 1.0, 5.0, 0.5));
    EXPECT_EQ (r.getPoints(), (Map { { 0.0, 0.5 }, { 40.0, 1.0 } }));
}

// 120 BPM and 0.05 s per pixel: 10 pixels a beat. Bounds 300 x 100: values map
// from y 90 (minimum) to y 10 (maximum).
TEST_F (AutomationPathTest, PaintGeometryAndHitTests)
{
    auto p = gainPath ({ { 0.0, 1.0 }, { 20.0, 2.0 }, { 40.0, 0.0 } });
    juce::Image image (juce::Image::ARGB, 300, 100, true);
    {
        // This call gives the path its bounds and scale, which the conversions and hit tests below
        // take no arguments for. The Graphics ends with its block, before the pixels are read.
        juce::Graphics g (image);
        p.draw (g, { 0, 0, 300, 100 }, 0.05, 0.0, 0);
    }
    // Beat 20 is 10 s at 120 BPM, and 10 / 0.05 makes 200 pixels. Value 1.0 is half of the range,
    // so it sits halfway between y 90 and y 10.
    EXPECT_EQ (p.beatToX (20.0), 200.0f);
    EXPECT_DOUBLE_EQ (p.xToBeat (100.0f), 10.0);
    EXPECT_EQ (p.valueToY (1.0), 50.0f);
    EXPECT_DOUBLE_EQ (p.yToValue (30.0f), 1.5);
    EXPECT_EQ (p.screenToPoint ({ 100.0f, 30.0f }), (AutomationPath::Point { 10.0, 1.5 }));

    // The outline stops 10 pixels right of the bounds, cut at its height there.
    const auto outline = p.getEnvelopeOutline().getBounds();
    EXPECT_FLOAT_EQ (outline.getRight(), 310.0f);
    juce::Point<float> out;
    // The second segment falls from (200, 10) to (400, 90), so at the cut, x 310, it is at y 54. A
    // hit just inside the cut shows that the segment was shortened along its slope.
    EXPECT_TRUE (p.hitTest ({ 309.0f, 10.0f + 110.0f / 200.0f * 80.0f }, out));

    // Drawn in the type's colour where the envelope runs, nothing far from it.
    EXPECT_GT (image.getPixelAt (100, 30).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (100, 80).getAlpha(), 0);
    EXPECT_LT (image.getPixelAt (100, 30).getGreen(), 40) << "purple, the low EQ gain's colour";

    // At x 100 the envelope is at y 30. A click 3 pixels below hits and reports a place on the
    // line; one 10 pixels below misses.
    EXPECT_TRUE (p.hitTest ({ 100.0f, 33.0f }, out));
    EXPECT_NEAR (out.y, 30.0f, 1.0f);
    EXPECT_FALSE (p.hitTest ({ 100.0f, 40.0f }, out));

    AutomationPath::Point near;
    EXPECT_TRUE (p.findPointNear ({ 198.0f, 12.0f }, near));
    EXPECT_EQ (near, (AutomationPath::Point { 20.0, 2.0 }));
    EXPECT_TRUE (p.findPointNear ({ 2.0f, 50.0f }, near));
    EXPECT_EQ (near, (AutomationPath::Point { 0.0, 1.0 }));
    EXPECT_FALSE (p.findPointNear ({ 100.0f, 31.0f }, near)) << "mid-segment";
    EXPECT_FALSE (p.findPointNear ({ 100.0f, 60.0f }, near)) << "far from the envelope";

    // A click on a segment selects both its ends; a toggled click deselects them.
    EXPECT_TRUE (p.mouseDownOnPoints ({ 100.0f, 31.0f }, false));
    EXPECT_EQ (p.getNumSelected(), 2);
    // The result is false here although the click hit the segment: the toggle left nothing
    // selected.
    EXPECT_FALSE (p.mouseDownOnPoints ({ 100.0f, 31.0f }, true));
    EXPECT_EQ (p.getNumSelected(), 0);
    // Close to a point, a click takes that point alone instead of both ends of the segment.
    EXPECT_TRUE (p.mouseDownOnPoints ({ 198.0f, 12.0f }, false));
    EXPECT_EQ (p.getNumSelected(), 1);
    EXPECT_TRUE (p.mouseDownOnPoints ({ 2.0f, 50.0f }, true));
    EXPECT_EQ (p.getNumSelected(), 2);
    EXPECT_TRUE (p.mouseDownOnPoints ({ 2.0f, 50.0f }, false)) << "already selected: the selection stays";
    EXPECT_EQ (p.getNumSelected(), 2);
    EXPECT_FALSE (p.mouseDownOnPoints ({ 100.0f, 80.0f }, false));
    // The miss before this did not clear the selection: the point at beat 20 is still reported, at
    // its place on screen.
    EXPECT_EQ (p.getSelectedPointPosition(), (juce::Point<float> { 200.0f, 10.0f }));

    // Handles: the selected point's 8 x 8 square, the first point's starting at its x.
    p.setShowPoints (true);
    {
        juce::Graphics g (image);
        // Handles are built while drawing, so the path is drawn again after they are switched on.
        p.draw (g, { 0, 0, 300, 100 }, 0.05, 0.0, 0);
    }
    const auto handles = p.getHandleOutline().getBounds();
    // The first handle would span -4 to 4 around x 0 and is shifted to start at 0. The right edge,
    // 204, belongs to the point at x 200; the last point, at x 400, is outside the bounds and adds
    // no handle.
    EXPECT_FLOAT_EQ (handles.getX(), 0.0f);
    EXPECT_FLOAT_EQ (handles.getY(), 6.0f); // the selected handle around y 10
    EXPECT_FLOAT_EQ (handles.getRight(), 204.0f);
}

TEST_F (AutomationPathTest, OpacityFollowsEditing)
{
    auto alphaOnLine = [] (bool editing) {
        auto p = gainPath ({ { 0.0, 1.0 }, { 40.0, 1.0 } });
        p.setEditing (editing);
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        p.draw (g, { 0, 0, 100, 100 }, 0.05, 0.0, 0);
        // Value 1.0 runs along y 50, the border between pixel rows 49 and 50, so a pixel in row 49
        // lies within the line.
        return image.getPixelAt (50, 49).getAlpha();
    };
    EXPECT_EQ (alphaOnLine (true), 255);
    EXPECT_NEAR (alphaOnLine (false), 128, 2);
}

TEST_F (AutomationPathTest, AudioThreadReadsWholeEnvelopes)
{
    // Edits swap between two flat envelopes; a reader sees one or the other.
    auto p = gainPath ({ { 0.0, 0.5 }, { 40.0, 0.5 } });
    std::atomic<bool> stop { false };
    std::atomic<int> bad { 0 }, reads { 0 };
    std::thread audio ([&] {
        while (! stop.load())
        {
            // Beat 17 lies between points in both envelopes. A mix of the two, such as 0.5 at beat
            // 0 with 1.5 at beat 40, would interpolate to 0.925 and be counted as bad.
            const double v = p.getValueAt (17.0);
            if (v != 0.5 && v != 1.5)
                ++bad;
            ++reads;
        }
    });
    // At least 5000 edits are made, and more until the reader has managed 1000 reads. Otherwise a
    // thread that starts late could finish without having overlapped the edits.
    for (int i = 0; i < 5000 || reads.load() < 1000; ++i)
        p.setPoints (i % 2 ? Map { { 0.0, 1.5 }, { 10.0, 1.5 }, { 40.0, 1.5 } } : Map { { 0.0, 0.5 }, { 40.0, 0.5 } });
    stop = true;
    // Joined before the count is checked and before p, which the thread uses by reference, goes
    // away.
    audio.join();
    EXPECT_EQ (bad.load(), 0);
}
