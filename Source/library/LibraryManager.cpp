/*
 * Keeps the process's one library of songs, saved mixes and scratch samples, and hands out copies
 * of its items by id. One static lock guards the lists; the thread that holds it may take it
 * again, so methods call each other inside it, while findSong and its relatives leave locking to
 * the caller. addSongs, removeSong and updateSong post their changes to the listeners while still
 * holding the lock. Songs that await analysis are passed on by id through queueForAnalysis, at the
 * end of checkReanalysis or when setSongFile gives a missing song a file.
 */
#include "library/LibraryManager.h"

#include "common/AppFolders.h"
#include "common/Dialogs.h"
#include "library/analysis/AnalyzeProgressWindow.h"
#include "library/audio/AudioFormatRegistry.h"
#include "common/ExceptionReporting.h"
#include "library/import/FileScanner.h"
#include "library/import/ImportAnalyzeThread.h"
#include "library/analysis/ReAnalyzeOptions.h"
#include "library/import/SongTags.h"
#include "library/StoreStream.h"
#include "common/TextBridge.h"
#include "utils/dataio.h"
#include "common/LazySingleton.h"

#include <atomic>
#include <cmath>

namespace
{
LazySingleton<LibraryManager> instance;
// Library ids: one counter for the whole process, never stored.
int idCounter = 0;

juce::String applicationNameTail()
{
    return juce::String (AppFolders::applicationName).fromLastOccurrenceOf (" ", false, false);
}

// Null when no item has the id. The caller must hold the lock for as long as it uses the pointer,
// since a removal deletes the item.
template <typename Item>
Item* findById (const juce::OwnedArray<Item, juce::CriticalSection>& items, int id)
{
    for (auto* item : items)
        if (item->getId() == id)
            return item;
    return nullptr;
}
} // namespace

//==============================================================================
juce::CriticalSection& LibraryManager::getLock()
{
    // Lives apart from the instance, because creating and destroying the instance need it too.
    static juce::CriticalSection lock;
    return lock;
}

LibraryManager* LibraryManager::getInstance()
{
    return instance.getOrCreate (getLock(), [] { return new LibraryManager(); });
}

LibraryManager* LibraryManager::getInstanceWithoutCreating()
{
    return instance.get();
}

void LibraryManager::deleteInstance()
{
    instance.destroy (getLock());
}

LibraryManager* getLibraryManager()
{
    return LibraryManager::getInstance();
}

LibraryManager::LibraryManager()
    : juce::FileBasedDocument (".data", "*.data", {}, {})
{
    getAudioFormatManager(); // made with the song formats registered
    // A function object that may be empty, so callers test it first; this default does nothing
    // when the analysis thread is absent.
    queueForAnalysis = [] (int songId, bool start) {
        if (auto* thread = ImportAnalyzeThread::getInstance())
            thread->addSong (songId, start);
    };
}

LibraryManager::~LibraryManager()
{
    deleteAudioFormatManager();
    instance.clearIfHolding (this);
    const juce::ScopedLock sl (getLock());
    scratchSamples.clear();
    savedMixes.clear();
    songs.clear();
}

// Ids start at 0 and are not given out twice; the lock keeps two threads from drawing the same
// one. One drawn for an item that is then refused stays unused.
int LibraryManager::nextId()
{
    const juce::ScopedLock sl (getLock());
    return idCounter++;
}

juce::String LibraryManager::getDocumentTitle()
{
    return juce::String (AppFolders::applicationName) + " Library File";
}

