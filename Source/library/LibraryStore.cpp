// The library's store: "libman_datastore_v17.tlf" in the data folder, older
// stores, the legacy "mixlist.data" import and the shipped starting library.

#include "common/AppFolders.h"
#include "common/Dialogs.h"
#include "common/ReplacingFileWriter.h"
#include "library/LibraryManager.h"
#include "library/StoreStream.h"
#include "common/TextBridge.h"
#include "utils/dataio.h"

#include <atomic>

namespace
{
// Marks a load in progress for its whole run.
struct ScopedCount
{
    // Counts rather than flags because loads nest: loadDocument holds one while readStore adds a
    // second, and the library counts as loading until both have ended.
    explicit ScopedCount (int& c) : count (c) { ++count; }
    // Runs on every way out of the scope, so the early returns of a failed load cannot leave the
    // count raised, which would make saveLibrary refuse for good.
    ~ScopedCount() { --count; }
    int& count;
};

const char* const preloadMarker = "preload";
const char* const loadFailedText = "An error occurred while loading library.";
const char* const saveFailedText = "An error occurred while saving library.";
const char* const legacyFailedText = "Failed to read library information";
const char* const damagedSuffix = ".damaged";
constexpr int saveBufferBytes = 32768;

void logLine (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}

// Atomic, so that the hook can be set or cleared on one thread while another is loading.
std::atomic<void (*)()> loadPoll { nullptr };
constexpr int itemsBetweenPolls = 256;

void pollDuringLoad (int item)
{
    // Polls at items 0, 256, 512 and so on. The pointer is loaded once into a local, so a hook
    // cleared between the test and the call cannot lead to a call through null.
    if (item % itemsBetweenPolls == 0)
        if (auto* poll = loadPoll.load())
            poll();
}
} // namespace

void LibraryManager::setLoadPoll (void (*poll)())
{
    loadPoll = poll;
}

juce::File LibraryManager::getLibraryFile (int version)
{
    return AppFolders::dataFolder().getChildFile ("libman_datastore_v" + juce::String (version) + ".tlf");
}

juce::File LibraryManager::getPreloadFolder()
{
    return juce::File (fromWxString (dataio::getPreloadResourceFolder()));
}

juce::File LibraryManager::getDamagedStoreCopy()
{
    const juce::ScopedLock sl (getLock());
    return damagedStoreCopy;
}

//==============================================================================
void LibraryManager::loadAtStartup()
{
    // Newest first, and the first file found decides: with both v17 and v15 present only v17 is
    // read, even if that load fails. Saving goes to the v17 name, so a store loaded from an older
    // name is no longer consulted at the next start.
    for (int version = storeVersion; version >= 1; --version)
    {
        const auto file = getLibraryFile (version);
        if (file.existsAsFile())
        {
            loadDocument (file);
            return;
        }
    }

    // An empty string means the import succeeded. The failure text covers both an absent and an
    // unreadable old library; legacyImportFailed tells the two apart.
    if (importLegacyDatabase().isEmpty())
        return;
    // An old library that is there but unreadable is not replaced by the
    // starting library: the user was told, and it is tried again next time.
    if (legacyImportFailed)
        return;

    if (installPreloadLibrary())
    {
        // The installed copy goes through the ordinary load. The format is taken from the version
        // number inside the stream, not from the file name, so the shipped store may hold an older
        // version.
        loadDocument (getLibraryFile());
        return;
    }
    // No library at all: the scratch samples are read all the same.
    readScratchSamples();
    // The other paths refresh the scratch samples inside loadDocument or importLegacyDatabase;
    // this one loads nothing, so it must do it itself.
    refreshScratchSamples();
}

bool LibraryManager::installPreloadLibrary()
{
    const auto preload = getPreloadFolder().getChildFile ("preload.tlf");
    if (! preload.existsAsFile())
        return false;
    dataio::getDataFolder(); // makes the folder
    preload.copyFileTo (getLibraryFile());
    return true;
}

