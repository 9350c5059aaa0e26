/*
 * Keeps a song's record together with what is derived from it: the located file, a beat grid and
 * the automation paths over that grid. Length, beat time, beat offset and bar lines are in
 * microseconds; buildBeatVector turns them into sample positions at 44100 Hz and buildBpmVector
 * gives each beat a tempo. Automation ranges are read from the grid, so the grid must be in place
 * before paths are created, copied or given a new range. Crossfade lanes point back at their item
 * and are detached before the item drops them.
 */
#include "library/SongItem.h"

#include "library/import/SongTags.h"
#include "library/StoreStream.h"
#include "common/TextBridge.h"


#include <cmath>
#include <limits>

namespace
{
// Neither an empty bar list nor a damaged record may make the grid arithmetic
// divide by zero or run away: a lead-in or tail is at most this many beats
// (hours of music at any tempo a DJ plays).
constexpr int64_t maxFillBeats = 100000;

// Results outside the int32_t range are pinned to its ends, because converting such a double is
// undefined in C++. 500000 microseconds give 22050 samples.
int32_t microsToSamples (double micros)
{
    const double samples = micros / 1000000.0 * SongItem::gridSampleRate;
    // The negated comparison also catches NaN, the one value unequal to itself, which becomes 0.
    if (! (samples > std::numeric_limits<int32_t>::min()))
        return samples != samples ? 0 : std::numeric_limits<int32_t>::min();
    if (samples >= (double) std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return (int32_t) samples; // truncated toward zero
}

// How many whole beats of `beatTime` fit in `span`: 0 when either is not above 0.
int64_t wholeBeats (double span, double beatTime)
{
    if (! (beatTime > 0.0) || ! (span > 0.0))
        return 0;
    // The limit is compared as a double, so a huge or infinite quotient never reaches the integer
    // conversion. A span of 1200000 with a beat time of 500000 gives 2.
    const double n = std::trunc (span / beatTime);
    return n >= (double) maxFillBeats ? maxFillBeats : (int64_t) n;
}
} // namespace

juce::File SongItem::fileFromPath (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path)
                                             : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

SongItem::SongItem() = default;

SongItem::SongItem (int songId, const songinfo_t& record)
    : id (songId), info (record)
{
    info.cutTextsAtNul(); // whatever road the record took
    resolveFile();
    // The order matters: the default automation takes its length from the grid built here.
    buildBeatVector();
    createDefaultAutomation();
    stampDateCreated();
}

SongItem::SongItem (const SongItem& other)
{
    *this = other;
    // A copy of an item without paths gets the default ones; plain assignment leaves the list
    // empty instead.
    if (automationPaths.isEmpty())
        createDefaultAutomation();
}

SongItem::~SongItem()
{
    releaseCrossfadeLanes();
}

void SongItem::resolveFile()
{
    fullPath = fromWxString (info.location.path) + "/" + fromWxString (info.location.name);
    file = fileFromPath (fullPath);
    missing = ! file.existsAsFile();
}

void SongItem::copyDataFrom (const SongItem& other)
{
    copyFieldsFrom (other, true);
}

void SongItem::copyListingFrom (const SongItem& other)
{
    // Copying an item onto itself would otherwise wipe its own grid, bar lines and paths.
    if (this == &other)
        return;
    copyFieldsFrom (other, false);
    releaseCrossfadeLanes();
    automationPaths.clear();
}

void SongItem::copyFieldsFrom (const SongItem& other, bool withGrid)
{
    info = other.info;
    if (! withGrid)
        std::vector<int32_t>().swap (info.barVector); // its storage goes too
    id = other.id;
    fullPath = other.fullPath;
    file = other.file;
    missing = other.missing;
    arrangementStart = other.arrangementStart;
    clipId = other.clipId;
    oneBeatIndex = other.oneBeatIndex;
    lastBarIndex = other.lastBarIndex;
    if (withGrid)
    {
        beatVector = other.beatVector;
        bpmVector = other.bpmVector;
    }
    else
    {
        std::vector<int32_t>().swap (beatVector);
        std::vector<float>().swap (bpmVector);
    }
    dateAdded = other.dateAdded;
    gain = other.gain;
    pitch = other.pitch;
    fileLoaded = other.fileLoaded;
    // Only the pointer is copied: both items now name the same node, and clearing it on one leaves
    // it set on the other.
    graphNode = other.graphNode;
}

SongItem& SongItem::operator= (const SongItem& other)
{
    if (this == &other)
        return *this;
    // Data goes first: copyAutomationFrom sizes the new crossfade lane with getLastBeat, which
    // must already see the copied grid.
    copyDataFrom (other);
    copyAutomationFrom (other);
    return *this;
}

bool SongItem::checkFileMissing()
{
    missing = ! file.existsAsFile();
    return missing;
}

void SongItem::setFile (const juce::File& newFile)
{
    pointAtFile (newFile);
    readTagsIntoSong (*this);
}

void SongItem::pointAtFile (const juce::File& newFile)
{
    relocateTo (newFile);
    // relocateTo has just set the location name, so the title becomes the file name with its
    // extension. The artist is dropped, while album, genre and comments stay as they were.
    info.track = info.location.name;
    info.artist.clear();
}

void SongItem::relocateTo (const juce::File& newFile)
{
    file = newFile;
    fullPath = newFile.getFullPathName();
    info.location.path = toWxString (newFile.getParentDirectory().getFullPathName());
    info.location.name = toWxString (newFile.getFileName());
    missing = ! newFile.existsAsFile();
}

void SongItem::setSessionInfo (const songinfo_t& record, const juce::File& folder)
{
    info = record;
    const auto path = fromWxString (info.location.path);
    const auto name = fromWxString (info.location.name);
    // Without a folder the name stands alone; a leading slash would make it look absolute on
    // Unix-like systems and bypass `folder`.
    fullPath = path.isEmpty() ? name : path + "/" + name;
    // Resolved against the session's folder, never the process's working folder.
    file = juce::File::isAbsolutePath (fullPath) ? juce::File (fullPath) : folder.getChildFile (fullPath);
    missing = ! file.existsAsFile();
    if (! missing)
    {
        info.location.path = toWxString (file.getParentDirectory().getFullPathName());
        fullPath = file.getFullPathName();
    }
}

juce::String SongItem::getTrack() const { return fromWxString (info.track); }
void SongItem::setTrack (const juce::String& s) { info.track = toWxString (s); }
juce::String SongItem::getArtist() const { return fromWxString (info.artist); }
void SongItem::setArtist (const juce::String& s) { info.artist = toWxString (s); }
juce::String SongItem::getAlbum() const { return fromWxString (info.album); }
void SongItem::setAlbum (const juce::String& s) { info.album = toWxString (s); }
juce::String SongItem::getComments() const { return fromWxString (info.comments); }
void SongItem::setComments (const juce::String& s) { info.comments = toWxString (s); }
juce::String SongItem::getGenre() const { return fromWxString (info.genre); }
void SongItem::setGenre (const juce::String& s) { info.genre = toWxString (s); }
juce::String SongItem::getKeyName() const { return fromWxString (info.keyName); }
void SongItem::setKeyName (const juce::String& s) { info.keyName = toWxString (s); }
juce::String SongItem::getDateTimeCreated() const { return fromWxString (info.dateTimeCreated); }
void SongItem::setDateTimeCreated (const juce::String& s) { info.dateTimeCreated = toWxString (s); }
juce::String SongItem::getFileName() const { return fromWxString (info.location.name); }
void SongItem::setLocationName (const juce::String& s) { info.location.name = toWxString (s); }
juce::String SongItem::getLocationPath() const { return fromWxString (info.location.path); }
void SongItem::setLocationPath (const juce::String& s) { info.location.path = toWxString (s); }

void SongItem::setLengthSeconds (double seconds)
{
    info.length = (int64_t) (1000000.0 * seconds);
}

int64_t SongItem::getLengthSamples() const
{
    return (int64_t) ((double) info.length * gridSampleRate / 1000000.0);
}

double SongItem::getBpm() const
{
    return info.beattime > 0.0 ? 60000000.0 / info.beattime : 0.0;
}

float SongItem::getPeakGain() const
{
    // Gain that lifts the peak to 16-bit full scale: a peak of 16384 gives about 2.0. The test for
    // 0 also avoids a division by zero.
    return info.peak == 0 ? 1.0f : 32767.0f / (float) info.peak;
}

void SongItem::setSampleRate (double rate)
{
    info.sampleRate = sampleRateField (rate);
}

void SongItem::stampDateCreated()
{
    const auto now = juce::Time::getCurrentTime();
    dateAdded = now.toMilliseconds();
    info.dateTimeCreated = toWxString (now.toString (true, true, false, false));
}

int32_t SongItem::getBarPosition (int index) const
{
    return index >= 0 && (size_t) index < info.barVector.size() ? info.barVector[(size_t) index] : 0;
}

double SongItem::getNumBars (bool fromBars) const
{
    if (fromBars)
        return (double) info.barVector.size() - 1.0;
    // Integer division drops an unfinished bar: 9 beats give 2.0.
    return (double) (beatVector.size() / 4);
}

double SongItem::getLastBeat (bool relative) const
{
    // The index of the last beat, not the count: 9 beats give 8, or 6 relative to a first bar line
    // on beat 2. An empty grid gives -1 when not relative.
    return (double) beatVector.size() - 1.0 - (relative ? oneBeatIndex : 0);
}

double SongItem::getLastBarBeat (bool relative) const
{
    return (double) (lastBarIndex - (relative ? oneBeatIndex : 0));
}

int SongItem::getBeatsAfterLastBar() const
{
    return (int) beatVector.size() - lastBarIndex - 1;
}

// Lays out beats in three runs: lead-in, four per bar, and tail. Take a beat time of 500000, an
// offset of 1200000, bars at 1200000 and 3200000 and a length of 4300000. The lead-in has 2 beats,
// at 0 and 600000, so oneBeatIndex is 2. The bar adds 4 beats and the last line one more, so
// lastBarIndex is 6. The tail adds 3750000 and 4300000, making 9 beats. An empty bar list leaves
// the present grid as it is.
void SongItem::buildBeatVector()
{
    const auto& bars = info.barVector;
    if (bars.empty())
        return;

    beatVector.clear();
    beatVector.reserve (bars.size() * 4 + 16);

    // Evenly spaced beats from the file start up to the first bar line.
    const double offset = (double) info.beatoffset;
    const int64_t leadIn = wholeBeats (offset, info.beattime);
    oneBeatIndex = (int32_t) leadIn;
    // Beats are spread over the whole offset rather than spaced by the beat time, so the remainder
    // is shared out evenly. With no lead-in the loop doesn't run, and the division by leadIn is
    // never reached.
    for (int64_t k = 0; k < leadIn; ++k)
        beatVector.push_back (microsToSamples ((double) k * offset / (double) leadIn));

    for (size_t i = 0; i + 1 < bars.size(); ++i)
    {
        const double b0 = bars[i], b1 = bars[i + 1];
        for (int q = 0; q < 4; ++q)
            beatVector.push_back (microsToSamples (b0 + q * (b1 - b0) * 0.25));
    }

    const double lastBar = bars.back();
    beatVector.push_back (microsToSamples (lastBar));
    lastBarIndex = (int32_t) beatVector.size() - 1;

    // Whole beats after the last bar line, the last one at the end of the song.
    const double rest = (double) info.length - lastBar;
    const int64_t tail = wholeBeats (rest, info.beattime);
    for (int64_t j = 1; j <= tail; ++j)
        beatVector.push_back (microsToSamples (lastBar + (double) j * rest / (double) tail));

    buildBpmVector();
}

void SongItem::buildBpmVector()
{
    bpmVector.clear();
    bpmVector.reserve (beatVector.size());
    float last = 120.0f;
    for (size_t i = 0; i + 1 < beatVector.size(); ++i)
    {
        // Beats 22050 samples apart give 120. The last beat has no gap after it and repeats the
        // tempo before it, which keeps both vectors the same length.
        const double gap = (double) beatVector[i + 1] - (double) beatVector[i];
        // Coinciding beats have no tempo of their own: they keep the one before.
        if (gap > 0.0)
            last = (float) (gridSampleRate / gap * 60.0);
        bpmVector.push_back (last);
    }
    if (! beatVector.empty())
        bpmVector.push_back (last);
}

int SongItem::sampleAtBeat (const std::vector<int32_t>& beats, double beat)
{
    if (beats.empty())
        return 0;
    const auto n = (int64_t) beats.size() - 1;
    // This test comes before the interpolation so that beats[i + 1] always exists there. Positions
    // beyond either end are held at the end beat; with beats at 0, 22050 and 44100, beat 1.5 gives
    // 33075.
    if (beat >= (double) n)
        return beats[(size_t) n];
    if (! (beat > 0.0)) // before the first beat, or NaN
        return beats.front();
    const auto i = (size_t) std::floor (beat);
    const double b0 = beats[i], b1 = beats[i + 1];
    return (int) (b0 + (b1 - b0) * (beat - (double) i));
}

// Clips have to be placed in order, since each start builds on the previous one's. If clip 0
// starts at 0 with its last beat at 400, a mix point of 32 puts clip 1 at 368. An index of 0 or
// below only resets the automation range and keeps the start it has.
void SongItem::computeArrangementStart (int index, const SongItem* previous, double previousMixPointBeats)
{
    if (index <= 0)
    {
        updateAutomationRange (false);
        return;
    }
    // The first clip counts from its beat 0, every later one from its first bar line.
    const double previousStart = previous != nullptr ? previous->arrangementStart : 0.0;
    const double previousLast = previous != nullptr ? previous->getLastBeat (index >= 2) : 0.0;
    arrangementStart = previousStart + previousLast - previousMixPointBeats;
    updateAutomationRange (true);
}

void SongItem::setArrangementStart (double beat)
{
    // The range changes only when the start moves to or from 0, because a start of 0 marks a clip
    // whose automation runs from beat 0 instead of the first bar line.
    if (beat != arrangementStart && ((arrangementStart == 0.0) != (beat == 0.0)))
        updateAutomationRange (beat != 0.0);
    arrangementStart = beat;
}

void SongItem::writeToStream (juce::OutputStream& out) const
{
    // loadFromStream reads these fields in exactly this order, so a change here needs the same
    // change there and a new recordVersion. The id, the clip id and the arrangement start are not
    // stored.
    out.writeCompressedInt (recordVersion);
    out.writeInt (info.inProgress);
    StoreOutput::string (out, info.track);
    StoreOutput::string (out, info.artist);
    StoreOutput::string (out, info.album);
    StoreOutput::string (out, info.comments);
    StoreOutput::string (out, info.genre);
    out.writeInt64 (info.length);
    out.writeInt64 (info.beatoffset);
    out.writeDouble (info.beattime);
    out.writeCompressedInt (info.grooveMode);
    StoreOutput::string (out, info.location.path);
    StoreOutput::string (out, info.location.name);
    StoreOutput::string (out, info.dateTimeCreated);
    StoreOutput::string (out, info.keyName);
    out.writeCompressedInt (info.keyIndex);
    out.writeCompressedInt (info.peak);
    out.writeCompressedInt ((int) info.bitsPerSample);
    out.writeCompressedInt ((int) info.sampleRate);
    out.writeCompressedInt ((int) info.numChannels);
    out.writeFloat (gain);
    out.writeFloat (pitch);
    StoreOutput::int32Array (out, info.barVector);
    StoreOutput::int32Array (out, beatVector);
    StoreOutput::floatArray (out, bpmVector);
    out.writeCompressedInt (oneBeatIndex);
    out.writeCompressedInt (lastBarIndex);
    out.writeInt64 (dateAdded);
}

int SongItem::loadFromStream (juce::InputStream& in)
{
    StoreInput reader (in, false);
    return loadFromStream (reader);
}

int SongItem::loadFromStream (StoreInput& in)
{
    const int version = in.compressedInt();
    if (! in.isOk())
        return -2;
    // Versions start at 1: a lower one is damage, as a newer one is unknown.
    if (version > recordVersion || version < 1)
    {
        juce::Logger::writeToLog ("SongItem::loadFromStream - unexpected version " + juce::String (version) + ".");
        return -1;
    }

    // Records up to version 4 hold a boolean here, later ones a full integer state.
    info.inProgress = version <= 4 ? (in.boolean() ? 1 : 0) : in.int32();
    info.track = in.string();
    info.artist = in.string();
    info.album = in.string();
    info.comments = in.string();
    info.genre = in.string();
    info.length = in.int64();
    info.beatoffset = in.int64();
    info.beattime = in.float64();
    info.grooveMode = in.compressedInt();
    info.location.path = in.string();
    info.location.name = in.string();
    // The text is read for every version to keep the stream in step, but used only above version
    // 2. Older records also lack dateAdded, so an item still at 0 is stamped with the current time
    // below.
    const auto created = in.string();
    if (version > 2)
        info.dateTimeCreated = created;
    info.keyName = in.string();
    info.keyIndex = in.compressedInt();
    info.peak = (int16_t) in.compressedInt();
    info.bitsPerSample = (uint32_t) in.compressedInt();
    // A negative rate would turn into a huge unsigned number, so it becomes 0.
    info.sampleRate = (uint32_t) juce::jmax (0, in.compressedInt());
    info.numChannels = (uint32_t) in.compressedInt();
    gain = in.float32();
    pitch = in.float32();
    in.int32Array (info.barVector, "bar lines");
    in.int32Array (beatVector, "beats");
    in.floatArray (bpmVector, "tempos");
    oneBeatIndex = in.compressedInt();
    lastBarIndex = in.compressedInt();
    if (version > 2)
        dateAdded = in.int64();
    // The fields have been assigned by now, so after -2 the item may hold a mix of old and damaged
    // values.
    if (! in.isOk())
        return -2;

    resolveFile();
    if (dateAdded == 0)
        stampDateCreated();
    return 0;
}

//==============================================================================
// Automation

void SongItem::createDefaultAutomation()
{
    // An empty grid gives -1 and a single beat 0; neither leaves a span to draw over. Paths are
    // added to the list without clearing it.
    const double lastBeat = getLastBeat (false);
    if (! (lastBeat > 0.0))
        return;
    automationPaths.add (new CrossfadesPath (0.0, lastBeat, this));
    addDefaultEnvelopes (automationPaths, lastBeat);
}

void SongItem::copyAutomationFrom (const SongItem& other)
{
    // Lanes are detached before the list is cleared, as they can't be found through it afterwards.
    // `other` must be a different item, or its paths would be gone before the loop; operator= sees
    // to that.
    releaseCrossfadeLanes();
    automationPaths.clear();
    const juce::ScopedLock sl (other.automationPaths.getLock());
    for (auto* path : other.automationPaths)
    {
        // The crossfade lane belongs to this item; the arrangement sets its fades.
        if (path->getControlType() == AutomationType::crossfades)
            automationPaths.add (new CrossfadesPath (this, getLastBeat (false), path->isVisible()));
        else
            automationPaths.add (new AutomationPath (*path));
    }
}

void SongItem::releaseCrossfadeLanes()
{
    // A view may still hold a lane: it must not reach back into a deleted item.
    const juce::ScopedLock sl (automationPaths.getLock());
    // A lane that points at another item keeps its link.
    for (auto* path : automationPaths)
        if (auto* lane = dynamic_cast<CrossfadesPath*> (path))
            if (lane->getClip() == this)
                lane->setClip (nullptr);
}

AutomationPath::Ptr SongItem::getAutomationPath (int controlType) const
{
    return findAutomationPath (automationPaths, controlType);
}

void SongItem::updateAutomationRange (bool fromFirstBar)
{
    // setBeatRange takes the last beat first. For 9 beats with the first bar line on beat 2, the
    // range is 2 to 8, or 0 to 8 for a clip counted from its start.
    const double lastBeat = getLastBeat (false);
    const double firstBeat = fromFirstBar ? (double) oneBeatIndex : 0.0;
    const juce::ScopedLock sl (automationPaths.getLock());
    for (auto* path : automationPaths)
        path->setBeatRange (lastBeat, firstBeat);
}

const CrossfadeGainSource* SongItem::getCrossfadeGainSource() const
{
    if (graphNode == nullptr)
        return nullptr;
    // A node whose processor is of another type also gives null.
    return dynamic_cast<const CrossfadeGainSource*> (graphNode->getProcessor());
}
