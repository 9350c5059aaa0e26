/*
 * Holds the playlist's clips in order together with the mixes between neighbours, and derives from
 * them the clip starts, fades, tempo map and scratch clips. An edit changes songs or mix first;
 * recalcFrom() then copies mix into mixInfo, places the clips and updates whatever depends on
 * their starts, and the listeners hear of it last. One re-entrant lock guards this state, so
 * methods that hold it can call each other. Work for the message thread goes through
 * runOnMessageThread(), which waits for the result and so must be called without the lock. The
 * render graph is optional: without one the clips have no players and only the data is kept.
 */
#include "mix/ArrangementManager.h"

#include "mix/ArrangementManagerListener.h"
#include "mix/ClipPlayer.h"
#include "mix/DerivedArrangement.h"
#include "mix/PreviewPlayer.h"
#include "common/Dialogs.h"
#include "common/ExceptionReporting.h"
#include "common/LazySingleton.h"
#include "common/TaskProgressWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
LazySingleton<ArrangementManager> instance;
// Clip ids count upwards and are not handed out twice in one run, so a removed song that is
// inserted again through insertClip() comes back under a new id.
std::atomic<int> nextClipId { 0 };

ArrangementManager::GraphFactory& graphFactory()
{
    // Built on first use, so a factory can be set even while other static objects are still being
    // constructed.
    static ArrangementManager::GraphFactory factory;
    return factory;
}

template <typename T>
T elementOr (const std::vector<T>& v, int i, T fallback)
{
    // The fallback also covers index -1, which callers pass for the first song: it has no mix
    // before it, so its mix point reads as 0.0.
    return i >= 0 && i < (int) v.size() ? v[(size_t) i] : fallback;
}

// The modal "Preparing Songs..." window whose worker inserts the songs.
class SongsAddedThread : public TaskProgressWindow, public ArrangementManager::InsertProgress
{
public:
    // Keeps references to the manager and the song list, not copies, so both must outlive the
    // worker.
    SongsAddedThread (ArrangementManager& a, int i, const juce::OwnedArray<SongItem>& s, bool v)
        : TaskProgressWindow (s.size() == 1 ? "Preparing Song..." : "Preparing Songs...", true, false, 10000),
          arrangement (a), index (i), songs (s), validateAll (v)
    {
    }

    void run() override
    {
        guarded ("SongsAddedThread", __LINE__, [this] { arrangement.insertSongs (index, songs, validateAll, this); });
    }

    // Serves the InsertProgress interface by passing the value on to the window. The base class
    // has to be named in the call, or the method would call itself without end.
    void setProgress (double proportion) override { TaskProgressWindow::setProgress (proportion); }

private:
    ArrangementManager& arrangement;
    const int index;
    const juce::OwnedArray<SongItem>& songs;
    const bool validateAll;
};

// A scratch sample's grid: beat k at k x beattime, its bar lines every four beats.
void buildScratchGrid (SongItem& clip, const songinfo_t& record, int skip)
{
    constexpr double maxBeats = 100000.0;
    // The length and beattime are both in microseconds. With beattime 500000 (120 bpm) and a
    // length of 2000000 this gives 4 + 1 = 5 beats, the first at 0 and the next half a second of
    // samples later. The cap bounds the two vectors when a tiny beattime would ask for a huge
    // number of beats.
    const double count = std::min (maxBeats, std::floor ((double) record.length / record.beattime) + 1.0);
    std::vector<int32_t> beats;
    std::vector<float> bpms;
    const auto bpm = (float) (60000000.0 / record.beattime);
    for (int k = 0; k < (int) count; ++k)
    {
        beats.push_back ((int32_t) ((double) k * record.beattime / 1000000.0 * SongItem::gridSampleRate));
        bpms.push_back (bpm);
    }
    const int lastBar = beats.empty() ? 0 : (((int) beats.size() - 1) / 4) * 4;
    clip.setBeatGrid (std::move (beats), std::move (bpms), skip, lastBar);
}
} // namespace

//==============================================================================
juce::CriticalSection& ArrangementManager::getLock()
{
    // The lock is static rather than a member so that it can be taken before an instance exists
    // and while one is being created or destroyed.
    static juce::CriticalSection lock;
    return lock;
}

ArrangementManager* ArrangementManager::getInstance()
{
    return instance.getOrCreate (getLock(), [] { return new ArrangementManager(); });
}

ArrangementManager* ArrangementManager::getInstanceWithoutCreating() { return instance.get(); }

// The factory is read once, in the constructor, so it has to be set before the first
// getInstance(). A later change affects only an instance created after it.
void ArrangementManager::setGraphFactory (GraphFactory factory) { graphFactory() = std::move (factory); }

void ArrangementManager::shutdown()
{
    if (auto* a = instance.get())
    {
        const juce::ScopedLock sl (getLock());
        a->scratchClips.clear (true);
        a->songs.clear (true);
    }
    deleteInstance();
}

void ArrangementManager::deleteInstance() { instance.destroy (getLock()); }

ArrangementManager::ArrangementManager() : playHead (Timebase::getInstance())
{
    // With no factory set, graph stays null. Code further down therefore checks graph before using
    // it and treats a clip without a player as normal.
    if (auto& make = graphFactory())
        graph = make();
    playHead->setGraph (graph.get());
    // The callback looks the manager up instead of capturing this, so a tempo change that arrives
    // while no instance is registered does nothing.
    playHead->setTempoChangedCallback ([] {
        if (auto* a = instance.get())
            a->notifyTempoChanged();
    });
    TempoMap::setArrangement (this);
}

ArrangementManager::~ArrangementManager()
{
    // The order matters. Outside objects let go of this manager and its graph first, then the
    // clips drop their node pointers, and only then is the graph destroyed, so no clip is left
    // pointing at a freed node. The clips themselves go last.
    TempoMap::setArrangement (nullptr);
    playHead->setTempoChangedCallback ({});
    playHead->setGraph (nullptr);
    masterTrack.reset();
    for (auto* clip : songs)
        clip->setGraphNode (nullptr);
    for (auto* clip : scratchClips)
        if (clip != nullptr)
            clip->setGraphNode (nullptr);
    graph.reset();
    scratchClips.clear (true);
    songs.clear (true);
    instance.clearIfHolding (this);
}