juce::String LibraryManager::importLegacyDatabase()
{
    const juce::ScopedLock sl (getLock());
    const ScopedCount loading (loadsInProgress);
    loadedVersion = 1;

    dataio::SongMap songRecords, mixRecords;
    double header = 0.0;
    int version = loadedVersion;
    dataio::ReadProblems problems;
    const int result = dataio::readMixlist (songRecords, mixRecords, header, version, &problems);
    // Absence is no error to report: it returns without an alert and leaves legacyImportFailed
    // unset, which lets loadAtStartup go on to the starting library.
    if (result == dataio::mixlistMissing)
        return legacyFailedText;

    if (result == dataio::mixlistUnreadable)
    {
        // Read in two places: loadAtStartup then skips the starting library, and saveLibrary
        // declines to write an empty store.
        legacyImportFailed = true;
        const auto path = fromWxString (dataio::getMixlistPath());
        logLine ("LibraryManager::importLegacyDatabase - " + fromWxString (problems.description));
        Dialogs::alert (Dialogs::Icon::warning, "Library Not Imported",
                        "Your old song library could not be read, so it was not imported:\n" + path
                            + "\n\nThe file was left as it is.");
        readScratchSamples();
        refreshScratchSamples();
        return legacyFailedText;
    }

    loadedVersion = version;
    // Damage at this point is only partial, so the user is told the counts and the import carries
    // on with the records that were read.
    if (problems.damaged)
    {
        logLine ("LibraryManager::importLegacyDatabase - " + fromWxString (problems.description));
        Dialogs::alert (Dialogs::Icon::warning, "Library Partly Imported",
                        "Your old song library could not be read completely; " + juce::String ((int) songRecords.size())
                            + " songs and " + juce::String ((int) mixRecords.size())
                            + " saved mixes were imported. The file was left as it is:\n"
                            + fromWxString (dataio::getMixlistPath()));
    }

    for (auto& entry : songRecords)
    {
        pollDuringLoad (entry.first);
        auto song = std::make_unique<SongItem> (-1, entry.second);
        song->setSampleRate (44100.0);
        // The id is taken before the file check, so a song whose file is gone uses one up and is
        // then discarded: if the second of three files is missing, the kept songs might get ids 5
        // and 7.
        const int id = nextId();
        if (song->getFile().existsAsFile())
        {
            song->setId (id);
            songs.add (song.release());
        }
    }
    // Saved mixes come after the songs and get their ids in addSavedMix, which leaves out a mix
    // whose file does not exist.
    for (auto& entry : mixRecords)
        addSavedMix (entry.second);

    readScratchSamples();
    refreshScratchSamples();
    return {};
}

//==============================================================================
juce::Result LibraryManager::loadDocument (const juce::File& file)
{
    const juce::ScopedLock sl (getLock());
    // Held to the end of the function, including the alert in keepDamagedStore. The lock is
    // recursive and so does not stop a save on this same thread; the count does.
    const ScopedCount loading (loadsInProgress);
    storeProblem.clear();
    bool ok = false;
    {
        // The stream lives only in this inner block, so it is closed before keepDamagedStore
        // copies the file.
        juce::FileInputStream in (file);
        if (in.openedOk())
            ok = loadFromStream (in) == 0;
        else
            storeProblem = "the file cannot be opened (" + in.getStatus().getErrorMessage() + ")";
    }

    // Done whether or not the store was readable, since the scratch samples do not depend on it.
    readScratchSamples();
    refreshScratchSamples();

    if (ok)
        return juce::Result::ok();
    keepDamagedStore (file, storeProblem);
    return juce::Result::fail (loadFailedText);
}

int LibraryManager::loadFromStream (juce::InputStream& in)
{
    StoreInput reader (in, true);
    return readStore (reader);
}

