/*
 * Gives the records equality by value, from the document down through the arrangement, songs, mix
 * settings and track to the single paths. Floating-point values are compared exactly, with no
 * tolerance. A field added to a record must be added to both sides of its comparison, or records
 * that differ in it will count as equal.
 */
#include "mix/SessionRecords.h"

#include <tuple>

namespace session
{
namespace
{
bool sameStored (const AutomationPath::Stored& a, const AutomationPath::Stored& b)
{
    return std::tie (a.controlType, a.minValue, a.maxValue, a.oneBeat, a.maxBeat, a.points, a.editing, a.visible)
           == std::tie (b.controlType, b.minValue, b.maxValue, b.oneBeat, b.maxBeat, b.points, b.editing, b.visible);
}
} // namespace

bool PathRecord::operator== (const PathRecord& o) const
{
    // Equal stored values are not enough: a path still waiting for a conversion differs from one
    // that is not.
    return sameStored (stored, o.stored) && conversion == o.conversion && mapChanged == o.mapChanged;
}

bool SongRecord::operator== (const SongRecord& o) const
{
    return std::tie (info, gain, pitch, hasBeatGrid, beatVector, bpmVector, oneBeatIndex, lastBarIndex, pathsForm, paths)
           == std::tie (o.info, o.gain, o.pitch, o.hasBeatGrid, o.beatVector, o.bpmVector, o.oneBeatIndex,
                        o.lastBarIndex, o.pathsForm, o.paths);
}

bool MixInfoRecord::operator== (const MixInfoRecord& o) const
{
    // The inherited engine fields are listed along with the playlist, so no comparison of the base
    // type is needed.
    return std::tie (MixPoints, MixLengths, Scratches, CueAdjusts, FadeInTypes, FadeOutTypes, CrossfadeLinks,
                     ScratchVolumes, playlist)
           == std::tie (o.MixPoints, o.MixLengths, o.Scratches, o.CueAdjusts, o.FadeInTypes, o.FadeOutTypes,
                        o.CrossfadeLinks, o.ScratchVolumes, o.playlist);
}

bool TrackRecord::operator== (const TrackRecord& o) const
{
    return trackType == o.trackType && paths == o.paths;
}

bool ArrangementRecord::operator== (const ArrangementRecord& o) const
{
    // The track is compared even when both flags are false.
    return std::tie (songs, selectedMix, mixInfo, hasMasterTrack, masterTrack)
           == std::tie (o.songs, o.selectedMix, o.mixInfo, o.hasMasterTrack, o.masterTrack);
}

bool DocumentRecord::operator== (const DocumentRecord& o) const
{
    return std::tie (applicationName, versionString, versionNumber, hasArrangement, arrangement)
           == std::tie (o.applicationName, o.versionString, o.versionNumber, o.hasArrangement, o.arrangement);
}
} // namespace session