//==============================================================================
void LibraryManager::addListener (LibraryManagerListener* listener)
{
    const juce::ScopedLock sl (getLock());
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void LibraryManager::removeListener (LibraryManagerListener* listener)
{
    // Waits for a posting in progress on another thread; once this returns, postToListeners no
    // longer reaches the listener.
    const juce::ScopedLock sl (getLock());
    listeners.removeFirstMatchingValue (listener);
}

// Listeners only ever get posted messages, whatever thread changed the library.
template <typename Post>
void LibraryManager::postToListeners (Post&& post)
{
    const juce::ScopedLock sl (getLock());
    for (auto* listener : listeners)
        post (*listener);
}

void LibraryManager::postSongUpdated (int id)
{
    postToListeners ([id] (LibraryManagerListener& l) { LibraryManagerListener::postLibrarySongUpdated (l, id); });
}

void LibraryManager::postLibraryChanged (bool songsAdded)
{
    postToListeners ([songsAdded] (LibraryManagerListener& l) { LibraryManagerListener::postLibraryChanged (l, songsAdded); });
}

void LibraryManager::postSongsRemoved (const juce::Array<int>& ids)
{
    postToListeners ([&ids] (LibraryManagerListener& l) { LibraryManagerListener::postLibrarySongsRemoved (l, ids); });
}

//==============================================================================
SongItem* LibraryManager::findSong (int id) const { return findById (songs, id); }
savedMixItem* LibraryManager::findSavedMix (int id) const { return findById (savedMixes, id); }

// Songs and saved mixes draw their ids from one counter, so an id can be looked up in both lists.
SongItem* LibraryManager::findSongOrSavedMix (int id) const
{
    if (auto* song = findSong (id))
        return song;
    return findSavedMix (id);
}

// True means the library is full: at songLimit songs it gives true, with one song fewer false and
// no alert.
bool LibraryManager::checkSongLimit (bool showAlert)
{
    const juce::ScopedLock sl (getLock());
    if (songs.size() < songLimit)
        return false;
    if (showAlert)
        Dialogs::alert (Dialogs::Icon::info, "Song Library Limit",
                        "You have reached the maximum of " + juce::String (songLimit) + " songs in your "
                            + applicationNameTail() + " library.",
                        "Ok");
    return true;
}

// Takes ownership of items from the front as far as there is room. With room for 2 and 3 items
// given, two are taken and the third stays with the caller. The ids follow the order of the items,
// with -1 where a file does not exist; that item is deleted but still counts against the room.
juce::Array<int> LibraryManager::addSongs (juce::OwnedArray<SongItem>& items)
{
    const juce::ScopedLock sl (getLock());
    juce::Array<int> ids;
    const int n = juce::jmin (juce::jmax (0, songLimit - songs.size()), items.size());
    for (int i = 0; i < n; ++i)
    {
        std::unique_ptr<SongItem> item (items.removeAndReturn (0));
        const int id = nextId();
        if (item->getFile().existsAsFile())
        {
            item->setId (id);
            songs.add (item.release());
            ids.add (id);
        }
        else
        {
            ids.add (-1);
        }
    }
    if (n > 0)
        postLibraryChanged (true);
    if (! items.isEmpty())
        juce::Logger::writeToLog ("Warning: Song Library Limit Reached. (" + juce::String (songLimit) + ")");
    return ids;
}

// Gives -1 and drops the item when its file does not exist. Nothing is posted to the listeners.
int LibraryManager::addSavedMix (const songinfo_t& info)
{
    const juce::ScopedLock sl (getLock());
    auto mix = std::make_unique<savedMixItem> (nextId(), info);
    if (! mix->getFile().existsAsFile())
        return -1;
    const int id = mix->getId();
    savedMixes.add (mix.release());
    return id;
}

void LibraryManager::removeSong (int id)
{
    const juce::ScopedLock sl (getLock());
    if (auto* song = findSong (id))
    {
        songs.removeObject (song);
        postSongsRemoved ({ id });
    }
}

// Empties the caller's array from its end. Listeners hear only of ids that were found, in reverse
// order: {3, 5, 9} with 5 unknown posts {9, 3}.
void LibraryManager::removeSongs (juce::Array<int>& ids)
{
    const juce::ScopedLock sl (getLock());
    juce::Array<int> removed;
    while (! ids.isEmpty())
    {
        const int id = ids.removeAndReturn (ids.size() - 1);
        if (auto* song = findSong (id))
        {
            songs.removeObject (song);
            removed.add (id);
        }
    }
    postSongsRemoved (removed);
}

bool LibraryManager::removeSavedMixByFile (const juce::File& file)
{
    const juce::ScopedLock sl (getLock());
    for (auto* mix : savedMixes)
    {
        if (mix->getFile() == file)
        {
            savedMixes.removeObject (mix);
            // Leaves at once, as the loop must not go on over the changed list.
            return true;
        }
    }
    return false;
}

// Copies the items, which stay the caller's. The message reports songs added only when the count
// has grown: 10 songs replaced by 10 others do not count.
void LibraryManager::replaceSongs (const juce::OwnedArray<SongItem>& items)
{
    const juce::ScopedLock sl (getLock());
    const int oldCount = songs.size();
    songs.clear();
    for (auto* item : items)
        songs.add (new SongItem (*item));
    postLibraryChanged (songs.size() > oldCount);
}

void LibraryManager::updateSong (int id, const SongItem& item)
{
    const juce::ScopedLock sl (getLock());
    if (auto* target = findSongOrSavedMix (id))
    {
        // Overwrites the item in place, so pointers to it stay valid; an unknown id changes
        // nothing.
        target->copyDataFrom (item);
        postSongUpdated (id);
    }
}

void LibraryManager::setSongFile (int id, const juce::File& file)
{
    // The tags are read before the lock: a slow file (or the file-not-found
    // alert) must not hold up the analysis and import threads.
    const auto tags = readFileTagTexts (file);
    // Without readable tags the item keeps its old texts.
    const auto pointAt = [&file, &tags] (SongItem& item) {
        item.pointAtFile (file);
        if (tags)
            copyTagTextsToSong (item, *tags);
    };

    const juce::ScopedLock sl (getLock());
    if (auto* song = findSong (id))
    {
        // Read before pointAt changes the item. A missing song was left out by
        // getSongIdsAwaitingAnalysis, so its analysis has to be queued now that it has a file.
        const bool wasMissing = song->isMissing();
        pointAt (*song);
        if (wasMissing && ! song->isAnalysisComplete() && queueForAnalysis != nullptr)
            queueForAnalysis (id, true);
    }
    else if (auto* mix = findSavedMix (id))
    {
        pointAt (*mix);
    }
    else
    {
        return;
    }
    postSongUpdated (id);
}

// The copy belongs to the caller and outlives both the lock and the song itself; null for an
// unknown id.
std::unique_ptr<SongItem> LibraryManager::getSongCopy (int id)
{
    const juce::ScopedLock sl (getLock());
    if (auto* song = findSong (id))
        return std::make_unique<SongItem> (*song);
    return {};
}

std::unique_ptr<savedMixItem> LibraryManager::getSavedMixCopy (int id)
{
    const juce::ScopedLock sl (getLock());
    if (auto* mix = findSavedMix (id))
        return std::make_unique<savedMixItem> (*mix);
    return {};
}

void LibraryManager::getSongCopies (juce::OwnedArray<SongItem>& copies)
{
    const juce::ScopedLock sl (getLock());
    copies.clear();
    copies.ensureStorageAllocated (songs.size());
    for (auto* song : songs)
        copies.add (new SongItem (*song));
}

void LibraryManager::getSongListing (juce::OwnedArray<SongItem>& copies)
{
    const juce::ScopedLock sl (getLock());
    copies.clear();
    copies.ensureStorageAllocated (songs.size());
    for (auto* song : songs)
        copies.add (new SongItem())->copyListingFrom (*song);
}

// Appends without clearing, unlike getSongCopies, so a caller can put both into one array by
// asking for the songs first.
void LibraryManager::getSavedMixCopies (juce::OwnedArray<SongItem>& copies)
{
    const juce::ScopedLock sl (getLock());
    for (auto* mix : savedMixes)
        copies.add (new savedMixItem (*mix));
}

songinfo_t LibraryManager::getSongInfo (int id)
{
    const juce::ScopedLock sl (getLock());
    if (auto* item = findSongOrSavedMix (id))
        return item->getSongInfo();
    return {};
}

bool LibraryManager::containsSong (int id)
{
    const juce::ScopedLock sl (getLock());
    return findSong (id) != nullptr;
}

int LibraryManager::getNumSongs()
{
    const juce::ScopedLock sl (getLock());
    return songs.size();
}

int LibraryManager::getNumSavedMixes()
{
    const juce::ScopedLock sl (getLock());
    return savedMixes.size();
}

int LibraryManager::findSongIdByFile (const juce::File& file)
{
    const juce::ScopedLock sl (getLock());
    for (auto* song : songs)
        if (song->getFile() == file)
            return song->getId();
    return -1;
}

bool LibraryManager::containsFile (const juce::File& file)
{
    return findSongIdByFile (file) != -1;
}

juce::File LibraryManager::getSongFile (int id)
{
    const juce::ScopedLock sl (getLock());
    if (auto* item = findSongOrSavedMix (id))
        return item->getFile();
    return {};
}

// The disk is asked after getSongFile has let go of the lock. An unknown id gives an empty file,
// which does not exist.
bool LibraryManager::songFileExists (int id)
{
    return getSongFile (id).existsAsFile();
}

// Compares file names without their folders, and lengths in microseconds: with a tolerance of 2
// seconds, 180000000 and 181500000 match. The first match wins, -1 if there is none.
int LibraryManager::findMatchingSong (const songinfo_t& info, double toleranceSeconds)
{
    const juce::ScopedLock sl (getLock());
    const double toleranceMicros = toleranceSeconds * 1000000.0;
    for (auto* song : songs)
    {
        const auto& candidate = song->getInfo();
        if (candidate.location.name == info.location.name
            && std::abs ((double) candidate.length - (double) info.length) <= toleranceMicros)
            return song->getId();
    }
    return -1;
}

bool LibraryManager::getScratchInfo (int scratchId, songinfo_t& info)
{
    const juce::ScopedLock sl (getLock());
    auto found = scratchSamples.find (scratchId);
    if (found == scratchSamples.end())
        return false;
    info = found->second;
    return true;
}

bool LibraryManager::getScratchFile (int scratchId, juce::File& file)
{
    const juce::ScopedLock sl (getLock());
    auto found = scratchSamples.find (scratchId);
    if (found == scratchSamples.end())
        return false;
    const auto& location = found->second.location;
    file = SongItem::fileFromPath (fromWxString (location.path) + "/" + fromWxString (location.name));
    return true;
}

int LibraryManager::getNumScratchSamples()
{
    const juce::ScopedLock sl (getLock());
    return (int) scratchSamples.size();
}

juce::String LibraryManager::getImportWildcard()
{
    return "*.wav;*.aif;*.aiff;*.mp3;*.mp4;*.m4a";
}

int LibraryManager::getLoadedVersion()
{
    const juce::ScopedLock sl (getLock());
    return loadedVersion;
}

void LibraryManager::setLoadedVersion (int version)
{
    const juce::ScopedLock sl (getLock());
    loadedVersion = version;
}

// The caller must not hold the lock: runThread waits for the scanner, whose thread needs it.
void LibraryManager::scanForMissingFiles (bool removeMissing)
{
    JUCE_ASSERT_MESSAGE_THREAD
    FileScanner scanner (*this, removeMissing);
    scanner.runThread (juce::Thread::Priority::normal);
}

// Does FileScanner's work on the calling thread. progress must not be empty and is called with the
// lock held; for 3 songs and 1 mix it gets 0, 0.25, 0.5, 0.75 and 1.
void LibraryManager::checkForMissingFiles (bool removeMissing, const std::function<void (double)>& progress)
{
    const juce::ScopedLock sl (getLock());
    // A double, so the divisions below give fractions; it is 0 only when neither loop runs.
    const double total = songs.size() + savedMixes.size();

    juce::Array<SongItem*> missingSongs;
    juce::Array<savedMixItem*> missingMixes;
    for (int i = 0; i < songs.size(); ++i)
    {
        progress (i / total);
        if (songs.getUnchecked (i)->checkFileMissing())
            missingSongs.add (songs.getUnchecked (i));
    }
    for (int j = 0; j < savedMixes.size(); ++j)
    {
        progress ((songs.size() + j) / total);
        if (savedMixes.getUnchecked (j)->checkFileMissing())
            missingMixes.add (savedMixes.getUnchecked (j));
    }
    progress (1.0);

    if (removeMissing)
    {
        for (auto* song : missingSongs)
            songs.removeObject (song);
        for (auto* mix : missingMixes)
            savedMixes.removeObject (mix);
    }
    postLibraryChanged (false);
}

void LibraryManager::checkReanalysis()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const int version = getLoadedVersion();
    if (version < firstCurrentAnalysisVersion && getNumSongs() > 0)
    {
        ReAnalyzeOptions options;
        const bool confirmed = options.runModal();
        {
            // Stored before the progress window is made, as that is given only the version. The
            // block ends the lock before the window's thread runs.
            const juce::ScopedLock sl (getLock());
            reanalyzeTempo = options.getUpdateBpm();
            reanalyzeKey = options.getUpdateKey();
        }
        if (confirmed && (options.getUpdateBpm() || options.getUpdateKey()))
        {
            LibraryReAnalyzerProgressWindow window (version);
            window.runThread (juce::Thread::Priority::normal);
        }
    }
    // The list is built after the window has finished, so it picks up songs just marked. It holds
    // ids, not pointers, so no lock is needed while queueing.
    for (const int id : getSongIdsAwaitingAnalysis())
        if (queueForAnalysis != nullptr)
            queueForAnalysis (id, false);
}

