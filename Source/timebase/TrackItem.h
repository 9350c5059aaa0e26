#pragma once

#include "timebase/AutomationPath.h"

#include <map>

class SongItem;
class TempoMap;

// A track with its automation paths, one per control type; the arrangement's
// master track is track type 0.
class TrackItem
{
public:
    using PathArray = AutomationPathArray;

    // Gets its default paths (createAutomationPaths).
    explicit TrackItem (int trackType);
    virtual ~TrackItem();

    int getTrackType() const { return trackType; }

    // Track type 0 first gets a TempoMap; every track then gets volume, low, mid
    // and high EQ gain and the mid EQ frequency, each over beats 0 to 360000.
    void createAutomationPaths();
    // The first path of that control type, or null.
    AutomationPath::Ptr getAutomationPath (int controlType) const;
    TempoMap* getTempoMap() const;
    void clearAutomationPaths();
    // Every path but the tempo map back to its default; the tempo map back to automatic.
    void resetAutomationPaths();
    void addAutomationPath (AutomationPath::Ptr);
    // The paths in order, for the session file.
    juce::Array<AutomationPath::Ptr> getAutomationPaths() const;

    static constexpr int masterTrack = 0;
    static constexpr double lastBeat = 360000.0;

private:
    int trackType;
    std::map<double, SongItem*> songs; // clip start beat to song, not owned
    PathArray paths;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackItem)
};
