/*
 * Holds an automation envelope as a beat-ordered map of stored values, edits it, draws it, tests
 * the mouse against it and turns its values into text. Edits of the points run through editPoints,
 * which holds the path's lock and then publishes a sorted copy; getValueAt reads that copy, so
 * playback does not wait for an edit. A table of control types decides the stored form (linear or
 * base-10 logarithm), the default and the display unit. draw records the geometry that the mouse
 * methods depend on, so they follow the last paint. A drag needs beginSelectionDrag first, which
 * sets the limits that dragSelectedPoints then applies.
 */
#include "timebase/AutomationPath.h"

#include "timebase/Timebase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
enum class Kind
{
    gain,
    frequency,
    tempo,
    other
};

// One row per control type: logarithmic decides how values are stored, while kind decides how they
// are shown and typed in.
struct TypeInfo
{
    int type;
    const char* name;
    const char* shortName;
    juce::uint32 colour;
    bool logarithmic;
    double defaultValue; // natural units
    Kind kind;
};

// Rows are found by their type number, not by position, so their order is free. Defaults are in
// natural units: the tempo's 120 becomes log10 (120), about 2.079, once stored.
constexpr TypeInfo typeTable[] = {
    { AutomationType::crossfades, "Crossfades", "", 0xFFFF0000, false, 1.0, Kind::other },
    { AutomationType::none, "None", "None", 0xFF000000, false, 1.0, Kind::other },
    { AutomationType::masterTempo, "Master Tempo", "Tempo", 0xFFFF0000, true, 120.0, Kind::tempo },
    { AutomationType::volume, "Master Volume", "Volume", 0xFFFF8C00, false, 1.0, Kind::gain },
    { AutomationType::lowGain, "Low EQ Gain", "Gain", 0xFF800080, false, 1.0, Kind::gain },
    { AutomationType::lowFrequency, "Low EQ Frequency", "Freq", 0xFF800080, true, 100.0, Kind::frequency },
    { AutomationType::midGain, "Mid EQ Gain", "Gain", 0xFF008000, false, 1.0, Kind::gain },
    { AutomationType::midFrequency, "Mid EQ Frequency", "Freq", 0xFF90EE90, true, 1000.0, Kind::frequency },
    { AutomationType::midBandwidth, "Mid EQ Bandwidth", "Bandwidth", 0xFF008000, false, 1.0, Kind::other },
    { AutomationType::highGain, "High EQ Gain", "Gain", 0xFFFFFF00, false, 1.0, Kind::gain },
    { AutomationType::highFrequency, "High EQ Frequency", "Freq", 0xFFFFFF00, true, 10000.0, Kind::frequency },
};
// Stands in for a type without a row, so lookups need no null check: linear, default 1.0, empty
// names and no unit.
constexpr TypeInfo unknownType { 0, "", "", 0xFF000000, false, 1.0, Kind::other };
constexpr const char* songVolumeName = "Song Volume";

// Drawing and mouse constants, in pixels (beats and values where said).
constexpr float drawTopFraction = 0.1f;
constexpr float outlineWidth = 2.0f;
// The outline may run this far past the right edge before draw cuts it.
constexpr float drawBeyondRight = 10.0f;
constexpr float handleSize = 4.0f, selectedHandleSize = 8.0f;
constexpr float outlineHitDistance = 5.0f;
// touchedPoints uses the wider distance for the envelope's first and last segments and the
// narrower one for those between.
constexpr float nearPointDistance = 9.0f, nearInnerPointDistance = 5.0f;
constexpr double dragMargin = 0.001;    // beats kept between a dragged point and its neighbour
constexpr double snapDistance = 0.0001; // stored value snapped to the range's ends
// Display conversions.
constexpr double silentGain = 0.0001, maxGain = 2.0;
// Limits for a displayed tempo on its way back to stored form, in beats per minute.
constexpr double minTempo = 60.0, maxTempo = 180.0;

const TypeInfo& infoFor (int type)
{
    for (const auto& t : typeTable)
        if (t.type == type)
            return t;
    return unknownType;
}

// Zero and negative gains have no logarithm, so they count as silentGain: 20 * log10 (0.0001)
// gives -80 dB.
double gainToDecibels (double gain) { return 20.0 * std::log10 (gain <= 0.0 ? silentGain : gain); }

Timebase& playHead() { return *Timebase::getInstance(); }
} // namespace