// checkReanalysis asks only for versions below firstCurrentAnalysisVersion, so a current library
// is first set back to 0; an older one keeps its number.
void LibraryManager::requestFullReanalysis()
{
    if (getLoadedVersion() >= firstCurrentAnalysisVersion)
        setLoadedVersion (0);
    checkReanalysis();
}

bool LibraryManager::shouldReanalyzeTempo()
{
    const juce::ScopedLock sl (getLock());
    return reanalyzeTempo;
}

bool LibraryManager::shouldReanalyzeKey()
{
    const juce::ScopedLock sl (getLock());
    return reanalyzeKey;
}

juce::Array<int> LibraryManager::getSongIdsAwaitingAnalysis()
{
    const juce::ScopedLock sl (getLock());
    juce::Array<int> ids;
    for (auto* song : songs)
        if (! song->isAnalysisComplete() && ! song->isMissing())
            ids.add (song->getId());
    return ids;
}

//==============================================================================
void LibraryManager::songsRemovedFromList (int listType, const juce::Array<int>& ids)
{
    guarded ("LibraryManager", __LINE__, [&] {
        const juce::ScopedLock sl (getLock());
        for (int id : ids)
        {
            // Ids are looked up only in the list they come from; another list type removes
            // nothing.
            if (listType == libraryListType)
            {
                if (auto* song = findSong (id))
                    songs.removeObject (song);
            }
            else if (listType == mixVaultListType)
            {
                if (auto* mix = findSavedMix (id))
                    savedMixes.removeObject (mix);
            }
        }
    });
}

