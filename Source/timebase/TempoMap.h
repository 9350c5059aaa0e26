#pragma once

#include "timebase/TempoArithmetic.h"
#include "timebase/AutomationPath.h"

class Timebase;

// What a tempo map needs of the arrangement that holds it. The one arrangement
// installs itself with TempoMap::setArrangement and removes itself on deletion.
class TempoMapArrangement
{
public:
    virtual ~TempoMapArrangement() = default;
    virtual bool hasSongs() = 0;
    // Rebuilds the automatic map from song 0 (forced), with notification.
    virtual void rebuildTempoMap() = 0;
    // Tells the listeners that the master tempo path changed (track -1, type 0).
    virtual void notifyTempoMapChanged() = 0;
};

// The master tempo of the whole mix (control type 0 of the master track). Every
// edit is mirrored into the play head's tempo points, so what the master track
// shows is what plays. "MapChanged" false: the map follows the songs (rebuilt by
// the arrangement); true: the user edited it.
//
// Message thread only.
class TempoMap : public AutomationPath
{
public:
    // Mirrors into the given play head (the process-wide one by default).
    explicit TempoMap (Timebase* playHead = nullptr);

    static void setArrangement (TempoMapArrangement*);

    ~TempoMap() override;
    // Toggles "MapChanged".
    void restoreDefault() override;
    bool isDefault() const override { return ! mapChanged; }
    bool isEditable() const override { return mapChanged; }
    void addSegment (double beatA, double valueA, double beatB, double valueB) override;
    void addPoint (double beat, double value) override;
    void changePoint (double beat, double value) override;
    void deleteSelectedPoints() override;
    bool dragSelectedPoints (double fromBeat, double fromValue, double toBeat, double toValue) override;
    // Handles only on an edited map.
    void setShowPoints (bool) override;
    void setPoints (const PointMap&) override;
    void erasePointsBetween (double beatA, double beatB) override;
    void insertPoints (const PointMap&) override;

    bool isMapChanged() const { return mapChanged; }
    void setMapChanged (bool);
    // Undo: the flag and the handles only.
    void setMapChangedQuietly (bool);
    void toggleMapChanged() { setMapChanged (! mapChanged); }
    // No songs: back to a constant 120 BPM; otherwise the arrangement rebuilds the map.
    void resetToAutomatic();
    // Rewrites the play head's tempo points from this map, keeping its beat.
    void syncPlayHead();

    Timebase& getPlayHead() const { return *playHead; }

    static constexpr double minBpm = 60.0, maxBpm = 180.0, defaultBpm = tempo::defaultBpm;
    static constexpr double lastBeat = 360000.0;

private:
    void putConstantTempo();

    Timebase* playHead;
    bool mapChanged = false;

    JUCE_LEAK_DETECTOR (TempoMap)
};