void ArrangementManager::createMasterTrack()
{
    // Until this has been called, getTempoMap() returns null and the tempo methods do nothing. A
    // second call keeps the existing track and its paths.
    const juce::ScopedLock sl (getLock());
    if (masterTrack == nullptr)
        masterTrack = std::make_unique<TrackItem> (TrackItem::masterTrack);
}

//==============================================================================
void ArrangementManager::addListener (ArrangementManagerListener* l)
{
    const juce::ScopedLock sl (getLock());
    // A listener registered twice is still called once per event, and a single removeListener()
    // takes it off again.
    if (l != nullptr)
        listeners.addIfNotAlreadyThere (l);
}

void ArrangementManager::removeListener (ArrangementManagerListener* l)
{
    const juce::ScopedLock sl (getLock());
    listeners.removeFirstMatchingValue (l);
}

template <typename Deliver>
void ArrangementManager::forEachListener (Deliver&& deliver)
{
    // The lock stays held during the callbacks. A listener may call back into the manager on the
    // same thread, but it must not wait for another thread that needs the lock. A listener added
    // by a callback is not in the copied list and hears only later events.
    const juce::ScopedLock sl (getLock());
    // Last registered first; one removed by an earlier callback is skipped.
    const auto walk = listeners;
    for (int i = walk.size(); --i >= 0;)
        if (listeners.contains (walk.getUnchecked (i)))
            deliver (*walk.getUnchecked (i));
}

void ArrangementManager::runOnMessageThread (std::function<void()> fn)
{
    // Without a message manager, or when already on its thread, the function runs right here.
    // Otherwise the call blocks until the message thread has run it, which is why passing the
    // address of fn and capturing locals by reference works. A caller holding the lock would
    // deadlock as soon as fn asks for it on the other thread.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread())
    {
        fn();
        return;
    }
    juce::MessageManager::getInstance()->callFunctionOnMessageThread (
        [] (void* f) -> void* {
            guarded ("ArrangementManager", __LINE__, [f] { (*static_cast<std::function<void()>*> (f))(); });
            return nullptr;
        },
        &fn);
}

//==============================================================================
// Accessors

SongItem* ArrangementManager::clipAt (int index) const
{
    // Takes no lock itself, so the caller must hold it for as long as it uses the pointer. Any
    // index outside the playlist gives null, which the accessors below turn into a neutral value.
    return index >= 0 && index < songs.size() ? songs.getUnchecked (index) : nullptr;
}

std::vector<derived::Clip> ArrangementManager::clipShapes() const
{
    // The shapes are values in playlist order, a snapshot for the derived functions. Changing them
    // does not touch the songs, and a snapshot taken before a clip moved still has the old starts.
    std::vector<derived::Clip> clips;
    clips.reserve ((size_t) songs.size());
    for (auto* clip : songs)
        clips.push_back (derived::Clip::of (*clip));
    return clips;
}

SongItem* ArrangementManager::clipById (int clipId) const
{
    for (auto* clip : songs)
        if (clip->getClipId() == clipId)
            return clip;
    return nullptr;
}

int ArrangementManager::getNumSongs() const
{
    const juce::ScopedLock sl (getLock());
    return songs.size();
}

int ArrangementManager::getSelectedMix() const
{
    const juce::ScopedLock sl (getLock());
    return selectedMix;
}

MixSettings ArrangementManager::getMixSettings (int mixIndex) const
{
    const juce::ScopedLock sl (getLock());
    return mix.getMixSettings (mixIndex);
}

TempoMap* ArrangementManager::getTempoMap() const
{
    const juce::ScopedLock sl (getLock());
    return masterTrack != nullptr ? masterTrack->getTempoMap() : nullptr;
}

bool ArrangementManager::isTempoMapChanged() const
{
    const juce::ScopedLock sl (getLock());
    auto* map = getTempoMap();
    // A changed map is one that rebuildTempoMap() leaves alone unless forced, and the only kind
    // that copySongTempoAt() writes to.
    return map != nullptr && map->isMapChanged();
}

double ArrangementManager::getSongStartBeat (int index) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipAt (index);
    return clip != nullptr ? clip->getArrangementStart() : 0.0;
}

double ArrangementManager::getMixEndBeat (int index) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipAt (index);
    if (clip == nullptr)
        return 0.0;
    // The mix into song i has index i - 1 and begins where that song starts. For song 3 starting
    // at beat 256 with MixLengths[2] = 32 the mix ends at beat 288. The first song has no mix
    // before it, so its own start is returned.
    return clip->getArrangementStart() + (index > 0 ? elementOr (mixInfo.MixLengths, index - 1, 0.0) : 0.0);
}

double ArrangementManager::getSongTailBeats (int index) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipAt (index);
    return clip != nullptr ? (double) clip->getBeatsAfterLastBar() : 0.0;
}

double ArrangementManager::getSongBeatCount (int index) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipAt (index);
    return clip != nullptr ? derived::lastBeat (derived::Clip::of (*clip), index) : 0.0;
}

int ArrangementManager::getSongBarLineCount (int index) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipAt (index);
    return clip != nullptr ? (int) clip->getInfo().barVector.size() : 0;
}

double ArrangementManager::getLastBeat() const
{
    const juce::ScopedLock sl (getLock());
    // An empty playlist makes this -1 and the result 0.0. Only the last song is looked at, not
    // whether an earlier one reaches further.
    const int last = songs.size() - 1;
    return last >= 0 ? songs[last]->getArrangementStart() + getSongBeatCount (last) : 0.0;
}

int ArrangementManager::getSongClipId (int index) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipAt (index);
    return clip != nullptr ? clip->getClipId() : -1;
}

void ArrangementManager::getSongClipIdList (juce::Array<int>& ids) const
{
    const juce::ScopedLock sl (getLock());
    for (auto* clip : songs)
        ids.add (clip->getClipId());
}

bool ArrangementManager::containsClipId (int clipId) const
{
    const juce::ScopedLock sl (getLock());
    return clipById (clipId) != nullptr;
}

bool ArrangementManager::containsLibrarySong (int libraryId) const
{
    const juce::ScopedLock sl (getLock());
    for (auto* clip : songs)
        if (clip->getId() == libraryId)
            return true;
    return false;
}