//==============================================================================
bool AutomationType::isLogarithmic (int type) { return infoFor (type).logarithmic; }
bool AutomationType::isGain (int type) { return infoFor (type).kind == Kind::gain; }
bool AutomationType::isFrequency (int type) { return infoFor (type).kind == Kind::frequency; }
double AutomationType::defaultValue (int type) { return infoFor (type).defaultValue; }
// For a logarithmic type the natural value must be above zero. A tempo of 100 is stored as 2.0,
// and fromStored turns 2.0 back into 100.
double AutomationType::toStored (int type, double natural) { return isLogarithmic (type) ? std::log10 (natural) : natural; }
double AutomationType::fromStored (int type, double stored) { return isLogarithmic (type) ? std::pow (10.0, stored) : stored; }

//==============================================================================
AutomationPath::AutomationPath (int type, double minValue, double maxValue, double first, double last)
    : controlType (type), minimum (AutomationType::toStored (type, minValue)),
      maximum (AutomationType::toStored (type, maxValue)), firstBeat (first), maxBeat (last)
{
    // The qualified call marks that no override can run during construction. It needs the type and
    // both ranges, which the initialiser list has set by now.
    AutomationPath::restoreDefault();
}

AutomationPath::AutomationPath (const AutomationPath& other)
    : juce::ReferenceCountedObject(), controlType (other.controlType), minimum (other.minimum), maximum (other.maximum),
      firstBeat (other.firstBeat), maxBeat (other.maxBeat)
{
    editing = other.editing;
    visible = other.visible;
    selection = other.selection;
    // Goes through editPoints, so the new path's published copy is filled as well as its map.
    setPointsQuietly (other.getPoints());
}

AutomationPath& AutomationPath::operator= (const AutomationPath& other)
{
    if (this == &other)
        return *this;
    controlType = other.controlType;
    minimum = other.minimum;
    maximum = other.maximum;
    firstBeat = other.firstBeat;
    maxBeat = other.maxBeat;
    editing = other.editing;
    visible = other.visible;
    selection = other.selection;
    // getPoints returns a copy and lets go of the other path's lock before this path's lock is
    // taken, so two paths assigned to each other on two threads cannot block one another.
    setPointsQuietly (other.getPoints());
    return *this;
}

AutomationPath::~AutomationPath() = default;

// Flattens the map into a vector in beat order, which the binary search in getValueAt relies on.
// editPoints calls it with the lock still held, so the copy matches one finished edit.
void AutomationPath::publish()
{
    std::vector<Point> copy;
    copy.reserve (points.size());
    for (const auto& [beat, value] : points)
        copy.push_back ({ beat, value });
    publishedPoints.publish (copy);
}

// Takes the points as they are: values are not clamped and the selection is not adjusted.
void AutomationPath::setPointsQuietly (const PointMap& newPoints)
{
    editPoints ([&] (PointMap& p) { p = newPoints; });
}

// Ordering the two ends first gives jlimit a valid range even when minimum is the larger one.
double AutomationPath::clampValue (double value) const
{
    return juce::jlimit (juce::jmin (minimum, maximum), juce::jmax (minimum, maximum), value);
}

//==============================================================================
void AutomationPath::restoreDefault()
{
    // These are two separate edits. A reader that comes between them finds no points, and
    // getValueAt answers that with the type's default.
    editPoints ([] (PointMap& p) { p.clear(); });
    const double d = getDefaultStoredValue();
    // Beat 0 is only a lower bound here: addSegment raises it to firstBeat, so a path starting at
    // beat 4 gets its first point at 4.
    AutomationPath::addSegment (0.0, d, maxBeat, d);
}

bool AutomationPath::isDefault() const
{
    // Default means the point at firstBeat is followed directly by the one at maxBeat, both with
    // exactly the default value. One extra point between them makes the answer false, even if the
    // line is still flat.
    const juce::ScopedLock sl (pointLock);
    const auto first = points.find (firstBeat);
    if (first == points.end())
        return false;
    const auto second = std::next (first);
    const double d = getDefaultStoredValue();
    return second != points.end() && first->second == d && second->second == d && second->first == maxBeat;
}

// Replaces whatever lies from beatA to beatB, both included, with two end points; points outside
// stay. With points at 0, 4, 8 and 16, a segment from 4 to 8 removes the middle two and writes
// them anew.
void AutomationPath::addSegment (double beatA, double valueA, double beatB, double valueB)
{
    editPoints ([&] (PointMap& p) {
        // With the beats reversed, the two bounds could form a backward range, which erase must
        // not be given.
        if (beatA <= beatB)
            p.erase (p.lower_bound (beatA), p.upper_bound (beatB));
        p[juce::jmax (beatA, firstBeat)] = clampValue (valueA);
        p[beatB] = clampValue (valueB);
    });
}

