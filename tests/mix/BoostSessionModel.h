/*
 * Describes a session as plain structs whose serialize() templates serve reading and writing
 * alike, because the archive's & operator loads or stores depending on its type. A document leads
 * to its arrangement, and from there to the songs, the mix data and the master track. The order of
 * the & chains is the order of elements in the file, and the names are their tags, so both have to
 * stay as they are. Lists of songs and paths are handled by hand as a count followed by the items.
 */
#pragma once

// The session's records as Boost.Serialization declares them, with the class
// versions and settings of the file form: an independent reader (and, for the
// benchmark, Boost's own writer) of the same files.

#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include <map>
#include <string>
#include <vector>

namespace boost_session
{
using boost::serialization::make_nvp;

struct SongInfo
{
    std::wstring track, artist, album, name, path, created, keyName, comments, genre;
    int keyIndex = -1, grooveMode = 2, inProgress = 0, index = -1;
    long long length = 0, beatoffset = 0, cuepoint = 0;
    double beattime = 0;
    std::vector<int> barVector;
    short peak = 0;
    unsigned bits = 0, rate = 0, channels = 0;

    template <class A>
    void serialize (A& ar, unsigned)
    {
        // The album has two elements in the sequence. Both are written with the same value, and on
        // reading the second replaces the first; leaving one out would put the following fields
        // out of step with the file.
        ar& make_nvp ("track", track) & make_nvp ("artist", artist) & make_nvp ("album", album)
            & make_nvp ("location.name", name) & make_nvp ("location.path", path)
            & make_nvp ("dateTimeCreated", created) & make_nvp ("keyName", keyName)
            & make_nvp ("keyIndex", keyIndex) & make_nvp ("album", album) & make_nvp ("comments", comments)
            & make_nvp ("genre", genre) & make_nvp ("grooveMode", grooveMode) & make_nvp ("inProgress", inProgress)
            & make_nvp ("length", length) & make_nvp ("beatoffset", beatoffset) & make_nvp ("beattime", beattime)
            & make_nvp ("cuepoint", cuepoint) & make_nvp ("index", index) & make_nvp ("barVector", barVector)
            & make_nvp ("peak", peak) & make_nvp ("bitsPerSample", bits) & make_nvp ("sampleRate", rate)
            & make_nvp ("numChannels", channels);
    }
};

struct Automation
{
    int controlType = 0;
    double minValue = 0, maxValue = 0, oneBeat = 0, maxBeat = 0;
    std::map<double, double> points;
    bool editing = false, visible = false;

    template <class A>
    void serialize (A& ar, unsigned)
    {
        ar& make_nvp ("controlType", controlType) & make_nvp ("minValue", minValue)
            & make_nvp ("maxValue", maxValue) & make_nvp ("oneBeat", oneBeat) & make_nvp ("maxBeat", maxBeat)
            & make_nvp ("map", points) & make_nvp ("editing", editing) & make_nvp ("visible", visible);
    }
};

struct Path
{
    int controlType = 0;
    Automation automation;
    bool mapChanged = false;
};

// Handles a path list in either direction. When saving, count is the real size and the resize does
// nothing; when loading, count is overwritten from the file, so an empty vector and a stored 3
// give three entries to fill.
template <class A>
void serializePaths (A& ar, std::vector<Path>& paths, bool withMapChanged)
{
    int count = (int) paths.size();
    ar& make_nvp ("AutomationPaths", count);
    paths.resize ((size_t) count);
    for (auto& p : paths)
    {
        ar& make_nvp ("ControlType", p.controlType) & make_nvp ("Automation", p.automation);
        // The flag belongs to control type 0 and is asked for by Track but not by Song. When
        // loading, the type is known only because the line above has just read it, so this test
        // cannot move before it.
        if (withMapChanged && p.controlType == 0)
            ar& make_nvp ("MapChanged", p.mapChanged);
    }
}

struct Song
{
    SongInfo info;
    float gain = 1, pitch = 1;
    std::vector<int> beatVector;
    std::vector<float> bpmVector;
    int oneBeatIndex = 0, lastBarIndex = 0;
    std::vector<Path> paths;