void ArrangementManager::findSongsByLibraryId (int libraryId, juce::Array<int>& indices) const
{
    const juce::ScopedLock sl (getLock());
    // The list is cleared here, unlike in getSongClipIdList() and getSongFiles(), which append.
    // Several rows can match, because one library song may be in the playlist more than once.
    indices.clearQuick();
    for (int i = 0; i < songs.size(); ++i)
        if (songs[i]->getId() == libraryId)
            indices.add (i);
}

std::unique_ptr<SongItem> ArrangementManager::copySongAt (int index) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipAt (index);
    // The caller gets a clip of its own, since a pointer into songs could be deleted by another
    // thread once the lock is released.
    return clip != nullptr ? std::make_unique<SongItem> (*clip) : nullptr;
}

std::unique_ptr<SongItem> ArrangementManager::copySongById (int clipId) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipById (clipId);
    return clip != nullptr ? std::make_unique<SongItem> (*clip) : nullptr;
}

void ArrangementManager::copySongsFrom (int index, juce::OwnedArray<SongItem>& list) const
{
    const juce::ScopedLock sl (getLock());
    index = std::max (index, 0);
    // Entries below index stay and the rest are replaced. With index 2, a list of five and four
    // songs, entries 2 to 4 are deleted and copies of songs 2 and 3 are added, leaving four. List
    // positions match playlist rows only if the list already had at least index entries.
    if (index < list.size())
        list.removeRange (index, list.size() - index, true);
    for (int i = index; i < songs.size(); ++i)
        list.add (new SongItem (*songs[i]));
}

songinfo_t ArrangementManager::getSongInfoAt (int index) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipAt (index);
    return clip != nullptr ? clip->getSongInfo() : songinfo_t();
}

songinfo_t ArrangementManager::getSongInfoById (int clipId) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipById (clipId);
    return clip != nullptr ? clip->getSongInfo() : songinfo_t();
}

juce::File ArrangementManager::getSongFileById (int clipId) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipById (clipId);
    return clip != nullptr ? clip->getFile() : juce::File();
}

void ArrangementManager::getSongFiles (juce::Array<juce::File>& files) const
{
    const juce::ScopedLock sl (getLock());
    for (auto* clip : songs)
        files.add (clip->getFile());
}

juce::String ArrangementManager::getSongTitle (int index) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipAt (index);
    return clip != nullptr ? clip->getTrack() : juce::String();
}

juce::String ArrangementManager::getSongFileName (int index) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipAt (index);
    return clip != nullptr ? clip->getFileName() : juce::String();
}

bool ArrangementManager::isSongFileMissing (int index) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipAt (index);
    // A row that does not exist counts as missing, whereas songFileExistsAt() answers false for
    // it, so both report that there is no file.
    return clip == nullptr || clip->isMissing();
}

float ArrangementManager::getSongVolume (int index) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipAt (index);
    return clip != nullptr ? clip->getGain() : 0.0f;
}

float ArrangementManager::getScratchVolume (int mixIndex) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = getScratchClip (mixIndex);
    return clip != nullptr ? clip->getGain() : 1.0f;
}

float ArrangementManager::getPreviewVolume() const
{
    const juce::ScopedLock sl (getLock());
    return previewPlayer != nullptr ? previewPlayer->getGain() : 1.0f;
}

AutomationPath::Ptr ArrangementManager::getAutomationPath (int index, int controlType) const
{
    const juce::ScopedLock sl (getLock());
    // A negative index stands for the master track here and in the automation methods and
    // notifications that use this lookup.
    if (index < 0)
        return masterTrack != nullptr ? masterTrack->getAutomationPath (controlType) : nullptr;
    auto* clip = clipAt (index);
    return clip != nullptr ? clip->getAutomationPath (controlType) : nullptr;
}

int ArrangementManager::getFadeType (int index, bool fadeOut) const
{
    const juce::ScopedLock sl (getLock());
    return derived::fadeType (songs.size(), mixInfo, index, fadeOut);
}

int ArrangementManager::getSongBarAtTime (int index, double seconds, int& fineOut, bool barsOnly) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipAt (index);
    if (clip == nullptr)
        return 0;
    const auto c = derived::Clip::of (*clip);
    // The distance in beats from the given time to the song's last bar line, positive while that
    // line is still ahead. With the start at beat 64, the last bar at beat 128 within the song and
    // the time falling on beat 184, it is 192 - 184 = 8.
    const double d = derived::lastBarBeat (c, index) + c.start - playHead->timeToBeat (seconds);
    return derived::songBarAt (d, fineOut, barsOnly);
}

double ArrangementManager::getSelectedMixPreviewStart() const
{
    const juce::ScopedLock sl (getLock());
    double start = 0.0, end = 0.0;
    auto clips = clipShapes();
    // The derived function yields both ends in beats, and each of the two getters converts the one
    // it needs. When there is no preview both return 0.0, so an equal start and end means there is
    // nothing to play.
    return derived::previewBeats (clips, mixInfo, selectedMix, start, end) ? playHead->beatToTime (start) : 0.0;
}

double ArrangementManager::getSelectedMixPreviewEnd() const
{
    const juce::ScopedLock sl (getLock());
    double start = 0.0, end = 0.0;
    auto clips = clipShapes();
    return derived::previewBeats (clips, mixInfo, selectedMix, start, end) ? playHead->beatToTime (end) : 0.0;
}

juce::String ArrangementManager::getSongArtist (int index) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipAt (index);
    return clip != nullptr ? clip->getArtist() : juce::String();
}

int ArrangementManager::getSongLibraryId (int index) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipAt (index);
    return clip != nullptr ? clip->getId() : -1;
}

double ArrangementManager::getSongBeatTime (int index) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipAt (index);
    return clip != nullptr ? clip->getBeatTime() : 0.0;
}

double ArrangementManager::getSongStartBeatById (int clipId) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipById (clipId);
    return clip != nullptr ? clip->getArrangementStart() : 0.0;
}

int ArrangementManager::getSongIndexByClipId (int clipId) const
{
    const juce::ScopedLock sl (getLock());
    // The row is valid only until the next insert, move or delete. The clip id is what stays with
    // a song, so code that keeps a reference for longer should store the id.
    for (int i = 0; i < songs.size(); ++i)
        if (songs[i]->getClipId() == clipId)
            return i;
    return -1;
}

bool ArrangementManager::songFileExistsAt (int index) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipAt (index);
    return clip != nullptr && clip->getFile().existsAsFile();
}