// Adds to the selection rather than replacing it, so dragSelectedPoints can rebuild a whole group
// by calling it for each point.
void AutomationPath::addPoint (double beat, double value)
{
    const Point point { clampBeat (beat), clampValue (value) };
    // Points compare by beat and value together, so the selection must hold the value really in
    // the map. If the beat was taken, that is the old value and not the one asked for.
    Point stored = point;
    editPoints ([&] (PointMap& p) {
        const auto [it, inserted] = p.insert ({ point.beat, point.value });
        stored.value = it->second; // an existing point stays as it was
    });
    selection.addToSelection (stored);
}

// The old point has to go first, because addPoint leaves an existing beat unchanged. The selection
// is cleared too, as it may hold the point with its old value; afterwards only the changed point
// is selected.
void AutomationPath::changePoint (double beat, double value)
{
    const double b = clampBeat (beat), v = clampValue (value);
    selection.deselectAll();
    editPoints ([&] (PointMap& p) { p.erase (b); });
    AutomationPath::addPoint (b, v);
}

void AutomationPath::deleteSelectedPoints()
{
    // Counts down because deselect shortens the list being walked.
    for (int i = selection.getNumSelected(); --i >= 0;)
    {
        const auto point = selection.getSelectedItem (i);
        // The points at the two ends of the range are never deleted, and they stay selected.
        if (point.beat == firstBeat || point.beat == maxBeat)
            continue;
        selection.deselect (point);
        editPoints ([&] (PointMap& p) { p.erase (point.beat); });
    }
}

// Moves the selected points by one step of the mouse. dragPoint moves along with each call, so the
// from and to arguments describe the movement since the previous step, not since the drag began.
// Returns false when the limits leave nothing to move.
bool AutomationPath::dragSelectedPoints (double fromBeat, double fromValue, double toBeat, double toValue)
{
    const Point wanted { dragPoint.beat + (toBeat - fromBeat), dragPoint.value + (toValue - fromValue) };
    // When neighbours are closer than the margins, the upper limit can fall below the lower one;
    // raising it keeps jlimit's range valid. With dragPoint at beat 4, an upper limit of 7.999 and
    // a step of 5 beats, the group moves 3.999.
    const Point clamped { juce::jlimit (dragMinBeat, juce::jmax (dragMinBeat, dragMaxBeat), wanted.beat),
                          juce::jlimit (dragMinValue, juce::jmax (dragMinValue, dragMaxValue), wanted.value) };
    const double dBeat = clamped.beat - dragPoint.beat, dValue = clamped.value - dragPoint.value;
    dragPoint = clamped;
    if (dBeat == 0.0 && dValue == 0.0)
        return false;

    // All selected points leave before any lands, so a point moved onto the old
    // beat of another selected point is not refused as a duplicate.
    std::vector<Point> moved;
    for (int i = selection.getNumSelected(); --i >= 0;)
    {
        const auto point = selection.getSelectedItem (i);
        // End points move in value only, so the envelope keeps covering its whole range.
        const bool endPoint = point.beat == firstBeat || point.beat == maxBeat;
        double value = point.value + dValue;
        // Rounding can leave a value a hair off the range's end. A gain of 0.00003 would read
        // about -90.5 dB, while the snapped 0 reads "Off".
        if (std::abs (value - minimum) < snapDistance)
            value = minimum;
        else if (std::abs (value - maximum) < snapDistance)
            value = maximum;
        moved.push_back ({ endPoint ? point.beat : point.beat + dBeat, value });
        editPoints ([&] (PointMap& p) { p.erase (point.beat); });
    }
    // The selection still holds the old positions; addPoint selects each point again at its new
    // one.
    selection.deselectAll();
    for (const auto& point : moved)
        AutomationPath::addPoint (point.beat, point.value);
    return true;
}

void AutomationPath::setPoints (const PointMap& newPoints) { setPointsQuietly (newPoints); }

// Both ends are included, and a reversed range erases nothing.
void AutomationPath::erasePointsBetween (double beatA, double beatB)
{
    editPoints ([&] (PointMap& p) {
        if (beatA <= beatB)
            p.erase (p.lower_bound (beatA), p.upper_bound (beatB));
    });
}

void AutomationPath::insertPoints (const PointMap& newPoints)
{
    // Inserting into a map keeps what is there: where a beat exists already, the present value
    // wins over the new one.
    editPoints ([&] (PointMap& p) { p.insert (newPoints.begin(), newPoints.end()); });
}