int LibraryManager::readStore (StoreInput& in)
{
    const juce::ScopedLock sl (getLock());
    const ScopedCount loading (loadsInProgress);
    storeProblem.clear();

    // The order of reading must mirror writeToStream: version, song count, songs, saved mix count,
    // saved mixes.
    const int version = in.compressedInt();
    if (! in.isOk())
    {
        storeProblem = "no store version: " + in.getProblem();
        return -1;
    }
    loadedVersion = version;
    // Accepts 1 to 17. A store marked 18 is refused before any record is read, and the songs
    // already in memory are not touched.
    if (version > storeVersion || version < 1)
    {
        logLine ("LibraryManager::loadFromStream - unexpected version " + juce::String (version) + ".");
        storeProblem = "store version " + juce::String (version);
        return -1;
    }

    // A record that cannot be read ends the reading: records carry no length,
    // so nothing after it can be found again. What was read before it stays.
    auto readItems = [this, &in] (auto& list, auto makeItem, const char* what) {
        const int count = in.compressedInt();
        if (! in.isOk() || count < 0)
        {
            storeProblem = juce::String ("no readable count of ") + what
                         + (in.isOk() ? " (" + juce::String (count) + ")" : ": " + in.getProblem());
            return false;
        }
        for (int i = 0; i < count; ++i)
        {
            pollDuringLoad (i);
            auto item = makeItem();
            // Result -1 stands for an unknown record version; for other failures the reader's own
            // problem text is used. A failure at i = 2 of 120 reads "song record 3 of 120 has an
            // unknown record version".
            const int result = item->loadFromStream (in);
            if (result != 0)
            {
                storeProblem = juce::String (what) + " record " + juce::String (i + 1) + " of " + juce::String (count)
                             + (result == -1 ? " has an unknown record version" : ": " + in.getProblem());
                return false;
            }
            // Ids are given afresh on each load, so an id must not be relied on across runs. A
            // record that failed has already returned above: it takes no id and is deleted with
            // its unique_ptr.
            item->setId (nextId());
            list.add (item.release());
        }
        return true;
    };

    songs.clear();
    const bool songsRead = readItems (songs, [] { return std::make_unique<SongItem>(); }, "song");
    // Runs before songsRead is tested, so the songs kept from a broken store get their real paths
    // too. A song whose location is the marker "preload" is pointed at the shipped file of the
    // same name; if there is none, the marker stays.
    for (auto* song : songs)
    {
        if (song->getInfo().location.path == preloadMarker)
        {
            const auto shipped = getPreloadFolder().getChildFile (song->getFileName());
            if (shipped.existsAsFile())
                song->setFile (shipped);
        }
    }
    if (! songsRead)
        return -1;

    if (! readItems (savedMixes, [] { return std::make_unique<savedMixItem>(); }, "saved mix"))
        return -1;
    return 0;
}

void LibraryManager::keepDamagedStore (const juce::File& file, const juce::String& problem)
{
    logLine ("LibraryManager::loadDocument - " + file.getFullPathName()
             + " could not be read completely: " + problem);
    if (! file.existsAsFile())
        return;

    // The damaged bytes are kept beside the store before anything is saved over it.
    auto copy = file.getSiblingFile (file.getFileName() + damagedSuffix);
    // Looks for a free name so that an earlier damaged copy is not overwritten: "x.tlf.damaged",
    // then "x.tlf.damaged-2", then "x.tlf.damaged-3".
    for (int n = 2; copy.exists(); ++n)
        copy = file.getSiblingFile (file.getFileName() + damagedSuffix + "-" + juce::String (n));

    juce::String message = "Your song library could not be read completely (" + problem + ").\n\n"
                         + juce::String (songs.size()) + " songs and " + juce::String (savedMixes.size())
                         + " saved mixes were loaded.";
    if (file.copyFileTo (copy))
    {
        damagedStoreCopy = copy;
        logLine ("LibraryManager::loadDocument - the damaged library was kept as " + copy.getFullPathName());
        message << " The original library file was kept unchanged as:\n" << copy.getFullPathName();
    }
    else
    {
        // With no copy aside, the store on disk is the only one, so saveLibrary refuses from here
        // on. When the copy succeeds, saving stays allowed.
        saveBlocked = true;
        logLine ("LibraryManager::loadDocument - the damaged library could not be copied to "
                 + copy.getFullPathName() + "; it will not be saved over");
        message << " The library file was left as it is and will not be saved over:\n" << file.getFullPathName();
    }
    Dialogs::alert (Dialogs::Icon::warning, "Song Library Damaged", message);
}