bool ArrangementManager::songFileExistsById (int clipId) const
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipById (clipId);
    return clip != nullptr && clip->getFile().existsAsFile();
}

bool ArrangementManager::containsSongFile (const juce::File& file) const
{
    const juce::ScopedLock sl (getLock());
    for (auto* clip : songs)
        if (clip->getFile() == file)
            return true;
    return false;
}

bool ArrangementManager::isMetronomeOn() const
{
    const juce::ScopedLock sl (getLock());
    return metronomeOn;
}

const SongItem* ArrangementManager::getScratchClip (int mixIndex) const
{
    const juce::ScopedLock sl (getLock());
    // Null means either a mix number out of range or a mix without a scratch. The clip still
    // belongs to scratchClips and the next rebuild may delete it, so callers should hold getLock()
    // while they use the pointer.
    return mixIndex >= 0 && mixIndex < scratchClips.size() ? scratchClips.getUnchecked (mixIndex) : nullptr;
}

int ArrangementManager::getNumScratchSlots() const
{
    const juce::ScopedLock sl (getLock());
    // Counts the slots including empty ones, so it can be higher than the number of scratch
    // samples.
    return scratchClips.size();
}

//==============================================================================
// Simple settings

void ArrangementManager::setSongVolume (int index, float gain)
{
    const juce::ScopedLock sl (getLock());
    if (auto* clip = clipAt (index))
    {
        // The clip keeps the gain for later readers even when it has no player. No listener is
        // told of volume changes.
        clip->setGain (gain);
        if (auto* player = ClipPlayer::of (clip->getGraphNode()))
            player->setVolume (gain);
    }
}

void ArrangementManager::setPreviewVolume (float gain)
{
    const juce::ScopedLock sl (getLock());
    if (previewPlayer != nullptr)
        previewPlayer->setGain (gain);
}

void ArrangementManager::setPreviewPlayer (PreviewPlayer* player)
{
    const juce::ScopedLock sl (getLock());
    // With null set, getPreviewVolume() returns 1.0 and setPreviewVolume() has no effect.
    previewPlayer = player;
}

void ArrangementManager::setMixOutputGain (float factor)
{
    const juce::ScopedLock sl (getLock());
    if (graph != nullptr)
        graph->setOutputDuck (factor);
}

void ArrangementManager::toggleMetronome()
{
    const juce::ScopedLock sl (getLock());
    metronomeOn = ! metronomeOn;
    if (graph != nullptr)
        graph->setMetronomeEnabled (metronomeOn);
}

//==============================================================================
// Edits

void ArrangementManager::insertSongsAt (int index, const juce::OwnedArray<SongItem>& newSongs, bool validateAll,
                                        bool showProgress)
{
    if (! showProgress)
    {
        insertSongs (index, newSongs, validateAll, nullptr);
        return;
    }
    // The worker takes the lock for each clip while this thread waits in the modal window, so the
    // caller must not hold the lock here. The wait also keeps newSongs alive for the worker, which
    // only has a reference to it.
    SongsAddedThread window (*this, index, newSongs, validateAll);
    window.runThread (juce::Thread::Priority::normal);
}

void ArrangementManager::insertSongs (int index, const juce::OwnedArray<SongItem>& newSongs, bool validateAll,
                                      InsertProgress* progress)
{
    const int count = newSongs.size();
    if (count == 0)
        return;
    // Listeners are told the row the songs really are at.
    index = juce::jlimit (0, getNumSongs(), index);

    juce::Array<int> clipIds;
    for (int k = 0; k < count; ++k)
    {
        // The caller's list is left untouched and can be inserted again later. Inserting copy k at
        // index + k keeps the songs in their given order.
        auto copy = std::make_unique<SongItem> (*newSongs[k]);
        {
            const juce::ScopedLock sl (getLock());
            clipIds.add (insertClip (index + k, std::move (copy), validateAll));
        }
        // Without the lock: the message thread may read meanwhile.
        if (progress != nullptr)
        {
            // Four songs report 0, 0.25, 0.5 and 0.75. The full 1.0 follows after the loop, before
            // the recalculation.
            progress->setProgress ((double) k / count);
            if (count <= maxSongsWithSleep)
                juce::Thread::sleep (insertionSleepMs);
        }
    }
    if (progress != nullptr)
        progress->setProgress (1.0);

    // The tempo map and the play head belong to the message thread: the
    // recalculation runs there while this worker waits without the lock.
    runOnMessageThread ([this, index] {
        const juce::ScopedLock sl (getLock());
        recalcFrom (index, false);
    });
    // Sent after the recalculation, so listeners that read positions in response find the final
    // ones.
    notifySongsAdded (index, clipIds);

    const juce::ScopedLock sl (getLock());
    // Two songs make the first mix, so it gets selected if nothing was; -1 means no selection. An
    // existing selection is left as it is.
    if (songs.size() >= 2 && selectedMix == -1)
        setSelectedMix (-1, -1, 0);
}

int ArrangementManager::insertClip (int index, std::unique_ptr<SongItem> song, bool validateAll)
{
    if (song == nullptr)
        return -1;
    const juce::ScopedLock sl (getLock());
    // Unlike insertSongs(), which limits the row to the playlist, a negative index here means
    // append.
    const int at = index < 0 || index > songs.size() ? songs.size() : index;
    const int clipId = nextClipId++;
    song->setClipId (clipId);
    // A copy of another clip must not point at that clip's node.
    song->setGraphNode (nullptr);
    song->setFileLoaded (false);
    auto* clip = songs.insert (at, song.release());

    // Mix i joins songs i and i + 1, so a song inserted at row 3 brings a new mix 2, and one at
    // row 0 brings a new mix 0. The sync that follows must come before the next read of mixInfo,
    // which would otherwise still have the old mix points.
    mix.insertMixForSong (std::max (at - 1, 0), validateAll);
    syncMixInfo();
    // Places only the new clip, after its predecessor, so that its node is added with a start
    // already set. The songs behind it move in the caller's recalcFrom().
    clip->computeArrangementStart (at, at > 0 ? songs[at - 1] : nullptr, elementOr (mixInfo.MixPoints, at - 1, 0.0));
    if (graph != nullptr)
        clip->setGraphNode (graph->addClip (*clip));
    return clipId;
}