void AutomationPath::erasePointsFrom (double beat)
{
    editPoints ([&] (PointMap& p) {
        // The point at maxBeat survives: with points at 0, 4, 8 and 16 and a maxBeat of 16,
        // erasing from 4 leaves 0 and 16. From maxBeat onwards there is nothing to erase, and the
        // two bounds could be out of order.
        if (beat < maxBeat)
            p.erase (p.lower_bound (beat), p.lower_bound (maxBeat));
    });
}

// Takes the value in stored form; addSegment clamps it to the range.
void AutomationPath::setConstantValue (double storedValue)
{
    editPoints ([] (PointMap& p) { p.clear(); });
    AutomationPath::addSegment (0.0, storedValue, maxBeat, storedValue);
}

//==============================================================================
double AutomationPath::getValueAt (double beat) const
{
    // Audio thread too: reads the published copy, no lock.
    const double stored = publishedPoints.read ([this, beat] (const std::vector<Point>& pts) {
        // NaN marks "no points", so the default, which is already in natural units, can be
        // returned below without a conversion.
        if (pts.empty())
            return std::numeric_limits<double>::quiet_NaN();
        // Finds the first point at or after the beat. Before the first point and after the last
        // one, the envelope holds that point's value.
        const auto it = std::lower_bound (pts.begin(), pts.end(), beat,
                                          [] (const Point& p, double b) { return p.beat < b; });
        if (it == pts.begin())
            return pts.front().value;
        if (it == pts.end())
            return pts.back().value;
        if (it->beat == beat)
            return it->value;
        const auto& p0 = *(it - 1);
        // Interpolates in stored form, so logarithmic types glide by ratio: halfway between tempos
        // 100 and 144 lies 120, not 122. Beats in the map are distinct, so the divisor is not
        // zero.
        return p0.value + (beat - p0.beat) / (it->beat - p0.beat) * (it->value - p0.value);
    });
    if (std::isnan (stored))
        return getDefaultValue();
    return AutomationType::fromStored (controlType, stored);
}

// Returns a snapshot, so callers can walk the points without holding the lock.
AutomationPath::PointMap AutomationPath::getPoints() const
{
    const juce::ScopedLock sl (pointLock);
    return points;
}

int AutomationPath::getNumPoints() const
{
    const juce::ScopedLock sl (pointLock);
    return (int) points.size();
}

AutomationPath::Point AutomationPath::getFirstSelectedPoint() const
{
    return selection.getNumSelected() > 0 ? selection.getSelectedItem (0) : Point {};
}

void AutomationPath::setSelection (const Selection& newSelection) { selection = newSelection; }

// Changes the numbers but not the control type, so it suits points and a range that are still
// linear; a second call would take the logarithm twice. The range must be above zero and is
// converted first, because the repair of bad points uses the converted ends.
void AutomationPath::convertToLogarithmic()
{
    minimum = std::log10 (minimum);
    maximum = std::log10 (maximum);
    editPoints ([this] (PointMap& p) {
        // A value of 0 or below (a damaged file) has no logarithm: it goes to the range's end.
        for (auto& [beat, value] : p)
        {
            value = std::log10 (value);
            // log10 gives minus infinity for 0 and NaN for a negative value; neither is above 0,
            // so both become minimum. Only plus infinity becomes maximum.
            if (! std::isfinite (value))
                value = value > 0.0 ? maximum : minimum;
        }
    });
}

void AutomationPath::convertToLinear()
{
    minimum = std::pow (10.0, minimum);
    maximum = std::pow (10.0, maximum);
    editPoints ([] (PointMap& p) {
        for (auto& [beat, value] : p)
            value = std::pow (10.0, value);
    });
}

