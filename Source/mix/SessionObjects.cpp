/*
 * Builds live songs, paths and tracks from records and takes records from them. Taking a record is
 * a plain copy of values; building is where the older forms end. Conversions that the format
 * reader marked are applied to each path after its stored values are in, and a song's PathsForm
 * decides which paths it gets. A song needs its beats before its paths, because the crossfade lane
 * is made with the last beat.
 */
#include "mix/SessionObjects.h"

#include "library/SongItem.h"
#include "timebase/TempoMap.h"
#include "timebase/TrackItem.h"

#include <algorithm>

namespace session
{
namespace
{
void applyConversion (AutomationPath& path, PathRecord::Conversion conversion)
{
    if (conversion == PathRecord::Conversion::toLogarithmic)
        path.convertToLogarithmic();
    else if (conversion == PathRecord::Conversion::toLinear)
        path.convertToLinear();
}

AutomationPath::Ptr plainPath (const PathRecord& record)
{
    const auto& s = record.stored;
    AutomationPath::Ptr path (new AutomationPath (s.controlType, 0.0, 1.0, s.oneBeat, s.maxBeat));
    // The stored values must be in place before the conversion, which works on the values the path
    // holds at that moment.
    path->setStored (s);
    applyConversion (*path, record.conversion);
    return path;
}
} // namespace

PathRecord recordFromPath (const AutomationPath& path)
{
    PathRecord record;
    record.stored = path.getStored();
    // Only a tempo map has this flag; for other paths the record keeps its default of false.
    if (auto* map = dynamic_cast<const TempoMap*> (&path))
        record.mapChanged = map->isMapChanged();
    return record;
}

SongRecord recordFromSong (const SongItem& song)
{
    SongRecord record;
    record.info = song.getInfo();
    record.gain = song.getGain();
    record.pitch = song.getPitch();
    record.beatVector = song.getBeatVector();
    record.bpmVector = song.getBpmVector();
    record.oneBeatIndex = song.getOneBeatIndex();
    record.lastBarIndex = song.getLastBarIndex();
    // The cast is there to reach the path list of a const song; the list is only read, under its
    // own lock, which is held until the record is returned.
    auto& paths = const_cast<SongItem&> (song).getAutomationPaths();
    const juce::ScopedLock sl (paths.getLock());
    for (auto* path : paths)
        record.paths.push_back (recordFromPath (*path));
    return record;
}

std::unique_ptr<SongItem> songFromRecord (const SongRecord& record, const juce::File& sessionFolder)
{
    auto song = std::make_unique<SongItem>();
    song->setSessionInfo (record.info, sessionFolder);
    song->setGain (record.gain);
    song->setPitch (record.pitch);
    if (record.hasBeatGrid)
        song->setBeatGrid (record.beatVector, record.bpmVector, record.oneBeatIndex, record.lastBarIndex);
    else
        song->buildBeatVector();

    auto& paths = song->getAutomationPaths();
    // Asked for after the grid has been set or built above, since the answer depends on the song's
    // beats.
    const double lastBeat = song->getLastBeat (false);
    switch (record.pathsForm)
    {
        case SongRecord::PathsForm::fromGain:
            // The gain was a plain factor then: it becomes the song volume envelope.
            song->createDefaultAutomation();
            if (auto volume = song->getAutomationPath (AutomationType::volume))
                volume->setConstantValue (record.gain);
            // The factor now lives in the envelope, so the gain goes back to 1. A stored gain of
            // 0.5 gives a constant volume of 0.5 at gain 1.0; leaving both at 0.5 would apply it
            // twice.
            song->setGain (1.0f);
            break;

        case SongRecord::PathsForm::plainThenLane:
            for (const auto& p : record.paths)
                paths.add (plainPath (p));
            // These files hold no lane, so a new one is added behind the stored paths. The true
            // stands where the typed form passes the stored visible flag.
            paths.add (new CrossfadesPath (song.get(), lastBeat, true));
            break;

        case SongRecord::PathsForm::typed:
            for (const auto& p : record.paths)
            {
                if (p.stored.controlType == AutomationType::crossfades)
                {
                    // The lane needs the song itself, which plainPath does not have, so it is
                    // built here and then given its stored values.
                    AutomationPath::Ptr lane (new CrossfadesPath (song.get(), lastBeat, p.stored.visible));
                    lane->setStored (p.stored);
                    paths.add (lane);
                }
                else
                {
                    paths.add (plainPath (p));
                }
            }
            break;
    }
    return song;
}

TrackRecord recordFromTrack (const TrackItem& track)
{
    TrackRecord record;
    record.trackType = track.getTrackType();
    for (const auto& path : track.getAutomationPaths())
        record.paths.push_back (recordFromPath (*path));
    return record;
}

void fillTrack (TrackItem& track, const TrackRecord& record)
{
    for (const auto& p : record.paths)
    {
        if (p.stored.controlType != AutomationType::masterTempo)
        {
            track.addAutomationPath (plainPath (p));
            continue;
        }
        auto* map = new TempoMap();
        // The raw pointer is used after this call, so the code relies on the track keeping the map
        // alive.
        track.addAutomationPath (map);
        map->setStored (p.stored);
        applyConversion (*map, p.conversion);
        // Comes after the values and the conversion, so the record's flag stands whatever those
        // calls did to it.
        map->setMapChanged (p.mapChanged);
        map->syncPlayHead();
    }

    // A file that lacks one of the track's own paths gets its default, so the
    // master track always has its tempo map and envelopes.
    const auto missing = [&track] (const AutomationPath::Ptr& p) {
        return track.getAutomationPath (p->getControlType()) == nullptr;
    };
    // A temporary track of the same type supplies the defaults. The list is copied, so its paths
    // outlive that track. If the record held a tempo path alone, the other default paths are added
    // and the default tempo map is not.
    const auto own = TrackItem (track.getTrackType()).getAutomationPaths();
    if (std::any_of (own.begin(), own.end(), missing))
    {
        for (const auto& p : own)
            if (missing (p))
                track.addAutomationPath (p);
    }
    // Making the defaults reset the play head's tempo.
    if (auto* map = track.getTempoMap())
        map->syncPlayHead();
}
} // namespace session