void ArrangementManager::replaceSong (int index, const SongItem& song)
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipAt (index);
    if (clip == nullptr)
        return;
    // The id, node and loaded flag are put back after the copy, so the clip stays the same one for
    // callers that hold its id and for the graph, while its song data changes.
    const int clipId = clip->getClipId();
    auto* node = clip->getGraphNode();
    const bool loaded = clip->isFileLoaded();
    // The start stays too: a recalculation that the new song's lengths trigger
    // must not see the clip at the given song's beat 0.
    const double start = clip->getArrangementStart();
    clip->copyDataFrom (song);
    clip->setArrangementStart (start);
    clip->setClipId (clipId);
    clip->setGraphNode (node);
    clip->setFileLoaded (loaded);
    clip->updateAutomationRange (index > 0);
    songReplaced (index);
    recalcFrom (index, false);
    // Comes after the recalculation because it ends by syncing the player to the play head, which
    // needs the clip's new start.
    refreshClipNode (index, *clip, false);
    forEachListener ([index] (ArrangementManagerListener& l) { l.postSongChanged (index); });
}

void ArrangementManager::refreshClipNode (int index, SongItem& clip, bool reload)
{
    const juce::ScopedLock sl (getLock());
    auto* player = ClipPlayer::of (clip.getGraphNode());
    if (player == nullptr)
        return;
    player->setSongItem (clip, reload);
    // The first song plays from its very beginning. Every later one begins at its first counted
    // beat, and setClipStart() follows the same rule.
    player->setBeatOffset (index > 0 ? clip.getOneBeatIndex() : 0);
    if (reload)
        player->reprepare();
    player->syncToPlayHead();
}

void ArrangementManager::relocateSongFile (int index, const juce::String& path)
{
    const juce::ScopedLock sl (getLock());
    auto* clip = clipAt (index);
    if (clip == nullptr)
        return;
    // Only the file changes, not the lengths or mixes, so there is no recalculation. The reload
    // makes the player prepare itself again with the new file.
    clip->setFile (juce::File (path));
    refreshClipNode (index, *clip, true);
    forEachListener ([index] (ArrangementManagerListener& l) { l.postSongChanged (index); });
}

void ArrangementManager::moveSongs (const juce::Array<int>& p)
{
    const juce::ScopedLock sl (getLock());
    const int n = songs.size();
    // Anything but a permutation of 0..n-1 would duplicate or lose clips.
    if (p.size() != n)
        return;
    std::vector<bool> seen ((size_t) n, false);
    for (int from : p)
    {
        if (from < 0 || from >= n || seen[(size_t) from])
            return;
        seen[(size_t) from] = true;
    }

    // p[k] is the old row of the song that ends up at row k. Leading rows that stay put need no
    // recalculation: for p = {0, 2, 1} it starts at row 1.
    int firstChanged = 0;
    while (firstChanged < n && p[firstChanged] == firstChanged)
        ++firstChanged;
    // A permutation that moves nothing runs off the end, and the recalculation then covers the
    // whole playlist.
    if (firstChanged == n)
        firstChanged = 0;

    // The pointers are collected first because the loop below overwrites rows that are still to be
    // read. It passes false so that no overwritten clip is deleted; each one reappears at its new
    // row.
    std::vector<SongItem*> order;
    for (int from : p)
        order.push_back (songs[from]);
    for (int k = 0; k < n; ++k)
        songs.set (k, order[(size_t) k], false);

    // The mixes have to be rearranged before the recalculation, which copies them into mixInfo and
    // places the clips by them.
    mix.moveMixes (p);
    recalcFrom (firstChanged, false);
    forEachListener ([&p] (ArrangementManagerListener& l) { l.postSongsMoved (p); });
}

void ArrangementManager::deleteSongs (const juce::Array<int>& requested, bool immediate)
{
    const juce::ScopedLock sl (getLock());
    // Rows out of order, repeated or out of range would remove the wrong mixes or a clip twice.
    juce::Array<int> indices;
    for (int i : requested)
        if (i >= 0 && i < songs.size())
            indices.addIfNotAlreadyThere (i);
    indices.sort();

    // From the highest row down, so the rows still to be removed keep their numbers. For rows 1
    // and 3, removing 1 first would shift the second target to row 2. The node leaves the graph
    // before its clip is deleted.
    for (int k = indices.size(); --k >= 0;)
    {
        auto* clip = songs[indices[k]];
        removeClipNode (*clip);
        songs.remove (indices[k], true);
    }
    mix.removeMixesForSongs (indices, false);
    recalcFrom (indices.isEmpty() ? 0 : indices.getFirst(), false);

    // With n songs the last mix is n - 2. If mix 3 of five songs was selected and two songs go, n
    // is 3 and the selection moves to mix 1. With one song or none left it becomes -1.
    const int n = songs.size();
    if (n - 2 < selectedMix)
        setSelectedMix (-1, selectedMix, std::max (n - 2, -1));
    // Listeners get the sorted rows that were really removed, numbered as before the deletion, and
    // not the list as requested.
    forEachListener ([&indices, immediate] (ArrangementManagerListener& l) { l.sendSongsRemoved (indices, immediate); });
}

void ArrangementManager::deleteAllSongs()
{
    const juce::ScopedLock sl (getLock());
    if (songs.isEmpty())
        return;
    juce::Array<int> all;
    for (int i = 0; i < songs.size(); ++i)
        all.add (i);
    deleteSongs (all, true);
}

bool ArrangementManager::applyMixSettings (int mixIndex, const MixSettings& s)
{
    const juce::ScopedLock sl (getLock());
    // False means that nothing was changed, either because there is no such mix or because it
    // already has these settings.
    if (mixIndex < 0 || mixIndex >= mix.getNumMixes() || mix.getMixSettings (mixIndex) == s)
        return false;
    mix.setMixSettings (mixIndex, s, true);
    syncMixInfo();
    return true;
}