// Moves the end first, then the start. A path without points returns at once and keeps its old
// range.
void AutomationPath::setBeatRange (double newMax, double newFirst)
{
    if (getNumPoints() == 0)
        return;

    const double d = getDefaultStoredValue();
    double lastBeat = 0.0;
    {
        const juce::ScopedLock sl (pointLock);
        lastBeat = points.rbegin()->first;
    }
    if (lastBeat != newMax)
    {
        const double oldMax = maxBeat;
        editPoints ([&] (PointMap& p) {
            // Makes sure there is a point at the old end, so that stretching puts one exactly on
            // the new end.
            if (p.count (newMax) == 0 && p.count (oldMax) == 0)
                p[oldMax] = d;
            if (oldMax > 0.0)
            {
                // Stretch the envelope with its range.
                const double r = newMax / oldMax;
                // Keys in a map cannot be changed in place, so the stretched points are built
                // apart and swapped in. From 16 to 32 beats, r is 2 and a point at 4 lands on 8.
                PointMap scaled;
                for (const auto& [beat, value] : p)
                    scaled[beat * r] = value;
                p.swap (scaled);
            }
            else if (p.count (newMax) == 0)
            {
                // An empty range cannot be stretched: the envelope goes on at its last value.
                p[newMax] = p.rbegin()->second;
            }
        });
        // The start stretches by the same ratio as the points, so the first point stays on
        // firstBeat.
        if (oldMax > 0.0)
            firstBeat *= newMax / oldMax;
        maxBeat = newMax;
    }

    if (firstBeat != newFirst)
    {
        // A default envelope loses its old start point. Moving the start from 4 to 2 would
        // otherwise leave a point at 4 between the two ends, and isDefault would turn false.
        if (isDefault() && firstBeat != 0.0)
            editPoints ([&] (PointMap& p) { p.erase (firstBeat); });
        // Puts a point on the new start unless one is there. Past the last point it takes the last
        // value, and before the first point the default.
        editPoints ([&] (PointMap& p) {
            const auto after = p.lower_bound (newFirst);
            if (after != p.end() && after->first == newFirst)
                return;
            if (after == p.end())
                p[newFirst] = p.empty() ? d : p.rbegin()->second;
            else if (after == p.begin())
                p[newFirst] = d;
            else
            {
                const auto before = std::prev (after);
                // Takes the value the line already has there, so the shape does not change:
                // between (0, 1.0) and (8, 2.0), a start at 2 gets 1.25.
                p[newFirst] = before->second
                              + (newFirst - before->first) / (after->first - before->first) * (after->second - before->second);
            }
        });
        firstBeat = newFirst;
    }
}

AutomationPath::Stored AutomationPath::getStored() const
{
    return { controlType, minimum, maximum, firstBeat, maxBeat, getPoints(), editing, visible };
}

void AutomationPath::setStored (const Stored& s)
{
    controlType = s.controlType;
    minimum = s.minValue;
    maximum = s.maxValue;
    firstBeat = s.oneBeat;
    maxBeat = s.maxBeat;
    editing = s.editing;
    visible = s.visible;
    // The selected points belong to the envelope being replaced.
    selection.deselectAll();
    setPointsQuietly (s.points);
}

//==============================================================================
float AutomationPath::beatToX (double beat) const
{
    // Beats count from the clip's start, so that is added before the conversion to time. A time of
    // 3 s at 0.01 s per pixel with an origin of 20 gives x 320. The limits keep the cast to float
    // in range at extreme zoom.
    const double x = xOrigin + playHead().beatToTime (beat + clipStartBeat) / secondsPerPixel;
    return (float) juce::jlimit ((double) -std::numeric_limits<float>::max(), (double) std::numeric_limits<float>::max(), x);
}

double AutomationPath::xToBeat (float x) const
{
    return playHead().timeToBeat ((x - xOrigin) * secondsPerPixel) - clipStartBeat;
}

float AutomationPath::valueToY (double storedValue) const
{
    const double range = getRange();
    // Minimum lies at the bottom. In bounds 100 pixels high from y 0, the area runs from 10 to 90,
    // so a volume of 1.0 in 0 to 2 lands on y 50. A range of zero draws at the bottom instead of
    // dividing by zero.
    const double fraction = range != 0.0 ? (storedValue - minimum) / range : 0.0;
    return (float) (drawTop + drawHeight - fraction * drawHeight);
}

double AutomationPath::yToValue (float y) const
{
    // The result is not limited, so a mouse above the area gives more than maximum; addPoint
    // clamps it. Before the first paint the height is 0 and minimum is returned.
    return drawHeight > 0.0f ? maximum - (y - drawTop) / drawHeight * getRange() : minimum;
}

AutomationPath::Point AutomationPath::screenToPoint (juce::Point<float> p) const { return { xToBeat (p.x), yToValue (p.y) }; }

juce::Point<float> AutomationPath::pointToScreen (Point p) const { return { beatToX (p.beat), valueToY (p.value) }; }

juce::Point<float> AutomationPath::getSelectedPointPosition() const
{
    return hasSelection() ? pointToScreen (getFirstSelectedPoint()) : juce::Point<float>();
}

