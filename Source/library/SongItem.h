#pragma once

#include "timebase/CrossfadesPath.h"
#include "quicktypes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <vector>

class StoreInput;

// One song as the system handles it: a library entry, an arrangement clip, or
// a copy handed to a view or a worker thread. Wraps the song record and adds
// the beat grid (sample positions at 44100 Hz with a tempo per beat), the
// resolved file, the clip's arrangement data and the automation paths.
// Not locked: its holder guards it. Its crossfade lane reads the clip's
// player through it.
class SongItem : public CrossfadeLaneClip
{
public:
    // The beat grid is counted at this rate whatever the file's own.
    static constexpr double gridSampleRate = 44100.0;
    // The version of the store record written by writeToStream.
    static constexpr int recordVersion = 6;

    // A file from a stored path: a relative one is taken in the working folder.
    static juce::File fileFromPath (const juce::String& path);

    SongItem();
    // Builds the beat grid and default automation and stamps the current time.
    SongItem (int id, const songinfo_t& info);
    SongItem (const SongItem& other);
    ~SongItem() override;

    // Copies every field except the automation paths.
    void copyDataFrom (const SongItem& other);
    // Copies what a song table shows, sorts and filters by: every field but the
    // beat grid, the bar lines and the automation paths, which are most of a
    // song's memory. Such a copy answers no grid question.
    void copyListingFrom (const SongItem& other);
    // Copies the data and the automation paths deeply; a crossfade path is
    // made fresh for this item.
    SongItem& operator= (const SongItem& other);

    int getId() const { return id; }
    void setId (int newId) { id = newId; }
    int getClipId() const { return clipId; }
    void setClipId (int newId) { clipId = newId; }

    const juce::File& getFile() const { return file; }
    const juce::String& getFullPath() const { return fullPath; }
    bool isMissing() const { return missing; }
    bool checkFileMissing();
    // Points the item at a file and reads its tags.
    void setFile (const juce::File& newFile);
    // Points the item at a file without reading it: the title is the file name
    // until tag texts are copied in.
    void pointAtFile (const juce::File& newFile);
    // Points the item at a file and keeps every text it holds.
    void relocateTo (const juce::File& newFile);
    // Takes a record as a session stored it (no time stamp). A location without
    // a folder, or with a relative one, is taken in `folder`; when the file is
    // there the record gets its absolute folder.
    void setSessionInfo (const songinfo_t& record, const juce::File& folder);

    songinfo_t getSongInfo() const { return info; }
    const songinfo_t& getInfo() const { return info; }

    juce::String getTrack() const;
    void setTrack (const juce::String&);
    juce::String getArtist() const;
    void setArtist (const juce::String&);
    juce::String getAlbum() const;
    void setAlbum (const juce::String&);
    juce::String getComments() const;
    void setComments (const juce::String&);
    juce::String getGenre() const;
    void setGenre (const juce::String&);
    juce::String getKeyName() const;
    void setKeyName (const juce::String&);
    juce::String getDateTimeCreated() const;
    void setDateTimeCreated (const juce::String&);

    juce::String getFileName() const;
    void setLocationName (const juce::String&);
    juce::String getLocationPath() const;
    void setLocationPath (const juce::String&);

    int64_t getLength() const { return info.length; }
    double getLengthSeconds() const { return (double) info.length / 1000000.0; }
    void setLengthSeconds (double seconds);
    void setLength (int64_t micros) { info.length = micros; }
    int64_t getLengthSamples() const;

    double getBeatTime() const { return info.beattime; }
    void setBeatTime (double t) { info.beattime = t; }
    // 0 when the beat time is not above 0.
    double getBpm() const;

    int64_t getBeatOffset() const { return info.beatoffset; }
    void setBeatOffset (int64_t offset) { info.beatoffset = offset; }
    void setBeatOffsetFromInt (int32_t offset) { info.beatoffset = offset; }

    int getKeyIndex() const { return info.keyIndex; }
    void setKeyIndex (int k) { info.keyIndex = k; }
    int getGrooveMode() const { return info.grooveMode; }
    void setGrooveMode (int g) { info.grooveMode = g; }

    void setPeak (int16_t p) { info.peak = p; }
    int16_t getPeak() const { return info.peak; }
    // The normalising gain, 1.0 when the peak is unknown.
    float getPeakGain() const;

    unsigned int getSampleRate() const { return info.sampleRate; }
    void setSampleRate (double rate);
    unsigned int getBitsPerSample() const { return info.bitsPerSample; }
    void setBitsPerSample (unsigned int bits) { info.bitsPerSample = bits; }
    unsigned int getNumChannels() const { return info.numChannels; }
    void setNumChannels (unsigned int n) { info.numChannels = n; }
    void updateAudioProperties() { info.readFormatInfo(); }

    int getAnalysisState() const { return info.inProgress; }
    void setAnalysisState (int state) { info.inProgress = state; }
    bool isAnalysisComplete() const { return info.inProgress == 0; }
    int getAnalysisProgress() const { return info.progress; }
    void setAnalysisProgress (int percent) { info.progress = percent; }