    template <class A>
    void serialize (A& ar, unsigned)
    {
        ar& make_nvp ("songinfo", info) & make_nvp ("gain", gain) & make_nvp ("pitch", pitch)
            & make_nvp ("beatVector", beatVector) & make_nvp ("bpmVector", bpmVector)
            & make_nvp ("oneBeatIndex", oneBeatIndex) & make_nvp ("lastBarIndex", lastBarIndex);
        // Follows the song's own fields directly, without an enclosing element for the list.
        serializePaths (ar, paths, false);
    }
};

// The mix data is kept as separate sequences instead of one record per mix. Scratches are a map,
// so an index without a scratch simply has no entry.
struct MixInfo
{
    std::vector<double> mixPoints, mixLengths, scratchVolumes;
    std::map<int, SongInfo> scratches;
    std::vector<int> cueAdjusts, fadeIn, fadeOut;
    std::vector<bool> links;

    template <class A>
    void serialize (A& ar, unsigned)
    {
        ar& make_nvp ("MixPoints", mixPoints) & make_nvp ("MixLengths", mixLengths)
            & make_nvp ("Scratches", scratches) & make_nvp ("CueAdjusts", cueAdjusts)
            & make_nvp ("FadeInTypes", fadeIn) & make_nvp ("FadeOutTypes", fadeOut)
            & make_nvp ("CrossfadeLinks", links) & make_nvp ("ScratchVolumes", scratchVolumes);
    }
};

struct Track
{
    int trackType = 0;
    std::vector<Path> paths;

    template <class A>
    void serialize (A& ar, unsigned)
    {
        ar& make_nvp ("TrackType", trackType);
        serializePaths (ar, paths, true);
    }
};

struct Arrangement
{
    std::vector<Song> songs;
    int selectedMix = -1;
    MixInfo mixInfo;
    Track masterTrack;

    template <class A>
    void serialize (A& ar, unsigned)
    {
        // The same pattern as in serializePaths(): the count has to be read before the resize, and
        // the resize has to come before the loop that fills the songs.
        int n = (int) songs.size();
        ar& make_nvp ("PlaylistLength", n);
        songs.resize ((size_t) n);
        for (auto& s : songs)
            ar& make_nvp ("Song", s);
        ar& make_nvp ("SelectedMix", selectedMix) & make_nvp ("MixInfo", mixInfo)
            & make_nvp ("MasterTrack", masterTrack);
    }
};

// The root record. Its strings are narrow while those of SongInfo are wide.
struct Document
{
    std::string applicationName, versionString;
    unsigned versionNumber = 0;
    Arrangement arrangement;

    template <class A>
    void serialize (A& ar, unsigned)
    {
        ar& make_nvp ("applicationName", applicationName) & make_nvp ("versionString", versionString)
            & make_nvp ("versionNumber", versionNumber) & make_nvp ("Arrangement", arrangement);
    }
};
} // namespace boost_session

// These set the class versions that go into the file. The serialize() functions ignore the version
// they are given, so changing a number here does not change which fields are read or written. Path
// has no entry because it never reaches the archive as an object; its fields are passed one by
// one.
BOOST_CLASS_VERSION (boost_session::Document, 1)
BOOST_CLASS_VERSION (boost_session::Arrangement, 1)
BOOST_CLASS_VERSION (boost_session::Song, 6)
BOOST_CLASS_VERSION (boost_session::SongInfo, 4)
BOOST_CLASS_VERSION (boost_session::MixInfo, 5)
BOOST_CLASS_VERSION (boost_session::Track, 0)
BOOST_CLASS_VERSION (boost_session::Automation, 4)
// Sequences of primitives carry no class information in the file.
BOOST_CLASS_IMPLEMENTATION (std::vector<int>, boost::serialization::object_serializable)
BOOST_CLASS_IMPLEMENTATION (std::vector<float>, boost::serialization::object_serializable)
BOOST_CLASS_IMPLEMENTATION (std::vector<double>, boost::serialization::object_serializable)
BOOST_CLASS_IMPLEMENTATION (std::vector<bool>, boost::serialization::object_serializable)