void AutomationPath::draw (juce::Graphics& g, juce::Rectangle<int> bounds, double spp, double clipStart, int x0)
{
    const auto h = (float) bounds.getHeight();
    // The geometry has to be stored before any point is converted, since pointToScreen reads these
    // fields.
    drawTop = (float) bounds.getY() + drawTopFraction * h;
    drawHeight = pointAreaScale * h;
    secondsPerPixel = spp > 0.0 ? spp : 1.0;
    clipStartBeat = clipStart;
    xOrigin = x0;

    envelopeOutline.clear();
    handleOutline.clear();
    const auto pts = getPoints();
    const float rightLimit = (float) bounds.getRight() + drawBeyondRight;

    std::vector<std::pair<Point, juce::Point<float>>> drawn;
    for (const auto& [beat, value] : pts)
    {
        const juce::Point<float> s = pointToScreen ({ beat, value });
        if (drawn.empty())
            envelopeOutline.startNewSubPath (s);
        else if (s.x > rightLimit)
        {
            // Cuts the segment where it crosses the limit. From (900, 50) to (1100, 70) with the
            // limit at 1010, t is 0.55 and the line ends at y 61. The point beyond is not added to
            // drawn, so it gets no handle.
            const auto prev = drawn.back().second;
            const float t = (rightLimit - prev.x) / (s.x - prev.x);
            envelopeOutline.lineTo (rightLimit, prev.y + t * (s.y - prev.y));
            break;
        }
        else
            envelopeOutline.lineTo (s);
        drawn.push_back ({ { beat, value }, s });
    }

    if (showPoints)
    {
        for (size_t i = 0; i < drawn.size(); ++i)
        {
            const auto& [point, s] = drawn[i];
            const bool selected = selection.isSelected (point);
            const float w = selected ? selectedHandleSize : handleSize;
            float left = s.x - w / 2.0f;
            // Other handles are centred on their point; the first starts at its point and the last
            // ends at it, so neither sticks out past the envelope's ends.
            if (i == 0)
                left = s.x;
            else if (point.beat == maxBeat)
                left = s.x - w;
            handleOutline.addRectangle (left, s.y - w / 2.0f, w, w);
            if (i > 0 && selected && selection.isSelected (drawn[i - 1].first))
            {
                handleOutline.startNewSubPath (drawn[i - 1].second);
                handleOutline.lineTo (s);
            }
        }
    }

    g.setColour (getTypeColour (controlType).withMultipliedAlpha (editing ? 1.0f : 0.5f));
    g.strokePath (envelopeOutline, juce::PathStrokeType (outlineWidth));
    if (! handleOutline.isEmpty())
        g.strokePath (handleOutline, juce::PathStrokeType (outlineWidth));
}

bool AutomationPath::hitTest (juce::Point<float> mouse, juce::Point<float>& pointOut) const
{
    if (envelopeOutline.isEmpty())
        return false;
    // Writes pointOut even when the distance test then fails, so callers should use it only after
    // a true result.
    envelopeOutline.getNearestPoint (mouse, pointOut);
    return pointOut.getDistanceFrom (mouse) < outlineHitDistance;
}

std::vector<AutomationPath::Point> AutomationPath::touchedPoints (juce::Point<float> mouse) const
{
    juce::Point<float> q;
    if (envelopeOutline.isEmpty())
        return {};
    envelopeOutline.getNearestPoint (mouse, q);
    if (q.getDistanceFrom (mouse) >= nearPointDistance)
        return {};

    const auto pts = getPoints();
    if (pts.empty())
        return {};
    // The touched spot on the outline is turned back into a beat to find the points on either side
    // of it.
    const auto after = pts.lower_bound (xToBeat (q.x));
    if (after == pts.begin() || after == pts.end())
    {
        // Off either end there is only one candidate, and only its vertical distance counts.
        const auto it = after == pts.end() ? std::prev (pts.end()) : after;
        if (std::abs (q.y - valueToY (it->second)) < nearInnerPointDistance)
            return { { it->first, it->second } };
        return {};
    }
    const auto before = std::prev (after);
    const bool outerSegment = before == pts.begin() || std::next (after) == pts.end();
    const float limit = outerSegment ? nearPointDistance : nearInnerPointDistance;
    // The left point is tried first, so it wins when both are within reach. If neither is, the
    // touch means the segment and both its ends are returned.
    for (const auto& it : { before, after })
        if (q.getDistanceFrom (pointToScreen ({ it->first, it->second })) < limit)
            return { { it->first, it->second } };
    return { { before->first, before->second }, { after->first, after->second } };
}