    int64_t getDateAdded() const { return dateAdded; }
    // Sets the date added and its text to now.
    void stampDateCreated();

    std::vector<int32_t> getBarVector() const { return info.barVector; }
    // Replaces the bar lines without rebuilding the beat grid.
    void setBarVector (const std::vector<int32_t>& bars) { info.barVector = bars; }
    // The bar line at an index, 0 outside the list.
    int32_t getBarPosition (int index) const;

    // From bars: the bar count - 1; otherwise the beat count / 4 in whole numbers.
    double getNumBars (bool fromBars) const;
    double getLastBeat (bool relative) const;
    double getLastBarBeat (bool relative) const;
    int getBeatsAfterLastBar() const;

    // The beat grid.
    const std::vector<int32_t>& getBeatVector() const { return beatVector; }
    const std::vector<float>& getBpmVector() const { return bpmVector; }
    int getOneBeatIndex() const { return oneBeatIndex; }
    int getLastBarIndex() const { return lastBarIndex; }
    void buildBeatVector();
    // The grid as the analysis found it: beats (frames at 44100 Hz), a tempo per
    // beat, and the indexes of the beats on the first and the last bar line.
    void setBeatGrid (std::vector<int32_t> beats, std::vector<float> bpms, int32_t firstBarBeat, int32_t lastBarBeat)
    {
        beatVector = std::move (beats);
        bpmVector = std::move (bpms);
        oneBeatIndex = firstBarBeat;
        lastBarIndex = lastBarBeat;
    }
    void buildBpmVector();
    // The sample position of a fractional beat index.
    int getSampleAtBeat (double beat) const { return sampleAtBeat (beatVector, beat); }
    // The same over a copy of a beat grid (what a clip keeps to paint with).
    static int sampleAtBeat (const std::vector<int32_t>& beats, double beat);

    // Placement in the arrangement: a first start for the clip at `index`, after
    // `previous` (none for the first) and the previous transition's mix point.
    void computeArrangementStart (int index, const SongItem* previous, double previousMixPointBeats);
    double getArrangementStart() const { return arrangementStart; }
    void setArrangementStart (double beat);
    void updateAutomationRange (bool fromFirstBar);
    float getGain() const { return gain; }
    void setGain (float g) { gain = g; }
    float getPitch() const { return pitch; }
    void setPitch (float p) { pitch = p; }
    bool isFileLoaded() const { return fileLoaded; }
    void setFileLoaded (bool loaded) { fileLoaded = loaded; }
    // The clip's node in the mix graph; not owned. The graph's owner clears it
    // when it removes the node.
    juce::AudioProcessorGraph::Node* getGraphNode() const { return graphNode; }
    void setGraphNode (juce::AudioProcessorGraph::Node* node) { graphNode = node; }

    // The song's automation envelopes, shared by reference-counted pointer.
    AutomationPathArray& getAutomationPaths() { return automationPaths; }
    // The first path of that control type, or none.
    AutomationPath::Ptr getAutomationPath (int controlType) const;
    // A crossfade lane and the volume and EQ paths over the song's beats; none
    // for a song of fewer than two beats.
    void createDefaultAutomation();

    // What the crossfade lane reads: the player of the clip's graph node, if any.
    const CrossfadeGainSource* getCrossfadeGainSource() const override;
    double getFirstBarBeat() const override { return oneBeatIndex; }

    // The store record (version 6). Reading returns 0, -1 for a record of an
    // unknown version (nothing after its version is read) or -2 when the data
    // ends or is malformed inside the record.
    void writeToStream (juce::OutputStream& out) const;
    int loadFromStream (juce::InputStream& in);
    int loadFromStream (StoreInput& in);

protected:
    std::vector<int32_t> beatVector;
    int32_t oneBeatIndex = 0;
    int32_t lastBarIndex = 0;
    std::vector<float> bpmVector;
    int32_t id = -1;
    songinfo_t info;
    juce::String fullPath;
    juce::File file;
    bool missing = true;
    int32_t clipId = -1;
    double arrangementStart = 0.0;
    float gain = 1.0f;
    float pitch = 1.0f;
    bool fileLoaded = false;
    int64_t dateAdded = 0;
    juce::AudioProcessorGraph::Node* graphNode = nullptr;

    AutomationPathArray automationPaths;

private:
    void resolveFile();
    void copyFieldsFrom (const SongItem& other, bool withGrid);
    void copyAutomationFrom (const SongItem& other);
    void releaseCrossfadeLanes();

    JUCE_LEAK_DETECTOR (SongItem)
};

// An entry of the saved mixes: the type tells it apart from songs.
class savedMixItem : public SongItem
{
public:
    savedMixItem() = default;
    savedMixItem (int id, const songinfo_t& info) : SongItem (id, info) {}
    savedMixItem (const savedMixItem& other) : SongItem (other) {}
    ~savedMixItem() override = default;
    savedMixItem& operator= (const savedMixItem&) = default;
};
