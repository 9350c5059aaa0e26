#pragma once

#include "mix/SynthEngineMixInfo.h"
#include "timebase/AutomationPath.h"
#include "quicktypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A session file as plain values: what the reader fills completely before
// anything is applied to the arrangement, and what the writer writes. Older
// forms are already converted here except where the conversion needs the song
// item itself (the beat grid and default paths of old songs).
namespace session
{
// The class versions written; the reader takes every version from 0 up to these.
namespace version
{
constexpr int archive = 5;
constexpr int document = 1;
constexpr int arrangement = 1;
constexpr int song = 6;
constexpr int songInfo = 4;
constexpr int mixInfo = 5;
constexpr int track = 0;
constexpr int automation = 4;
} // namespace version

constexpr const char* applicationName = "Quillmoor Torvo!";
constexpr uint32_t versionNumber = 66072;

struct PathRecord
{
    // What an older file's values still need once the path exists.
    enum class Conversion
    {
        none,
        toLogarithmic, // old tempo paths stored plain BPM
        toLinear       // old EQ gain paths stored logarithms
    };

    AutomationPath::Stored stored; // stored.controlType is the path's type
    Conversion conversion = Conversion::none;
    bool mapChanged = false; // the master tempo map's flag (control type 0 of the track)

    bool operator== (const PathRecord&) const;
};

struct SongRecord
{
    // How the song's automation paths are given.
    enum class PathsForm
    {
        typed,         // each path with its control type; type -2 is the crossfade lane
        plainThenLane, // plain paths, then a new crossfade lane is appended
        fromGain       // none: default paths, the song volume constant at the stored gain
    };

    songinfo_t info;
    float gain = 1.0f;
    float pitch = 1.0f;
    bool hasBeatGrid = true; // otherwise the grid is built from the bar lines
    std::vector<int32_t> beatVector;
    std::vector<float> bpmVector;
    int32_t oneBeatIndex = 0;
    int32_t lastBarIndex = 0;
    PathsForm pathsForm = PathsForm::typed;
    std::vector<PathRecord> paths;

    bool operator== (const SongRecord&) const;
};

// The mix settings in their engine form, as stored.
struct MixInfoRecord : SynthEngineMixInfo
{
    // Files of the first two versions list their songs here instead of in the arrangement.
    std::vector<songinfo_t> playlist;

    bool operator== (const MixInfoRecord&) const;
};

struct TrackRecord
{
    int32_t trackType = 0;
    std::vector<PathRecord> paths;

    bool operator== (const TrackRecord&) const;
};

struct ArrangementRecord
{
    std::vector<SongRecord> songs;
    int32_t selectedMix = -1;
    MixInfoRecord mixInfo;
    bool hasMasterTrack = true; // the first version kept the master track as it was
    TrackRecord masterTrack;

    bool operator== (const ArrangementRecord&) const;
};

struct DocumentRecord
{
    std::string applicationName = session::applicationName;
    std::string versionString;
    uint32_t versionNumber = session::versionNumber;
    // The first version had no arrangement record: its songs are the mix
    // settings' playlist and the selection is made with a message.
    bool hasArrangement = true;
    ArrangementRecord arrangement;

    bool operator== (const DocumentRecord&) const;
};
} // namespace session