bool AutomationPath::findPointNear (juce::Point<float> mouse, Point& pointOut) const
{
    const auto touched = touchedPoints (mouse);
    // A touched segment gives two points and counts as no point here.
    if (touched.size() != 1)
        return false;
    pointOut = touched.front();
    return true;
}

// Without toggle, pressing on something already selected keeps the whole selection, so a group can
// be dragged; pressing elsewhere on the envelope selects only what was hit. With toggle, a fully
// selected hit is removed and a partly selected one is completed. Returns whether anything is
// selected afterwards.
bool AutomationPath::mouseDownOnPoints (juce::Point<float> mouse, bool toggle)
{
    const auto hit = touchedPoints (mouse);
    if (hit.empty())
        return false;

    const bool allSelected = std::all_of (hit.begin(), hit.end(), [this] (const Point& p) { return selection.isSelected (p); });
    if (toggle)
    {
        if (allSelected)
        {
            for (const auto& p : hit)
                selection.deselect (p);
            return selection.getNumSelected() > 0;
        }
    }
    else if (! allSelected)
        selection.deselectAll();

    for (const auto& p : hit)
        selection.addToSelection (p);
    return true;
}

// Works out how far the start point may travel, on behalf of the whole selection. The limits are
// expressed at start, which may lie between points, so each point's room is shifted by its
// distance from it.
void AutomationPath::beginSelectionDrag (Point start)
{
    dragPoint = start;
    dragMinBeat = firstBeat;
    dragMaxBeat = maxBeat - dragMargin;
    dragMaxValue = maximum;
    dragMinValue = minimum;

    const auto pts = getPoints();
    for (int i = 0; i < selection.getNumSelected(); ++i)
    {
        const auto p = selection.getSelectedItem (i);
        const auto it = pts.find (p.beat);
        if (it != pts.end())
        {
            if (it != pts.begin())
            {
                const auto prev = std::prev (it);
                // With a selected point at 4, an unselected one at 2 and the drag started at 5,
                // the lower limit is 5 - (4 - 2) + 0.001 = 3.001.
                if (! selection.isSelected ({ prev->first, prev->second }))
                    dragMinBeat = juce::jmax (dragMinBeat, start.beat - (p.beat - prev->first) + dragMargin);
            }
            const auto next = std::next (it);
            if (p.beat != maxBeat && next != pts.end() && ! selection.isSelected ({ next->first, next->second }))
                dragMaxBeat = juce::jmin (dragMaxBeat, next->first - p.beat + start.beat - dragMargin);
        }
        // The tightest point decides, so the group keeps its shape within the range. With selected
        // gains of 1.0 and 1.5, a maximum of 2.0 and a start at 1.0, the upper limit is 1.5.
        dragMinValue = juce::jmax (dragMinValue, start.value - (p.value - minimum));
        dragMaxValue = juce::jmin (dragMaxValue, maximum - p.value + start.value);
    }
}

//==============================================================================
juce::String AutomationPath::getTypeName (int type, int songIndex)
{
    if (type == AutomationType::volume && songIndex != -1)
        return songVolumeName;
    return infoFor (type).name;
}

juce::String AutomationPath::getShortTypeName (int type) { return infoFor (type).shortName; }

juce::Colour AutomationPath::getTypeColour (int type) { return juce::Colour (infoFor (type).colour); }

// Sets unit on every path: a gain of 2.0 gives about 6.02 in decibels, and a stored frequency of
// 3.0 gives 1000 in hertz.
double AutomationPath::toDisplayValue (double storedValue, int& unit) const
{
    switch (infoFor (controlType).kind)
    {
        case Kind::gain:
            unit = decibels;
            return gainToDecibels (storedValue);
        case Kind::frequency:
            unit = hertz;
            return std::pow (10.0, storedValue);
        case Kind::tempo:
            unit = noUnit;
            return std::pow (10.0, storedValue);
        case Kind::other:
            break;
    }
    unit = noUnit;
    return storedValue;
}

double AutomationPath::fromDisplayValue (double displayValue) const
{
    switch (infoFor (controlType).kind)
    {
        case Kind::gain:
        {
            const double g = std::pow (10.0, displayValue / 20.0);
            // Limits what was typed: 10 dB is a gain of about 3.16 and becomes 2.0, while -90 dB
            // lies below silentGain and becomes a true 0.
            return g > maxGain ? maxGain : (g < silentGain ? 0.0 : g);
        }
        case Kind::frequency:
            // The displayed frequency must be above zero and is not limited to the path's range.
            return std::log10 (displayValue);
        case Kind::tempo:
            return std::log10 (juce::jlimit (minTempo, maxTempo, displayValue));
        case Kind::other:
            break;
    }
    return displayValue;
}