void LibraryManager::songInformationChanged (int fromPlaylist, int songIndex, bool applyToOtherList, SongItem* item)
{
    guarded ("LibraryManager", __LINE__, [&] {
        // With fromPlaylist 0 the change is taken over whatever applyToOtherList says; any other
        // value needs it to be true.
        if (item == nullptr || (fromPlaylist != 0 && ! applyToOtherList))
            return;
        updateSong (item->getId(), *item);
    });
}

//==============================================================================
// Scratch samples

void LibraryManager::readScratchSamples()
{
    // Read into a local map so the lock is not held during file access. A damaged list is logged,
    // and what could be read still replaces the old samples.
    dataio::SongMap read;
    dataio::ReadProblems problems;
    dataio::readScratches (read, {}, &problems);
    if (problems.damaged)
        juce::Logger::writeToLog ("LibraryManager - the scratch list could not be read completely: "
                                  + fromWxString (problems.description));
    const juce::ScopedLock sl (getLock());
    scratchSamples = std::move (read);
}

void LibraryManager::refreshScratchSamples()
{
    const juce::ScopedLock sl (getLock());
    for (auto& entry : scratchSamples)
    {
        auto& info = entry.second;
        const auto file = SongItem::fileFromPath (fromWxString (info.location.path) + "/" + fromWxString (info.location.name));
        std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (file));
        // A sample that cannot be opened keeps its old values.
        if (reader == nullptr)
            continue;
        // Microseconds at the file's own rate: 88200 frames at 44100 Hz give 2000000. Without a
        // valid rate the length is 0.
        info.length = reader->sampleRate > 0 ? (int64_t) ((double) reader->lengthInSamples / reader->sampleRate * 1000000.0) : 0;
        info.sampleRate = 44100;
        info.beatoffset = 0;
    }
}