void ArrangementManager::setMixSettings (int mixIndex, const MixSettings& s, bool immediate)
{
    const juce::ScopedLock sl (getLock());
    // A narrower update than recalcFrom(): only the two songs at this mix get new fades, while the
    // songs behind it may shift and are placed again. The fades, tempo and scratch clips are
    // derived from the clip starts, so placement comes first.
    if (applyMixSettings (mixIndex, s))
    {
        placeClipsFrom (mixIndex);
        applyCrossfades (mixIndex);
        rebuildTempoMap (mixIndex, false, false);
        updateScratchClip (mixIndex);
        if (graph != nullptr)
            graph->updateClipsFrom (mixIndex + 1);
    }
    // Sent even when the settings were rejected or equal to the old ones.
    forEachListener ([mixIndex, immediate] (ArrangementManagerListener& l) { l.sendMixChanged (mixIndex, immediate); });
}

void ArrangementManager::setScratchVolume (int mixIndex, float gain)
{
    const juce::ScopedLock sl (getLock());
    auto* clip = mixIndex >= 0 && mixIndex < scratchClips.size() ? scratchClips[mixIndex] : nullptr;
    if (clip == nullptr)
        return;
    clip->setGain (gain);
    if (auto* player = ClipPlayer::of (clip->getGraphNode()))
        player->setVolume (gain);
    // The gain is kept in the clip, its player, the mix and mixInfo. Writing the one element of
    // mixInfo directly keeps it in step without a full sync. An empty slot has already returned
    // above, leaving the stored volume alone.
    mix.setScratchVolume (mixIndex, gain);
    if (mixIndex < (int) mixInfo.ScratchVolumes.size())
        mixInfo.ScratchVolumes[(size_t) mixIndex] = gain;
}

void ArrangementManager::setSelectedMix (int senderId, int previousIndex, int newIndex)
{
    const juce::ScopedLock sl (getLock());
    MixInfoOwner::setSelectedMix (senderId, previousIndex, newIndex);
    forEachListener ([senderId] (ArrangementManagerListener& l) { l.postSelectedMixChanged (senderId); });
}

void ArrangementManager::restoreSelectedMix (int newIndex)
{
    const juce::ScopedLock sl (getLock());
    // Calls the base class directly, so the selection changes without any listener being told,
    // unlike setSelectedMix().
    MixInfoOwner::setSelectedMix (-1, selectedMix, newIndex);
}

void ArrangementManager::recalcFrom (int index, bool notify)
{
    const juce::ScopedLock sl (getLock());
    index = std::max (index, 0);
    // If the mixes report a change further up the playlist, the recalculation starts there: index
    // 5 with a reported 2 starts at 2. The value is taken before the sync and before any clip is
    // placed, since it decides where they start.
    const int clamped = mix.takeClampedFrom();
    if (clamped >= 0)
        index = std::min (index, clamped);
    syncMixInfo();
    placeClipsFrom (index);
    // The song before also depends on this one through its fade-out, and the mix between them has
    // its index. For index 3, fades and tempo start at song 2 and scratch clips at mix 2.
    const int f = std::max (index - 1, 0);
    applyAllFades (f);
    rebuildTempoMap (f, false, notify);
    rebuildScratchClips (f);
    if (graph != nullptr)
        graph->updateClipsFrom (index);
    if (notify)
        forEachListener ([index] (ArrangementManagerListener& l) { l.sendMixChanged (index, false); });
}

//==============================================================================
// Automation

template <typename Edit>
static void editPath (ArrangementManager& a, int index, int controlType, Edit&& edit)
{
    // The path is found, edited and announced under one lock, so listeners see the edit before
    // another thread can change it again. A missing path is skipped without a notification. Index
    // -1 edits the master track.
    const juce::ScopedLock sl (ArrangementManager::getLock());
    auto path = a.getAutomationPath (index, controlType);
    if (path == nullptr)
        return;
    edit (*path);
    a.notifyAutomationChanged (index, controlType);
}

void ArrangementManager::restoreAutomationDefault (int index, int type)
{
    editPath (*this, index, type, [] (AutomationPath& p) { p.restoreDefault(); });
}

void ArrangementManager::changeAutomationPoint (int index, int type, double beat, double value)
{
    editPath (*this, index, type, [=] (AutomationPath& p) { p.changePoint (beat, value); });
}

void ArrangementManager::addAutomationPoint (int index, int type, double beat, double value)
{
    editPath (*this, index, type, [=] (AutomationPath& p) { p.addPoint (beat, value); });
}

void ArrangementManager::deleteSelectedAutomationPoints (int index, int type)
{
    editPath (*this, index, type, [] (AutomationPath& p) { p.deleteSelectedPoints(); });
}

void ArrangementManager::notifyAutomationChanged (int index, int controlType)
{
    forEachListener ([index, controlType] (ArrangementManagerListener& l) {
        l.sendAutomationChanged (index, controlType, false);
    });
}

void ArrangementManager::notifyTempoChanged() { notifyAutomationChanged (-1, AutomationType::masterTempo); }

void ArrangementManager::copySongTempos (const juce::Array<int>& songIndices)
{
    const juce::ScopedLock sl (getLock());
    // The play head's beat is noted and set again because new tempos change how beats and times
    // correspond. Listeners are told once for the whole batch, not once per song.
    const double kept = playHead->getBeat();
    for (int j : songIndices)
        copySongTempoAt (j);
    playHead->setBeatPosition (kept);
    notifyAutomationChanged (-1, AutomationType::masterTempo);
}

void ArrangementManager::copySongTempoAt (int j)
{
    const juce::ScopedLock sl (getLock());
    auto* map = getTempoMap();
    // A map that still follows the songs is rebuilt by rebuildTempoMap(), so song tempos are
    // copied only into one that has been changed.
    if (map == nullptr || ! map->isMapChanged() || clipAt (j) == nullptr)
        return;
    auto clips = clipShapes();
    const double bpm = clips[(size_t) j].bpm;
    // Written as a negated comparison so that NaN is refused along with zero and negative values,
    // none of which has a usable logarithm.
    if (! (bpm > 0.0))
        return; // a song without a tempo has none to copy
    double a = 0.0;
    if (j >= 1)
    {
        // The tempo moves from what it is at r0 to the song's own tempo at r1. Path values are
        // base 10 logarithms of the bpm, so 100 bpm is stored as 2.0. The first song has nothing
        // to ramp from, and its level begins at beat 0.
        const double r0 = derived::rampStart (clips, mixInfo, j), r1 = derived::rampEnd (clips, mixInfo, j);
        map->addSegment (r0, std::log10 (playHead->tempoAt (r0)), r1, std::log10 (bpm));
        a = r1;
    }
    const double b = derived::copiedTempoEnd (clips, mixInfo, j, a);
    if (a != b)
        map->addSegment (a, std::log10 (bpm), b, std::log10 (bpm));
}