juce::String AutomationPath::formatValue (double v, bool withSign) const
{
    switch (infoFor (controlType).kind)
    {
        case Kind::gain:
        {
            if (v <= 0.0)
                return "Off";
            // Rounded first, so that a hair below 0 dB does not read "-0.0".
            const double db = std::round (gainToDecibels (v) * 10.0) / 10.0;
            // Rounding -0.04 dB gives a negative zero. It compares equal to 0.0, so the plain zero
            // is printed instead, and without a plus sign.
            return juce::String (withSign && db > 0.0 ? "+" : "") + juce::String (db == 0.0 ? 0.0 : db, 1);
        }
        case Kind::frequency:
            // The tiny lift keeps a stored log10 (440) from reading 439.
            return juce::String ((juce::int64) std::trunc (std::pow (10.0, v) * (1.0 + 1e-12)));
        case Kind::tempo:
            return juce::String (std::pow (10.0, v), 1);
        case Kind::other:
            break;
    }
    return {};
}

namespace
{
juce::String valuePrefix (int type)
{
    if (AutomationType::isGain (type))
        return type == AutomationType::volume ? "Volume: " : "Gain: ";
    if (AutomationType::isFrequency (type))
        return "Freq: ";
    return type == AutomationType::masterTempo ? "Tempo: " : "";
}

juce::String valueSuffix (int type, bool off)
{
    if (AutomationType::isGain (type))
        return off ? "" : " dB";
    if (AutomationType::isFrequency (type))
        return " Hz";
    return type == AutomationType::masterTempo ? " BPM" : "";
}

bool hasValueText (int type)
{
    return AutomationType::isGain (type) || AutomationType::isFrequency (type) || type == AutomationType::masterTempo;
}
} // namespace

// A gain of 2.0 reads "Gain: +6.0 dB" and a volume of 0 reads "Volume: Off", without a unit. Types
// that are not a gain, a frequency or the tempo give an empty text.
juce::String AutomationPath::getValueText (Point point) const
{
    if (! hasValueText (controlType))
        return {};
    return valuePrefix (controlType) + formatValue (point.value, true)
           + valueSuffix (controlType, AutomationType::isGain (controlType) && point.value <= 0.0);
}

juce::String AutomationPath::getSelectionValueText() const
{
    if (! hasValueText (controlType) || selection.getNumSelected() == 0)
        return {};
    double lo = selection.getSelectedItem (0).value, hi = lo;
    for (const auto& p : selection)
    {
        lo = juce::jmin (lo, p.value);
        hi = juce::jmax (hi, p.value);
    }
    // Equal values read as a single one; the beat passed is unused by getValueText. Otherwise the
    // unit comes once at the end, as in "Gain: Off to +6.0 dB".
    if (lo == hi)
        return getValueText ({ 0.0, lo });
    const bool hiOff = AutomationType::isGain (controlType) && hi <= 0.0;
    return valuePrefix (controlType) + formatValue (lo, true) + " to " + formatValue (hi, true)
           + valueSuffix (controlType, hiOff);
}

namespace
{
struct DefaultEnvelope
{
    int type;
    double minimum, maximum; // natural units
};

// Ranges are in natural units; the constructor converts them, so the mid frequency's 50 to 10000
// is stored as about 1.7 to 4.0.
constexpr DefaultEnvelope defaultEnvelopes[] = {
    { AutomationType::volume, 0.0, 2.0 },          { AutomationType::lowGain, 0.0, 2.0 },
    { AutomationType::midGain, 0.0, 2.0 },         { AutomationType::midFrequency, 50.0, 10000.0 },
    { AutomationType::highGain, 0.0, 2.0 },
};
} // namespace

void addDefaultEnvelopes (AutomationPathArray& paths, double lastBeat)
{
    for (const auto& e : defaultEnvelopes)
        paths.add (new AutomationPath (e.type, e.minimum, e.maximum, 0.0, lastBeat));
}

AutomationPath::Ptr findAutomationPath (const AutomationPathArray& paths, int controlType)
{
    // The array stays locked during the walk, and the returned pointer takes its reference before
    // the lock is released, so the path lives on even if it is then removed from the list.
    const juce::ScopedLock sl (paths.getLock());
    for (auto* p : paths)
        if (p->getControlType() == controlType)
            return p;
    return nullptr;
}
