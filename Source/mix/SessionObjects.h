#pragma once

#include "mix/SessionRecords.h"

#include <juce_core/juce_core.h>

#include <memory>

class SongItem;
class TrackItem;

// Between the session's records and the song items and tracks they describe.
namespace session
{
SongRecord recordFromSong (const SongItem&);
// A song item as the session stored it, with every older form converted. Its
// file is resolved against the session's folder; no library id, no clip id.
std::unique_ptr<SongItem> songFromRecord (const SongRecord&, const juce::File& sessionFolder);

PathRecord recordFromPath (const AutomationPath&);
TrackRecord recordFromTrack (const TrackItem&);
// Appends the record's paths to a track that holds none: a tempo path becomes
// the track's tempo map with its stored flag, which then rewrites the play head;
// a path the track must have and the record lacks gets its default.
void fillTrack (TrackItem&, const TrackRecord&);
} // namespace session
