#pragma once

#include "mix/MixInfoOwner.h"
#include "mix/MixGraph.h"
#include "mix/DerivedArrangement.h"
#include "library/SongItem.h"
#include "timebase/TempoMap.h"
#include "timebase/TrackItem.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

class ArrangementManagerListener;
class PreviewPlayer;

// The mix being arranged: the ordered song clips on the beat timeline, the
// settings of every transition (MixInfoOwner), one scratch clip per transition
// with a scratch effect, the master track with the master tempo map, the render
// graph that plays the clips, and the listeners. One process-wide instance.
// After each edit it places the clips, sets their fades, rebuilds the automatic
// tempo map and the scratch clips, re-syncs the graph and notifies.
//
// Threads: edits run on the message thread, except insertion with progress,
// which runs its per-song steps on a worker. Every edit runs under the one
// recursive arrangement lock; it may take the play head, graph, clip player,
// automation path, mix list and library locks, never the other way round.
class ArrangementManager : public juce::ChangeBroadcaster,
                           public MixInfoOwner,
                           public TempoMapArrangement
{
public:
    //==============================================================================
    // Instance
    static ArrangementManager* getInstance();
    static ArrangementManager* getInstanceWithoutCreating();
    static juce::CriticalSection& getLock();
    // Start-up: the master track (track type 0) when there is none.
    void createMasterTrack();
    // Shutdown: deletes the song clips, then the instance.
    static void shutdown();
    static void deleteInstance();

    // Makes the render graph of an arrangement created later (the engine installs
    // its graph at start-up, tests a recording fake); without one clips get no node.
    using GraphFactory = std::function<std::unique_ptr<MixGraph>()>;
    static void setGraphFactory (GraphFactory);

    ~ArrangementManager() override;

    //==============================================================================
    // Listeners (null ignored, no entry twice).
    void addListener (ArrangementManagerListener*);
    void removeListener (ArrangementManagerListener*);

    //==============================================================================
    // Accessors; each takes the lock and falls back as noted for indices out of range.
    int getNumSongs() const;
    int getPlaylistLength() const { return getNumSongs(); }
    int getSelectedMix() const;
    // By reference: for the message thread, holding the lock while reading.
    Mix& getMix() { return mix; }
    SynthEngineMixInfo& getMixInfo() { return mixInfo; }
    MixSettings getMixSettings (int mixIndex) const; // defaults
    MixGraph* getMixProcessorGraph() const { return graph.get(); }
    TrackItem* getMasterTrack() const { return masterTrack.get(); }
    TempoMap* getTempoMap() const;
    bool isTempoMapChanged() const;

    double getSongStartBeat (int index) const;  // 0.0
    double getMixEndBeat (int index) const;     // 0.0
    double getSongTailBeats (int index) const;  // 0
    double getSongBeatCount (int index) const;  // 0
    int getSongBarLineCount (int index) const;  // 0
    double getLastBeat() const;                 // 0.0
    int getSongClipId (int index) const;        // -1
    void getSongClipIdList (juce::Array<int>& ids) const;
    bool containsClipId (int clipId) const;
    bool containsLibrarySong (int libraryId) const;
    void findSongsByLibraryId (int libraryId, juce::Array<int>& indices) const;
    std::unique_ptr<SongItem> copySongAt (int index) const;
    std::unique_ptr<SongItem> copySongById (int clipId) const;
    // Deletes the list's entries from index on, then appends a copy of every clip from index on.
    void copySongsFrom (int index, juce::OwnedArray<SongItem>& songs) const;
    songinfo_t getSongInfoAt (int index) const;
    songinfo_t getSongInfoById (int clipId) const;
    juce::File getSongFileById (int clipId) const;
    void getSongFiles (juce::Array<juce::File>& files) const;
    juce::String getSongTitle (int index) const;
    juce::String getSongFileName (int index) const;
    bool isSongFileMissing (int index) const; // true
    float getSongVolume (int index) const;    // 0.0
    float getScratchVolume (int mixIndex) const; // 1.0
    float getPreviewVolume() const;           // 1.0 without a player
    // Index < 0: the master track's path.
    AutomationPath::Ptr getAutomationPath (int index, int controlType) const;
    int getFadeType (int index, bool fadeOut) const;
    int getSongBarAtTime (int index, double seconds, int& fineOut, bool barsOnly) const;
    double getSelectedMixPreviewStart() const;
    double getSelectedMixPreviewEnd() const;
    juce::String getSongArtist (int index) const;
    int getSongLibraryId (int index) const;     // -1
    double getSongBeatTime (int index) const;   // 0.0
    double getSongStartBeatById (int clipId) const;
    int getSongIndexByClipId (int clipId) const; // -1
    bool songFileExistsAt (int index) const;
    bool songFileExistsById (int clipId) const;
    bool containsSongFile (const juce::File&) const;
    bool isMetronomeOn() const;
    // The scratch clip of a mix (null when none); for the message thread under the lock.
    const SongItem* getScratchClip (int mixIndex) const;
    int getNumScratchSlots() const;

    //==============================================================================
    // Simple settings
    void setSongVolume (int index, float gain);
    void setPreviewVolume (float gain);
    void setPreviewPlayer (PreviewPlayer*);
    void setMixOutputGain (float factor);
    void toggleMetronome();

    //==============================================================================
    // Edits
    // What shows the progress of an insertion (the "Preparing Songs..." window).
    class InsertProgress
    {
    public:
        virtual ~InsertProgress() = default;
        virtual void setProgress (double proportion) = 0;
    };

    // Inserts copies of the songs at index (clamped to 0..n); with progress in a
    // modal window whose worker does the insertion. The caller keeps the songs.
    void insertSongsAt (int index, const juce::OwnedArray<SongItem>& songs, bool validateAll, bool showProgress);
    // The insertion itself; a worker passes its progress target.
    void insertSongs (int index, const juce::OwnedArray<SongItem>& songs, bool validateAll, InsertProgress* progress);
    // Takes the clip; returns its new clip id. Index < 0 or beyond the end appends.
    int insertClip (int index, std::unique_ptr<SongItem> song, bool validateAll);
    void replaceSong (int index, const SongItem& song);
    // Entry k = former index of the song now at k; anything else than a
    // permutation of 0..n-1 is refused.
    void moveSongs (const juce::Array<int>& permutation);
    // Rows out of range are dropped, the rest sorted and de-duplicated.
    void deleteSongs (const juce::Array<int>& indices, bool immediate);
    void deleteAllSongs();
    void setMixSettings (int mixIndex, const MixSettings&, bool immediate);
    // Stores settings that differ; true when they did.
    bool applyMixSettings (int mixIndex, const MixSettings&);
    void setScratchVolume (int mixIndex, float gain);
    void relocateSongFile (int index, const juce::String& path);
    void setSelectedMix (int senderId, int previousIndex, int newIndex);
    void restoreSelectedMix (int newIndex);
    void recalcFrom (int index, bool notify);
    void refreshClipNode (int index, SongItem& clip, bool reload);

    // Automation edits; nothing when the path does not exist. Each sends kind 7.
    void restoreAutomationDefault (int index, int controlType);
    void changeAutomationPoint (int index, int controlType, double beat, double value);
    void addAutomationPoint (int index, int controlType, double beat, double value);
    void deleteSelectedAutomationPoints (int index, int controlType);
    void copySongTempos (const juce::Array<int>& songIndices);
    void copySongTempoAt (int index);
    void notifyAutomationChanged (int index, int controlType);
    // The play head's tempo changed (master track, type 0).
    void notifyTempoChanged();

    // Session load and new session.
    void setMix (const Mix&);
    void clearMasterTrackPaths();
    void resetMasterTrack();
    void notifyArrangementReloaded();
    void notifySongsAdded (int firstIndex, const juce::Array<int>& clipIds);
    void showMissingFileAlerts();

    //==============================================================================
    // Derived data (under the lock).
    void placeClipsFrom (int index);
    void applyAllFades (int fromIndex);
    void applyCrossfades (int mixIndex);
    void rebuildTempoMap (int fromIndex, bool force, bool notify);
    void rebuildScratchClips (int fromMix);
    void updateScratchClip (int mixIndex);

    // TempoMapArrangement
    bool hasSongs() override { return getNumSongs() > 0; }
    void rebuildTempoMap() override { rebuildTempoMap (0, true, true); }
    void notifyTempoMapChanged() override { notifyAutomationChanged (-1, AutomationType::masterTempo); }

    static constexpr int insertionSleepMs = 100;
    static constexpr int maxSongsWithSleep = 10;

private:
    ArrangementManager();

    template <typename Deliver>
    void forEachListener (Deliver&&);
    // Runs on the message thread while the calling thread waits (at once there).
    static void runOnMessageThread (std::function<void()>);

    SongItem* clipAt (int index) const;
    std::vector<derived::Clip> clipShapes() const;
    SongItem* clipById (int clipId) const;
    void createScratchClip (int mixIndex, const songinfo_t& record);
    void removeScratchClip (int mixIndex);
    // Moves mix m's scratch clip to end where song m + 1 starts (and gives it the mix's volume).
    void placeScratchClip (int mixIndex, bool withGain);
    static bool isSameScratch (const SongItem* clip, const songinfo_t& record);
    void removeClipNode (SongItem&);
    void setClipStart (SongItem&, int index, double start);

    Timebase* playHead;
    juce::Array<ArrangementManagerListener*> listeners;
    juce::OwnedArray<SongItem, juce::CriticalSection> songs;
    juce::OwnedArray<SongItem, juce::CriticalSection> scratchClips; // one slot per mix, null when none
    std::unique_ptr<MixGraph> graph;
    std::unique_ptr<TrackItem> masterTrack;
    PreviewPlayer* previewPlayer = nullptr;
    bool metronomeOn = false;

    template <typename> friend class LazySingleton;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangementManager)
};