//==============================================================================
void LibraryManager::writeToStream (juce::OutputStream& out)
{
    const juce::ScopedLock sl (getLock());
    // Writes the current version whatever version was loaded, so saving also converts an older
    // store. Any change to the layout here needs a matching one in readStore.
    out.writeCompressedInt (storeVersion);
    out.writeCompressedInt (songs.size());
    for (auto* song : songs)
        song->writeToStream (out);
    out.writeCompressedInt (savedMixes.size());
    for (auto* mix : savedMixes)
        mix->writeToStream (out);
}

juce::Result LibraryManager::saveDocument (const juce::File& file)
{
    ReplacingFileWriter writer (file, saveBufferBytes);
    auto* out = writer.getStream();
    if (out == nullptr)
    {
        // storeProblem carries the cause to saveLibrary for its log line and alert, as the
        // returned result holds only the general text.
        storeProblem = writer.getError();
        return juce::Result::fail (saveFailedText);
    }
    writeToStream (*out);
    // The stream's content takes the place of the old file only on commit, so a failure before
    // that leaves the previous store as it was.
    const auto written = writer.commit();
    if (written.failed())
    {
        storeProblem = written.getErrorMessage();
        return juce::Result::fail (saveFailedText);
    }
    return juce::Result::ok();
}

bool LibraryManager::saveLibrary (bool tellUser)
{
    const juce::ScopedLock sl (getLock());
    const auto file = getLibraryFile();
    // Reached during a load when the poll hook or a fatal-signal path saves on the loading thread,
    // which already owns the lock. Writing then would replace a full store by the part read so
    // far.
    if (loadsInProgress > 0)
    {
        logLine ("LibraryManager::saveLibrary - not saved: the library is still being read");
        return false;
    }
    if (saveBlocked)
    {
        logLine ("LibraryManager::saveLibrary - not saved: " + file.getFullPathName()
                 + " could not be read and was not kept aside");
        return false;
    }
    // An empty store written now would be found first by loadAtStartup next time, and the old
    // library would not be tried again. This counts as success because there is nothing to lose;
    // one added song is enough to make the save go ahead.
    if (legacyImportFailed && songs.isEmpty() && savedMixes.isEmpty())
    {
        logLine ("LibraryManager::saveLibrary - nothing saved until the old library can be imported");
        return true;
    }

    dataio::getDataFolder(); // makes the folder
    const auto result = saveDocument (file);
    if (result.wasOk())
        return true;

    logLine ("LibraryManager::saveLibrary - " + result.getErrorMessage() + " " + file.getFullPathName() + ": "
             + storeProblem);
    if (tellUser)
        Dialogs::alert (Dialogs::Icon::warning, "Library Not Saved",
                        "Your song library could not be saved to\n" + file.getFullPathName() + "\n\n(" + storeProblem
                            + ")\n\nThe previous library file was left as it was.");
    return false;
}

//==============================================================================
void loadLibraryAtStartup()
{
    LibraryManager::getInstance()->loadAtStartup();
}

void shutdownLibrary()
{
    // Asks without creating: a library made only to be shut down would be empty and would be saved
    // over the user's store.
    if (auto* library = LibraryManager::getInstanceWithoutCreating())
    {
        // The save must come before the deletion, which follows whatever the save returned.
        library->saveLibrary();
        LibraryManager::deleteInstance();
    }
}
