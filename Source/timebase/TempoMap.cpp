/*
 * Keeps the master tempo curve and copies its edits to the play head. The path stores the base-10
 * logarithm of the BPM, which toBpm undoes. addSegment and addPoint pass on just what they added,
 * while the other point edits change the path first and then resend it all through syncPlayHead.
 * The mapChanged flag decides whether the map is the user's or is reset by resetToAutomatic, which
 * hands over to the arrangement when that has songs.
 */
#include "timebase/TempoMap.h"

#include "timebase/Timebase.h"

#include <cmath>

namespace
{
// Shared by all tempo maps and null while no arrangement is installed, so each use checks it.
TempoMapArrangement* arrangement = nullptr;

// A stored value of 2 gives 100 BPM.
double toBpm (double storedValue) { return std::pow (10.0, storedValue); }
} // namespace

void TempoMap::setArrangement (TempoMapArrangement* a) { arrangement = a; }

TempoMap::TempoMap (Timebase* head)
    : AutomationPath (AutomationType::masterTempo, minBpm, maxBpm, 0.0, lastBeat),
      playHead (head != nullptr ? head : Timebase::getInstance())
{
    playHead->setTempoRamp (0.0, defaultBpm, lastBeat, defaultBpm);
}

TempoMap::~TempoMap() = default;

void TempoMap::restoreDefault() { toggleMapChanged(); }

void TempoMap::addSegment (double beatA, double valueA, double beatB, double valueB)
{
    AutomationPath::addSegment (beatA, valueA, beatB, valueB);
    // The play head gets what the path stored (clamped to 60-180 BPM), so that
    // playback matches what the map shows and what a reload of it gives.
    const double start = juce::jmax (beatA, getFirstBeat());
    const double bpmA = toBpm (clampValue (valueA)), bpmB = toBpm (clampValue (valueB));
    // start lies past beatB when the beats are reversed or the segment ends before the path's
    // first beat; the ends then go in as single points.
    if (start <= beatB)
        playHead->setTempoRamp (start, bpmA, beatB, bpmB);
    else
    {
        playHead->setTempoPoint (start, bpmA);
        playHead->setTempoPoint (beatB, bpmB);
    }
}

void TempoMap::addPoint (double beat, double value)
{
    AutomationPath::addPoint (beat, value);
    const double b = clampBeat (beat);
    const auto pts = getPoints();
    // The value is read back from the path, so the play head gets what was stored, and nothing if
    // no point exists at that beat.
    if (const auto it = pts.find (b); it != pts.end())
        playHead->setTempoPoint (b, toBpm (it->second));
}

void TempoMap::changePoint (double beat, double value)
{
    AutomationPath::changePoint (beat, value);
    syncPlayHead();
}

void TempoMap::deleteSelectedPoints()
{
    AutomationPath::deleteSelectedPoints();
    syncPlayHead();
}

bool TempoMap::dragSelectedPoints (double fromBeat, double fromValue, double toBeat, double toValue)
{
    if (! AutomationPath::dragSelectedPoints (fromBeat, fromValue, toBeat, toValue))
        return false;
    syncPlayHead();
    return true;
}

void TempoMap::setShowPoints (bool shouldShow) { showPoints = shouldShow && mapChanged; }

void TempoMap::setPoints (const PointMap& newPoints)
{
    AutomationPath::setPoints (newPoints);
    syncPlayHead();
}

void TempoMap::erasePointsBetween (double beatA, double beatB)
{
    AutomationPath::erasePointsBetween (beatA, beatB);
    syncPlayHead();
}

void TempoMap::insertPoints (const PointMap& newPoints)
{
    AutomationPath::insertPoints (newPoints);
    syncPlayHead();
}

void TempoMap::setMapChanged (bool changed)
{
    setMapChangedQuietly (changed);
    deselectAll();
    // The flag is already set here. Clearing it discards the user's map, while setting it keeps
    // the points and only notifies.
    if (! changed)
        resetToAutomatic();
    else if (arrangement != nullptr)
        arrangement->notifyTempoMapChanged();
}

void TempoMap::setMapChangedQuietly (bool changed)
{
    mapChanged = changed;
    showPoints = changed;
}

void TempoMap::resetToAutomatic()
{
    if (arrangement != nullptr && arrangement->hasSongs())
    {
        arrangement->rebuildTempoMap();
        return;
    }
    // The base version is named explicitly: this class's own restoreDefault would toggle
    // mapChanged again.
    AutomationPath::restoreDefault();
    syncPlayHead();
}

void TempoMap::syncPlayHead()
{
    // Read before any tempo changes and put back at the end, since the same time can fall on
    // another beat under new tempos.
    const double keptBeat = playHead->getBeat();
    const auto pts = getPoints();
    // Points before beat 0 are not sent, and without later ones the play head's tempos stay as
    // they are.
    auto it = pts.lower_bound (0.0);
    if (it != pts.end())
    {
        // Values from a file are not clamped by the path's edits; the play head
        // never gets a tempo outside the map's range.
        if (std::next (it) == pts.end())
            playHead->setTempoPoint (it->first, toBpm (clampValue (it->second)));
        // Each neighbouring pair becomes one ramp: points at 0, 8 and 16 give 0 to 8 and 8 to 16.
        // A single point has no pair and is sent above.
        for (auto next = std::next (it); next != pts.end(); it = next++)
            playHead->setTempoRamp (it->first, toBpm (clampValue (it->second)), next->first,
                                    toBpm (clampValue (next->second)));
    }
    playHead->setBeatPosition (keptBeat);
}
