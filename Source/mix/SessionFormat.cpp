/*
 * Turns a document record into the session's XML text and back. Writers and readers come in pairs
 * that nest alike: document, arrangement, songs, mix settings, master track. Reading is strictly
 * sequential, because each read names the tag it expects next, so a change in element order on one
 * side must be made on the other too. Each reader whose layout has changed branches on the version
 * that beginRecord returns and fills in or marks what an older layout lacks, while the writers put
 * out the current layout alone.
 */
#include "mix/SessionFormat.h"

#include "mix/SessionXmlWriter.h"

namespace session
{
namespace
{
// Record kinds: one class id each, whatever their elements are called.
namespace kind
{
// The reader uses these strings as keys for the versions it has met, so two kinds with the same
// string would share one version.
constexpr const char* document = "MixSessionDocument";
constexpr const char* arrangement = "SerializeArrangement";
constexpr const char* song = "SongItem";
constexpr const char* songInfo = "songinfo_t";
constexpr const char* mixInfo = "SerializeMixInfo";
constexpr const char* track = "TrackItem";
constexpr const char* automation = "AutomationPath";
constexpr const char* pointMap = "std::map<double,double>";
constexpr const char* pointPair = "std::pair<double,double>";
constexpr const char* scratchMap = "std::map<int,songinfo_t>";
constexpr const char* scratchPair = "std::pair<int,songinfo_t>";
constexpr const char* playlist = "std::vector<songinfo_t>";
} // namespace kind

//==============================================================================
// Writing

void writeSongInfo (SessionXmlWriter& w, const char* name, const songinfo_t& s)
{
    w.beginRecord (name, kind::songInfo, version::songInfo);
    w.write ("track", s.track);
    w.write ("artist", s.artist);
    w.write ("album", s.album);
    w.write ("location.name", s.location.name);
    w.write ("location.path", s.location.path);
    w.write ("dateTimeCreated", s.dateTimeCreated);
    w.write ("keyName", s.keyName);
    w.write ("keyIndex", s.keyIndex);
    // The album goes out a second time because readSongInfo expects it again here from version 3
    // on. Without it the reader would meet the comments tag and stop with a tag mismatch.
    w.write ("album", s.album);
    w.write ("comments", s.comments);
    w.write ("genre", s.genre);
    w.write ("grooveMode", s.grooveMode);
    w.write ("inProgress", s.inProgress);
    w.write ("length", s.length);
    w.write ("beatoffset", s.beatoffset);
    w.write ("beattime", s.beattime);
    w.write ("cuepoint", s.cuepoint);
    w.write ("index", s.index);
    w.write ("barVector", s.barVector);
    w.write ("peak", s.peak);
    w.write ("bitsPerSample", s.bitsPerSample);
    w.write ("sampleRate", s.sampleRate);
    w.write ("numChannels", s.numChannels);
    w.endRecord();
}

void writeAutomation (SessionXmlWriter& w, const AutomationPath::Stored& p)
{
    w.beginRecord ("Automation", kind::automation, version::automation);
    w.write ("controlType", (int32_t) p.controlType);
    w.write ("minValue", p.minValue);
    w.write ("maxValue", p.maxValue);
    w.write ("oneBeat", p.oneBeat);
    w.write ("maxBeat", p.maxBeat);
    // beginMap opens a record of its own, which the plain endRecord after the last pair closes.
    w.beginMap ("map", kind::pointMap, p.points.size());
    for (const auto& [beat, value] : p.points)
    {
        w.beginRecord ("item", kind::pointPair, 0);
        w.write ("first", beat);
        w.write ("second", value);
        w.endRecord();
    }
    w.endRecord();
    w.writeBool ("editing", p.editing);
    w.writeBool ("visible", p.visible);
    w.endRecord();
}

void writeSong (SessionXmlWriter& w, const SongRecord& s)
{
    w.beginRecord ("Song", kind::song, version::song);
    writeSongInfo (w, "songinfo", s.info);
    w.write ("gain", s.gain);
    w.write ("pitch", s.pitch);
    w.write ("beatVector", s.beatVector);
    w.write ("bpmVector", s.bpmVector);
    w.write ("oneBeatIndex", s.oneBeatIndex);
    w.write ("lastBarIndex", s.lastBarIndex);
    // The count must come before the paths: readPathCount takes it to know how many ControlType
    // and Automation pairs follow.
    w.write ("AutomationPaths", (int32_t) s.paths.size());
    for (const auto& path : s.paths)
    {
        // The type stands in front of the path as well as inside it. For the current song version
        // the reader lets this outer value win.
        w.write ("ControlType", (int32_t) path.stored.controlType);
        writeAutomation (w, path.stored);
    }
    w.endRecord();
}

void writeMixInfo (SessionXmlWriter& w, const MixInfoRecord& m)
{
    w.beginRecord ("MixInfo", kind::mixInfo, version::mixInfo);
    w.write ("MixPoints", m.MixPoints);
    w.write ("MixLengths", m.MixLengths);
    w.beginMap ("Scratches", kind::scratchMap, m.Scratches.size());
    for (const auto& [mix, info] : m.Scratches)
    {
        w.beginRecord ("item", kind::scratchPair, 0);
        w.write ("first", (int32_t) mix);
        writeSongInfo (w, "second", info);
        w.endRecord();
    }
    w.endRecord();
    w.write ("CueAdjusts", m.CueAdjusts);
    w.write ("FadeInTypes", m.FadeInTypes);
    w.write ("FadeOutTypes", m.FadeOutTypes);
    w.write ("CrossfadeLinks", m.CrossfadeLinks);
    w.write ("ScratchVolumes", m.ScratchVolumes);
    w.endRecord();
}

void writeTrack (SessionXmlWriter& w, const TrackRecord& t)
{
    w.beginRecord ("MasterTrack", kind::track, version::track);
    w.write ("TrackType", t.trackType);
    w.write ("AutomationPaths", (int32_t) t.paths.size());
    for (const auto& path : t.paths)
    {
        w.write ("ControlType", (int32_t) path.stored.controlType);
        writeAutomation (w, path.stored);
        // This element exists for a tempo path alone. readTrack makes the same test on the type it
        // read before the path, so both conditions must change together.
        if (path.stored.controlType == AutomationType::masterTempo)
            w.writeBool ("MapChanged", path.mapChanged);
    }
    w.endRecord();
}

//==============================================================================
// Reading

// A map record: its count, then each pair record read by readPair.
template <typename ReadPair>
void readMap (SessionXmlReader& r, const char* name, const char* mapKind, const char* pairKind, ReadPair&& readPair)
{
    r.beginRecord (name, mapKind);
    // The count has been checked against the bytes left in the text before the loop starts.
    // readPair must then consume exactly the contents of one pair, since its end tag is expected
    // straight after.
    const auto count = r.readCollectionCount();
    for (size_t i = 0; i < count; ++i)
    {
        r.beginRecord ("item", pairKind);
        readPair();
        r.endRecord ("item");
    }
    r.endRecord (name);
}

songinfo_t readSongInfo (SessionXmlReader& r, const char* name)
{
    songinfo_t s;
    // The version belongs to the kind and not to the tag: the first song info met in the text sets
    // it, and later ones reuse it whether they are called songinfo, second or item.
    const int v = r.beginRecord (name, kind::songInfo);
    s.track = r.readText ("track");
    s.artist = r.readText ("artist");
    s.album = r.readText ("album");
    s.location.name = r.readText ("location.name");
    s.location.path = r.readText ("location.path");
    // Each step below adds elements at a fixed place in the record. A version 2 record, for
    // example, has dateTimeCreated, keyName and keyIndex but goes from there straight to
    // inProgress; the skipped fields keep the values a new songinfo_t has.
    if (v >= 1)
        s.dateTimeCreated = r.readText ("dateTimeCreated");
    if (v >= 2)
    {
        s.keyName = r.readText ("keyName");
        s.keyIndex = r.readInt ("keyIndex");
    }
    if (v >= 3)
    {
        // From version 3 the album comes twice, and this second reading replaces the first.
        s.album = r.readText ("album");
        s.comments = r.readText ("comments");
        s.genre = r.readText ("genre");
    }
    if (v >= 4)
        s.grooveMode = r.readInt ("grooveMode");
    s.inProgress = r.readInt ("inProgress");
    s.length = r.readInt64 ("length");
    s.beatoffset = r.readInt64 ("beatoffset");
    s.beattime = r.readDouble ("beattime");
    s.cuepoint = r.readInt64 ("cuepoint");
    s.index = r.readInt ("index");
    s.barVector = r.readIntSequence ("barVector");
    s.peak = r.readInt16 ("peak");
    s.bitsPerSample = r.readUInt ("bitsPerSample");
    s.sampleRate = r.readUInt ("sampleRate");
    s.numChannels = r.readUInt ("numChannels");
    r.endRecord (name);
    return s;
}

PathRecord readAutomation (SessionXmlReader& r)
{
    PathRecord path;
    auto& p = path.stored;
    const int v = r.beginRecord ("Automation", kind::automation);
    p.controlType = r.readInt ("controlType");
    p.minValue = r.readDouble ("minValue");
    p.maxValue = r.readDouble ("maxValue");
    p.oneBeat = r.readDouble ("oneBeat");
    p.maxBeat = r.readDouble ("maxBeat");
    readMap (r, "map", kind::pointMap, kind::pointPair, [&] {
        // The beat is read into a local first because an assignment evaluates its right side
        // before its left: with both reads in one statement, "second" would be asked for before
        // "first". If a beat occurs twice, the later value stays.
        const auto beat = r.readDouble ("first");
        p.points[beat] = r.readDouble ("second");
    });
    if (v >= 1)
    {
        p.editing = r.readBool ("editing");
        p.visible = r.readBool ("visible");
    }
    r.endRecord ("Automation");

    // Old tempo paths held plain BPM; for two versions the EQ gains held logarithms.
    const auto type = p.controlType;
    // The conversion is only marked here and is carried out once the path object exists. In a
    // version 2 file a tempo path gets toLogarithmic and a low gain path toLinear; in version 3
    // only the gain paths are marked, and in version 4 nothing is.
    if (v <= 2 && type == AutomationType::masterTempo)
        path.conversion = PathRecord::Conversion::toLogarithmic;
    else if ((v == 2 || v == 3)
             && (type == AutomationType::lowGain || type == AutomationType::midGain || type == AutomationType::highGain))
        path.conversion = PathRecord::Conversion::toLinear;
    return path;
}

size_t readPathCount (SessionXmlReader& r)
{
    const auto count = r.readInt ("AutomationPaths");
    // A negative count is refused before the cast, which would turn -1 into the largest size_t.
    if (count < 0)
        throw SessionFormatError (SessionFormatError::streamError);
    r.checkCount ((size_t) count);
    return (size_t) count;
}

SongRecord readSong (SessionXmlReader& r)
{
    SongRecord s;
    const int v = r.beginRecord ("Song", kind::song);
    s.info = readSongInfo (r, "songinfo");
    s.gain = r.readFloat ("gain");
    s.pitch = r.readFloat ("pitch");
    // A version 0 song has no grid elements, and the false flag makes songFromRecord build the
    // beats itself.
    s.hasBeatGrid = v >= 1;
    if (s.hasBeatGrid)
    {
        s.beatVector = r.readIntSequence ("beatVector");
        s.bpmVector = r.readFloatSequence ("bpmVector");
        s.oneBeatIndex = r.readInt ("oneBeatIndex");
        s.lastBarIndex = r.readInt ("lastBarIndex");
    }
    // Versions 0 to 2 hold no paths, so the stored gain has to serve as the volume. Versions 3 to
    // 5 hold paths without a type in front, and version 6 puts ControlType before each one.
    if (v <= 2)
    {
        s.pathsForm = SongRecord::PathsForm::fromGain;
    }
    else
    {
        const auto count = readPathCount (r);
        s.pathsForm = v >= 6 ? SongRecord::PathsForm::typed : SongRecord::PathsForm::plainThenLane;
        for (size_t i = 0; i < count; ++i)
        {
            // The none value is never stored: below version 6 the path keeps the type that
            // readAutomation found inside it.
            const auto type = v >= 6 ? r.readInt ("ControlType") : AutomationType::none;
            s.paths.push_back (readAutomation (r));
            if (v >= 6)
                s.paths.back().stored.controlType = type;
        }
        // Version 3 alone has these two elements. Their values are dropped, but they must be
        // consumed or the end tag of the song would not be the next thing in the text.
        if (v == 3)
        {
            r.readIntSequence ("VisiblePaths");
            r.readInt ("EditPath");
        }
    }
    r.endRecord ("Song");
    return s;
}

MixInfoRecord readMixInfo (SessionXmlReader& r)
{
    MixInfoRecord m;
    const int v = r.beginRecord ("MixInfo", kind::mixInfo);
    // Read for their place in the text only; the record has no field for either value.
    if (v <= 2)
    {
        r.readText ("Mixname");
        r.readText ("DjName");
    }
    if (v <= 1)
    {
        r.beginRecord ("Playlist", kind::playlist);
        const auto count = r.readCollectionCount();
        for (size_t i = 0; i < count; ++i)
            m.playlist.push_back (readSongInfo (r, "item"));
        r.endRecord ("Playlist");
    }
    m.MixPoints = r.readDoubleSequence ("MixPoints");
    m.MixLengths = r.readDoubleSequence ("MixLengths");

    readMap (r, "Scratches", kind::scratchMap, kind::scratchPair, [&] {
        // The key is taken before the song info because the elements come in that order. A mix
        // number that occurs twice keeps its last entry.
        const auto mix = r.readInt ("first");
        auto info = readSongInfo (r, "second");
        // The first version kept the whole sample.
        if (v == 0)
            info.beatoffset = 0;
        m.Scratches[mix] = std::move (info);
    });

    m.CueAdjusts = r.readIntSequence ("CueAdjusts");
    if (v >= 4)
    {
        m.FadeInTypes = r.readIntSequence ("FadeInTypes");
        m.FadeOutTypes = r.readIntSequence ("FadeOutTypes");
        m.CrossfadeLinks = r.readBoolSequence ("CrossfadeLinks");
    }
    else if (v >= 2)
    {
        // One curve for both sides, linked.
        m.FadeInTypes = r.readIntSequence ("CrossfadeTypes");
        m.FadeOutTypes = m.FadeInTypes;
        m.CrossfadeLinks.assign (m.FadeInTypes.size(), true);
    }
    else
    {
        // Versions 0 and 1 store no curves, so each mix point gets type 1 on both sides and a
        // link: 3 mix points give 1, 1, 1 twice and three times true.
        m.FadeInTypes.assign (m.MixPoints.size(), 1);
        m.FadeOutTypes.assign (m.MixPoints.size(), 1);
        m.CrossfadeLinks.assign (m.MixPoints.size(), true);
    }
    // Older files leave this list empty, whatever the number of scratches.
    if (v >= 5)
        m.ScratchVolumes = r.readDoubleSequence ("ScratchVolumes");
    r.endRecord ("MixInfo");
    return m;
}

TrackRecord readTrack (SessionXmlReader& r)
{
    TrackRecord t;
    r.beginRecord ("MasterTrack", kind::track);
    t.trackType = r.readInt ("TrackType");
    const auto count = readPathCount (r);
    for (size_t i = 0; i < count; ++i)
    {
        const auto type = r.readInt ("ControlType");
        auto path = readAutomation (r);
        // As with version 6 songs, the type in front of the path replaces the one read inside it.
        // The conversion has been chosen by then, from the inner type.
        path.stored.controlType = type;
        if (type == AutomationType::masterTempo)
            path.mapChanged = r.readBool ("MapChanged");
        t.paths.push_back (std::move (path));
    }
    r.endRecord ("MasterTrack");
    return t;
}

ArrangementRecord readArrangement (SessionXmlReader& r)
{
    ArrangementRecord a;
    const int v = r.beginRecord ("Arrangement", kind::arrangement);
    const auto n = r.readInt ("PlaylistLength");
    if (n < 0)
        throw SessionFormatError (SessionFormatError::streamError);
    // Checked before the loop, so a count that the remaining text could not hold fails at once and
    // not after many songs.
    r.checkCount ((size_t) n);
    for (int i = 0; i < n; ++i)
        a.songs.push_back (readSong (r));
    a.selectedMix = r.readInt ("SelectedMix");
    a.mixInfo = readMixInfo (r);
    // False makes applyDocument leave the present master track alone, so the empty default record
    // is not applied.
    a.hasMasterTrack = v >= 1;
    if (a.hasMasterTrack)
        a.masterTrack = readTrack (r);
    r.endRecord ("Arrangement");
    return a;
}
} // namespace

std::string writeDocument (const DocumentRecord& d)
{
    SessionXmlWriter w;
    w.beginRecord ("MixSessionDocument", kind::document, version::document);
    w.writeNarrow ("applicationName", d.applicationName);
    w.writeNarrow ("versionString", d.versionString);
    w.write ("versionNumber", d.versionNumber);

    const auto& a = d.arrangement;
    w.beginRecord ("Arrangement", kind::arrangement, version::arrangement);
    // readArrangement takes this number as its song count, so it must match the songs written
    // right after it.
    w.write ("PlaylistLength", (int32_t) a.songs.size());
    for (const auto& song : a.songs)
        writeSong (w, song);
    w.write ("SelectedMix", a.selectedMix);
    writeMixInfo (w, a.mixInfo);
    // Written whatever hasMasterTrack says, because readTrack expects the element in each
    // arrangement of the current version.
    writeTrack (w, a.masterTrack);
    w.endRecord();

    w.endRecord();
    return w.finish();
}

DocumentRecord readDocument (std::string_view utf8)
{
    SessionXmlReader r (utf8);
    DocumentRecord d;
    const int v = r.beginRecord ("MixSessionDocument", kind::document);
    d.applicationName = r.readNarrow ("applicationName");
    d.versionString = r.readNarrow ("versionString");
    d.versionNumber = r.readUInt ("versionNumber");
    // In a version 0 document the selected mix and the mix settings stand directly under the root.
    // Its songs then arrive through mixInfo.playlist and arrangement.songs stays empty.
    d.hasArrangement = v >= 1;
    if (d.hasArrangement)
    {
        d.arrangement = readArrangement (r);
    }
    else
    {
        d.arrangement.selectedMix = r.readInt ("SelectedMix");
        d.arrangement.mixInfo = readMixInfo (r);
        d.arrangement.hasMasterTrack = false;
    }
    // The root's end tag is read but its name is not compared.
    r.endRootRecord();
    return d;
}
} // namespace session
