#pragma once

#include "common/ListViewActionListener.h"
#include "library/LibraryManagerListener.h"
#include "library/SongInformationListener.h"
#include "library/SongItem.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <map>
#include <memory>

class StoreInput;

// The single song library of the process: the songs, the saved mixes and the
// scratch samples under one recursive lock, at most 20000 songs, ids from one
// process-wide counter. Every accessor hands out copies the caller owns;
// listeners hear of changes through posted messages only.
class LibraryManager : public juce::FileBasedDocument,
                       public ListViewActionListener,
                       public SongInformationListener
{
public:
    static constexpr int songLimit = 20000;
    static constexpr int storeVersion = 17;

    // Creates the library on first use.
    static LibraryManager* getInstance();
    static LibraryManager* getInstanceWithoutCreating();
    static void deleteInstance();
    // The library lock: guards the library's creation and all its data.
    static juce::CriticalSection& getLock();

    // Called now and then on the thread running a long load (the store or the
    // legacy import), so that a quit request is served without waiting for
    // the load's end. It may end the process: a library still being read is
    // then never saved, and the files it is read from stay as they are.
    static void setLoadPoll (void (*poll)());

    // Listeners (a null one is ignored).
    void addListener (LibraryManagerListener* listener);
    void removeListener (LibraryManagerListener* listener);

    // True at the limit; with `showAlert` the user is told.
    bool checkSongLimit (bool showAlert);
    // Takes as many items out of `items` as the limit allows and keeps those
    // whose file exists; returns their ids in order (-1 for an item whose
    // file is gone, which is deleted). Items beyond the limit stay in `items`.
    juce::Array<int> addSongs (juce::OwnedArray<SongItem>& items);
    // Returns the new saved mix's id, or -1 when its file does not exist.
    int addSavedMix (const songinfo_t& info);
    void removeSong (int id);
    // Empties `ids` from its end, removing each song found.
    void removeSongs (juce::Array<int>& ids);
    bool removeSavedMixByFile (const juce::File& file);
    void replaceSongs (const juce::OwnedArray<SongItem>& items);
    // Copies the item's data (not its automation) into the song, else the saved mix, with that id.
    void updateSong (int id, const SongItem& item);
    void setSongFile (int id, const juce::File& file);

    std::unique_ptr<SongItem> getSongCopy (int id);
    std::unique_ptr<savedMixItem> getSavedMixCopy (int id);
    // Replaces the array's items by copies of all songs, in library order.
    void getSongCopies (juce::OwnedArray<SongItem>& copies);
    // The same as listing copies (SongItem::copyListingFrom): what a song
    // table needs, in a fraction of the full copies' memory.
    void getSongListing (juce::OwnedArray<SongItem>& copies);
    // Appends copies of all saved mixes.
    void getSavedMixCopies (juce::OwnedArray<SongItem>& copies);
    songinfo_t getSongInfo (int id);
    bool containsSong (int id);
    int getNumSongs();
    int getNumSavedMixes();
    int findSongIdByFile (const juce::File& file);
    bool containsFile (const juce::File& file);
    juce::File getSongFile (int id);
    bool songFileExists (int id);
    // The first song of the same file name whose length is within the tolerance.
    int findMatchingSong (const songinfo_t& info, double toleranceSeconds);
    bool getScratchInfo (int scratchId, songinfo_t& info);
    bool getScratchFile (int scratchId, juce::File& file);
    int getNumScratchSamples();

    static juce::String getImportWildcard();
    int getLoadedVersion();
    void setLoadedVersion (int version);

    // Checks every song's file, marking the missing ones (and removing them
    // when asked), in a modal progress window.
    void scanForMissingFiles (bool removeMissing);
    // The scan itself, under the library lock, telling its progress (0 to 1).
    void checkForMissingFiles (bool removeMissing, const std::function<void (double)>& progress);
    // The ids of the songs waiting for analysis whose file is there.
    juce::Array<int> getSongIdsAwaitingAnalysis();
    // Queues a song id on the background analysis thread, starting it or not
    // (replaceable in tests).
    std::function<void (int songId, bool start)> queueForAnalysis;

    // Start-up: after a store of an older analysis (version below 15) offers
    // to re-analyse the tempo and/or key of every song; then queues every song
    // awaiting analysis whose file is there (the thread is started later).
    void checkReanalysis();
    // "--analyze": the same, offered for whatever version was loaded.
    void requestFullReanalysis();
    // What the user chose in the re-analysis options.
    bool shouldReanalyzeTempo();
    bool shouldReanalyzeKey();
    // The store version whose analysis is still current.
    static constexpr int firstCurrentAnalysisVersion = 15;

    // The store ("libman_datastore_v" + N + ".tlf" in the data folder).
    static juce::File getLibraryFile (int version = storeVersion);
    static juce::File getPreloadFolder();
    void loadAtStartup();
    juce::Result loadDocument (const juce::File& file) override;
    juce::Result saveDocument (const juce::File& file) override;
    void writeToStream (juce::OutputStream& out);
    // 0, or -1 when the store could not be read to its end (what was sound is kept).
    int loadFromStream (juce::InputStream& in);
    // Empty, or "Failed to read library information".
    juce::String importLegacyDatabase();
    bool installPreloadLibrary();
    // Saves to the current store file; a failure is logged and, with
    // `tellUser`, shown. False when the library was not saved.
    bool saveLibrary (bool tellUser = true);
    // Where a store that could not be fully read was kept; none when all was well.
    juce::File getDamagedStoreCopy();

    juce::String getDocumentTitle() override;
    juce::File getLastDocumentOpened() override { return {}; }
    void setLastDocumentOpened (const juce::File&) override {}

    // Removal requests of the library and saved-mix tables.
    void songsAddedToList (int listType, int insertIndex, const juce::Array<int>& libraryIds) override {}
    void songsMovedInList (int listType, const juce::Array<int>& newOrder) override {}
    void songsRemovedFromList (int listType, const juce::Array<int>& ids) override;

    // Edits made in the song information window.
    void songInformationChanged (int fromPlaylist, int songIndex, bool applyToOtherList, SongItem* item) override;

private:
    template <typename> friend class LazySingleton; // deletes the instance at shutdown
    LibraryManager();
    ~LibraryManager() override;

    int nextId();
    SongItem* findSong (int id) const;
    savedMixItem* findSavedMix (int id) const;
    SongItem* findSongOrSavedMix (int id) const;
    void readScratchSamples();
    void refreshScratchSamples();
    int readStore (StoreInput& in);
    void keepDamagedStore (const juce::File& file, const juce::String& problem);
    void postSongUpdated (int id);
    void postLibraryChanged (bool songsAdded);
    void postSongsRemoved (const juce::Array<int>& ids);
    template <typename Post>
    void postToListeners (Post&& post);

    juce::OwnedArray<SongItem, juce::CriticalSection> songs;
    juce::OwnedArray<savedMixItem, juce::CriticalSection> savedMixes;
    int loadedVersion = -1;
    bool reanalyzeTempo = true, reanalyzeKey = true;
    std::map<int, songinfo_t> scratchSamples;
    juce::Array<LibraryManagerListener*> listeners;

    // Protection of a library that could not be read whole.
    juce::String storeProblem;       // what was wrong with the last store read
    juce::File damagedStoreCopy;     // where the damaged store was kept
    bool saveBlocked = false;        // the damaged store could not be kept aside
    bool legacyImportFailed = false; // an empty library must not hide the old one
    int loadsInProgress = 0;         // a half-read library is never saved (fatal-signal path)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryManager)
};

LibraryManager* getLibraryManager();
// Start-up: loads the library. Shutdown: saves and deletes it.
void loadLibraryAtStartup();
void shutdownLibrary();