//==============================================================================
// Session

void ArrangementManager::setMix (const Mix& loaded)
{
    const juce::ScopedLock sl (getLock());
    // Replaces only the mix data. Clips, fades and tempo keep their old state until recalcFrom()
    // runs, and no listener is told.
    mix = loaded;
    syncMixInfo();
}

void ArrangementManager::clearMasterTrackPaths()
{
    const juce::ScopedLock sl (getLock());
    if (masterTrack != nullptr)
        masterTrack->clearAutomationPaths();
}

void ArrangementManager::resetMasterTrack()
{
    const juce::ScopedLock sl (getLock());
    if (masterTrack != nullptr)
        masterTrack->resetAutomationPaths();
    // The track index -1 tells listeners that the master track was reset. clearMasterTrackPaths()
    // sends nothing.
    forEachListener ([] (ArrangementManagerListener& l) { l.postTrackReset (-1); });
}

void ArrangementManager::notifyArrangementReloaded()
{
    runOnMessageThread ([this] { forEachListener ([] (ArrangementManagerListener& l) { l.sendArrangementReloaded(); }); });
}

void ArrangementManager::notifySongsAdded (int firstIndex, const juce::Array<int>& clipIds)
{
    runOnMessageThread ([this, firstIndex, &clipIds] {
        const ArrangementManagerListener::SongsAddedMessage message (firstIndex, clipIds);
        forEachListener ([&message] (ArrangementManagerListener& l) { l.deliverMessage (message); });
    });
}

void ArrangementManager::showMissingFileAlerts()
{
    int missing = 0;
    juce::String firstName;
    {
        // The count is made under the lock, but the dialogs open after it is released, so other
        // threads are not held up while a message is on screen.
        const juce::ScopedLock sl (getLock());
        for (auto* clip : songs)
        {
            // Without a render graph nobody opens the files: their presence counts.
            const bool loaded = graph != nullptr ? clip->isFileLoaded() : ! clip->isMissing();
            // The counter is raised only for a missing song, and the name is kept only for the
            // first one, since just the single-file message shows a name.
            if (! loaded && missing++ == 0)
                firstName = clip->getFileName();
        }
    }
    if (missing == 1)
        Dialogs::alert (Dialogs::Icon::warning, "File Not Found",
                        "Song file '" + firstName
                            + "' was not found. Double click on the empty clip in the Arrangement window to locate the file.",
                        "Okay");
    else if (missing > 1)
        Dialogs::alert (Dialogs::Icon::warning, "Files Not Found",
                        "There are " + juce::String (missing)
                            + " song files that were not found. Double click on the empty clips in the Arrangement window to locate the files.",
                        "Okay");
}

//==============================================================================
// Derived data

void ArrangementManager::setClipStart (SongItem& clip, int index, double start)
{
    clip.setArrangementStart (start);
    if (auto* player = ClipPlayer::of (clip.getGraphNode()))
    {
        player->setStartBeat (start);
        player->setBeatOffset (index > 0 ? clip.getOneBeatIndex() : 0);
    }
}

void ArrangementManager::placeClipsFrom (int index)
{
    const juce::ScopedLock sl (getLock());
    auto clips = clipShapes();
    // Works on the snapshot, where the clips before index provide the starting point. The loop
    // then copies the new starts to the songs and their players.
    derived::placeFrom (clips, mixInfo, index);
    for (int j = std::max (index, 0); j < songs.size(); ++j)
        setClipStart (*songs[j], j, clips[(size_t) j].start);
}

void ArrangementManager::applyAllFades (int fromIndex)
{
    const juce::ScopedLock sl (getLock());
    auto clips = clipShapes();
    for (int j = std::max (fromIndex, 0); j < songs.size(); ++j)
    {
        if (auto* player = ClipPlayer::of (songs[j]->getGraphNode()))
        {
            const auto in = derived::fadeIn (clips, mixInfo, j), out = derived::fadeOut (clips, mixInfo, j);
            player->setFadeInCurve (in.start, in.end, in.type);
            player->setFadeOutCurve (out.start, out.end, out.type);
        }
    }
}

void ArrangementManager::applyCrossfades (int mixIndex)
{
    const juce::ScopedLock sl (getLock());
    // The last song has no mix after it. For mix 2 the code below sets the fade-out of song 2 and
    // the fade-in of song 3; the other fades of these songs belong to the neighbouring mixes.
    if (mixIndex < 0 || mixIndex + 1 >= songs.size())
        return;
    auto clips = clipShapes();
    if (auto* player = ClipPlayer::of (songs[mixIndex]->getGraphNode()))
    {
        const auto out = derived::fadeOut (clips, mixInfo, mixIndex);
        player->setFadeOutCurve (out.start, out.end, out.type);
    }
    if (auto* player = ClipPlayer::of (songs[mixIndex + 1]->getGraphNode()))
    {
        const auto in = derived::fadeIn (clips, mixInfo, mixIndex + 1);
        player->setFadeInCurve (in.start, in.end, in.type);
    }
}

void ArrangementManager::rebuildTempoMap (int fromIndex, bool force, bool notify)
{
    const juce::ScopedLock sl (getLock());
    auto* map = getTempoMap();
    // A map that has been changed by hand survives recalculations; only force overwrites it.
    if (map == nullptr || (map->isMapChanged() && ! force))
        return;
    auto& head = map->getPlayHead();
    const double kept = head.getBeat();

    auto clips = clipShapes();
    fromIndex = std::max (fromIndex, 0);
    // With an empty playlist nothing is erased and the existing tempo points stay.
    if (fromIndex < (int) clips.size())
    {
        const double from = clips[(size_t) fromIndex].start;
        map->erasePointsFrom (from);
        // The play head drops the same stretch: it gets the path's own line from
        // the last point kept to the next one, so no point of an earlier
        // arrangement outlives the rebuild there.
        const auto points = map->getPoints();
        const auto next = points.lower_bound (from);
        if (next != points.end())
        {
            // Normally this is the point just before the erased stretch. If next is the very first
            // point there is none before it, so it serves as both ends and the line is level.
            // Points hold logarithms while the play head wants bpm, hence the powers of ten: 2.0
            // becomes 100.
            const auto last = next == points.begin() ? next : std::prev (next);
            head.setTempoRamp (std::min (last->first, from), std::pow (10.0, last->second), next->first,
                               std::pow (10.0, next->second));
        }
        // The song before also writes its ramp and level again: their points can
        // lie at or after this song's start, and the erase took them.
        for (const auto& s : derived::automaticTempo (clips, mixInfo, std::max (fromIndex - 1, 0)))
            map->addSegment (s.beatA, std::log10 (s.bpmA), s.beatB, std::log10 (s.bpmB));
    }
    head.setBeatPosition (kept);
    if (notify)
        notifyAutomationChanged (-1, AutomationType::masterTempo);
}

void ArrangementManager::removeClipNode (SongItem& clip)
{
    if (auto* node = clip.getGraphNode())
    {
        // The node's id is needed to remove it, so the graph is served before the clip's pointer
        // is cleared. Callers do this before deleting a clip.
        if (graph != nullptr)
            graph->removeClip (node->nodeID);
        clip.setGraphNode (nullptr);
    }
}

void ArrangementManager::removeScratchClip (int m)
{
    if (m < 0 || m >= scratchClips.size())
        return;
    if (auto* clip = scratchClips[m])
    {
        removeClipNode (*clip);
        // Deletes the clip but keeps its slot, because slot numbers must stay equal to mix
        // numbers.
        scratchClips.set (m, nullptr, true);
    }
}

void ArrangementManager::rebuildScratchClips (int fromMix)
{
    const juce::ScopedLock sl (getLock());
    fromMix = std::max (fromMix, 0);
    const int numMixes = mixInfo.getNumMixes();
    // Without any scratches the slots from fromMix on all go; otherwise only those beyond the
    // number of mixes. With six slots, four mixes and fromMix 2, the list shrinks to 2 in the
    // first case and to 4 in the second.
    const int keep = mixInfo.Scratches.empty() ? fromMix : std::max (fromMix, numMixes);
    while (scratchClips.size() > keep)
    {
        removeScratchClip (scratchClips.size() - 1);
        scratchClips.removeLast (1, true);
    }
    if (mixInfo.Scratches.empty())
        return;
    while (scratchClips.size() < numMixes)
        scratchClips.add (nullptr);
    for (int m = fromMix; m < numMixes; ++m)
    {
        const auto entry = mixInfo.Scratches.find (m);
        if (entry == mixInfo.Scratches.end())
            removeScratchClip (m);
        else if (isSameScratch (scratchClips[m], entry->second))
            // Same sample and part: only its place and gain follow, so an edit
            // does not reopen every sample of the mix.
            placeScratchClip (m, true);
        else
        {
            removeScratchClip (m);
            createScratchClip (m, entry->second);
        }
    }
}

bool ArrangementManager::isSameScratch (const SongItem* clip, const songinfo_t& record)
{
    // An empty slot does not count as the same, so the callers go on to create the clip. Only the
    // sample's location and beat offset are compared; a change of volume keeps the clip.
    return clip != nullptr && clip->getInfo().location == record.location && clip->getBeatOffset() == record.beatoffset;
}

void ArrangementManager::placeScratchClip (int m, bool withGain)
{
    auto* clip = scratchClips[m];
    if (clip == nullptr || m + 1 >= songs.size())
        return;
    // A scratch is placed relative to the start of the song after its mix, so it has to be placed
    // again whenever that song moves.
    const double start = derived::scratchStart (songs[m + 1]->getArrangementStart(), clip->getOneBeatIndex());
    clip->setArrangementStart (start);
    if (withGain)
        clip->setGain ((float) mix.getScratchVolume (m));
    if (auto* player = ClipPlayer::of (clip->getGraphNode()))
    {
        player->setStartBeat (start);
        if (withGain)
            player->setVolume (clip->getGain());
        player->syncToPlayHead();
    }
}

void ArrangementManager::createScratchClip (int m, const songinfo_t& record)
{
    const int skip = derived::scratchSkip ((double) record.beatoffset, record.beattime);
    // A sample without a tempo has no beats to place.
    if (skip < 0 || m + 1 >= songs.size() || m < 0 || m >= scratchClips.size())
        return;
    // The clip is constructed with a zero offset and gets its grid with skip as the first counted
    // beat. The real offset is set afterwards, and isSameScratch() relies on finding it there.
    auto zeroOffset = record;
    zeroOffset.beatoffset = 0;
    auto clip = std::make_unique<SongItem> (-1, zeroOffset);
    buildScratchGrid (*clip, record, skip);
    clip->setBeatOffset (record.beatoffset);
    clip->setGain ((float) mix.getScratchVolume (m));
    // The beats left after the skipped ones. The sample starts at once and ends with the shortest
    // fade in the last stretch of this length.
    const double length = derived::scratchSampleBeats - skip;
    clip->setArrangementStart (derived::scratchStart (songs[m + 1]->getArrangementStart(), skip));
    if (graph != nullptr)
        clip->setGraphNode (graph->addClip (*clip));
    if (auto* player = ClipPlayer::of (clip->getGraphNode()))
    {
        player->setFadeInCurve (0.0, derived::shortestFade, derived::noFade);
        player->setFadeOutCurve (length - derived::shortestFade, length, derived::noFade);
        player->syncToPlayHead();
    }
    // The slot takes over the clip. Passing false deletes no previous one, which works because
    // both callers empty the slot first.
    scratchClips.set (m, clip.release(), false);
}

void ArrangementManager::updateScratchClip (int m)
{
    const juce::ScopedLock sl (getLock());
    if (m < 0)
        return;
    while (scratchClips.size() <= m)
        scratchClips.add (nullptr);
    // Brings an existing clip to the volume stored in the mix. A clip created further down reads
    // that volume itself, so the placing loop at the end can leave gains alone.
    setScratchVolume (m, (float) mix.getScratchVolume (m));

    const auto entry = mixInfo.Scratches.find (m);
    if (entry == mixInfo.Scratches.end())
        removeScratchClip (m);
    else if (! isSameScratch (scratchClips[m], entry->second))
    {
        removeScratchClip (m);
        createScratchClip (m, entry->second);
    }

    // Later scratch clips follow their songs, which this mix may have moved.
    for (int k = m; k < scratchClips.size(); ++k)
        placeScratchClip (k, false);
}
