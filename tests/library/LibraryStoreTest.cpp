/*
 * Checks the library on disk: the bytes a save writes, which store or older library is read at
 * start, and what becomes of bytes that cannot be read. The helpers build stores in memory with
 * the records' own writeToStream, so single bytes can be cut or changed with a known result. A
 * typical test deletes the library, puts files into the data folder, makes a new library and calls
 * loadAtStartup. shutdownLibrary destroys the instance, after saving where that is allowed, so
 * results are taken from the library before it and the pointer is fetched again after it.
 */
#include "library/LibraryTestSupport.h"
#include "common/AppFolders.h"
#include "library/StoreStream.h"
#include "support/LegacyFixtures.h"
#include "utils/dataio.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace library_testing;

namespace
{
std::vector<uint8_t> bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    auto* p = static_cast<const uint8_t*> (block.getData());
    return std::vector<uint8_t> (p, p + block.getSize());
}

// A store of the given version with songs (and saved mixes) on real files.
juce::MemoryBlock storeBytes (int version, const juce::StringArray& songNames, const juce::StringArray& mixNames = {})
{
    juce::MemoryOutputStream out;
    // The order is version, song count, songs, saved-mix count, saved mixes. The version goes into
    // the header alone: the records are written in the current layout whatever number is given.
    out.writeCompressedInt (version);
    out.writeCompressedInt (songNames.size());
    for (const auto& name : songNames)
        SongItem (-1, recordFor (songFile (name))).writeToStream (out);
    out.writeCompressedInt (mixNames.size());
    for (const auto& name : mixNames)
        savedMixItem (-1, recordFor (songFile (name))).writeToStream (out);
    return out.getMemoryBlock();
}

juce::StringArray titlesIn (LibraryManager& library)
{
    juce::OwnedArray<SongItem> songs;
    library.getSongCopies (songs);
    juce::StringArray titles;
    for (auto* s : songs)
        titles.add (s->getTrack());
    return titles;
}

// Starts and stops the library as the application does.
void startAndStop()
{
    loadLibraryAtStartup();
    shutdownLibrary();
}
} // namespace

TEST_F (LibraryTest, EmptyStoreIsFourBytes)
{
    const auto file = home().getChildFile ("empty.tlf");
    ASSERT_TRUE (library->saveDocument (file).wasOk());
    // JUCE writes a compressed int as a byte count followed by that many value bytes, low byte
    // first, and zero as a single 0 byte. Version 17 is therefore 01 11, and the two counts of
    // zero take one byte each.
    EXPECT_EQ (bytesOf (file), (std::vector<uint8_t> { 0x01, 0x11, 0x00, 0x00 }));
    EXPECT_EQ (LibraryManager::getLibraryFile().getFileName(), "libman_datastore_v17.tlf");
    EXPECT_EQ (LibraryManager::getLibraryFile().getParentDirectory(), AppFolders::dataFolder());
}

TEST_F (LibraryTest, StoreRoundTripsByteForByte)
{
    addSongs (3);
    library->addSavedMix (recordFor (songFile ("a mix.wav")));
    const auto first = home().getChildFile ("first.tlf");
    ASSERT_TRUE (library->saveDocument (first).wasOk());

    LibraryManager::deleteInstance();
    library = LibraryManager::getInstance();
    ASSERT_TRUE (library->loadDocument (first).wasOk());
    EXPECT_EQ (library->getNumSongs(), 3);
    EXPECT_EQ (library->getNumSavedMixes(), 1);
    EXPECT_EQ (library->getLoadedVersion(), 17);
    const auto second = home().getChildFile ("second.tlf");
    ASSERT_TRUE (library->saveDocument (second).wasOk());
    EXPECT_EQ (bytesOf (second), bytesOf (first));
}

TEST_F (LibraryTest, NewestStoreWinsAndOldOnesAreSavedAsCurrent)
{
    LibraryManager::deleteInstance();
    dataio::getDataFolder();
    LibraryManager::getLibraryFile (16).replaceWithData (storeBytes (16, { "sixteen.wav" }).getData(), storeBytes (16, { "sixteen.wav" }).getSize());
    const auto v17 = storeBytes (17, { "seventeen.wav" });
    LibraryManager::getLibraryFile (17).replaceWithData (v17.getData(), v17.getSize());
    library = LibraryManager::getInstance();
    library->loadAtStartup();
    EXPECT_EQ (titlesIn (*library), juce::StringArray { "seventeen" });
    LibraryManager::deleteInstance();

    // Only version 12: read, then written as version 17 at shutdown.
    LibraryManager::getLibraryFile (16).deleteFile();
    LibraryManager::getLibraryFile (17).deleteFile();
    const auto v12 = storeBytes (12, { "twelve a.wav", "twelve b.wav" }, { "old mix.wav" });
    LibraryManager::getLibraryFile (12).replaceWithData (v12.getData(), v12.getSize());
    library = LibraryManager::getInstance();
    library->loadAtStartup();
    EXPECT_EQ (library->getLoadedVersion(), 12);
    EXPECT_EQ (titlesIn (*library), (juce::StringArray { "twelve a", "twelve b" }));
    shutdownLibrary();
    // shutdownLibrary has destroyed the instance, so the old pointer must not be used until it is
    // fetched again below.
    library = nullptr;

    const auto saved = bytesOf (LibraryManager::getLibraryFile (17));
    ASSERT_GE (saved.size(), 2u);
    EXPECT_EQ (saved[0], 0x01);
    EXPECT_EQ (saved[1], 17);
    auto expected = v12;
    // Byte 0 is the size of the version and byte 1 its value. Both 12 and 17 fit in one byte, so
    // changing byte 1 turns 01 0c into 01 11 and nothing after it moves.
    static_cast<uint8_t*> (expected.getData())[1] = 17; // the same records under the new version
    EXPECT_EQ (saved, bytesOf ([&] {
                   auto f = home().getChildFile ("expected.tlf");
                   f.replaceWithData (expected.getData(), expected.getSize());
                   return f;
               }()));
    EXPECT_TRUE (LibraryManager::getLibraryFile (12).existsAsFile()); // left as it was
    library = LibraryManager::getInstance();
}

TEST_F (LibraryTest, NewerStoreVersionIsNotReadNorLost)
{
    testing_support::CapturingLogger log;
    LibraryManager::deleteInstance();
    dataio::getDataFolder();
    auto bytes = storeBytes (17, { "future.wav" });
    // Make it 01 12, one version beyond the current 17, with the records left sound: the version
    // alone has to stop the reading.
    static_cast<uint8_t*> (bytes.getData())[1] = 18;
    const auto store = LibraryManager::getLibraryFile();
    store.replaceWithData (bytes.getData(), bytes.getSize());
    const auto original = bytesOf (store);

    library = LibraryManager::getInstance();
    library->loadAtStartup();
    EXPECT_EQ (library->getNumSongs(), 0);
    EXPECT_TRUE (log.lines.contains ("LibraryManager::loadFromStream - unexpected version 18."));
    EXPECT_EQ (library->getNumScratchSamples(), 3); // the scratch list is read all the same
    // Take the path now, as shutdownLibrary destroys the library that knows it.
    const auto kept = library->getDamagedStoreCopy();
    shutdownLibrary();
    library = LibraryManager::getInstance();

    ASSERT_TRUE (kept.existsAsFile());
    EXPECT_EQ (bytesOf (kept), original);
    EXPECT_EQ (dialogs->alerts.size(), 1u);
}

TEST_F (LibraryTest, DamagedStoreIsKeptAndTheSoundPartLoaded)
{
    // A store of four songs, and where each record starts.
    const juce::StringArray names { "one.wav", "two.wav", "three.wav", "four.wav" };
    const auto whole = storeBytes (17, names);
    juce::Array<size_t> recordStart;
    {
        juce::MemoryOutputStream out;
        out.writeCompressedInt (17);
        out.writeCompressedInt (4);
        for (const auto& name : names)
        {
            // The header is 01 11 01 04, so the first record starts at offset 4. The size is noted
            // before each write, which makes recordStart[i] the offset of the size byte of that
            // record's version.
            recordStart.add (out.getDataSize());
            SongItem (-1, recordFor (songFile (name))).writeToStream (out);
        }
    }
    // Works on a copy and leaves the sound store as it was, so each case has exactly one kind of
    // damage.
    auto damaged = [&] (std::function<void (juce::MemoryBlock&)> damage) {
        auto copy = whole;
        damage (copy);
        return copy;
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        // Songs that can be read before the damage is met; the songs after it are not loaded.
        int soundSongs;
    };
    // Byte 3 is the song count and the last byte the saved-mix count. Cutting 30 bytes into the
    // third record leaves two whole songs, and changing the version of the second leaves one. With
    // a count of 200 the four songs are read, then the saved-mix count of 0 is taken for a record
    // version and refused. A size byte of 0x7f announces 127 bytes for one number, more than the
    // four an int can have. A store of one byte says how long the version is and then ends.
    const Case cases[] = {
        { "cut inside the third record", damaged ([&] (auto& b) { b.setSize (recordStart[2] + 30); }), 2 },
        { "cut before the saved-mix count", damaged ([&] (auto& b) { b.setSize (b.getSize() - 1); }), 4 },
        { "unknown record version", damaged ([&] (auto& b) { static_cast<uint8_t*> (b.getData())[recordStart[1] + 1] = 9; }), 1 },
        // One song fewer counted: the next record's version reads as the
        // saved-mix count and its first zero bytes as a record version.
        { "song count one short", damaged ([&] (auto& b) { static_cast<uint8_t*> (b.getData())[3] = 3; }), 3 },
        { "song count beyond the bytes", damaged ([&] (auto& b) { static_cast<uint8_t*> (b.getData())[3] = 200; }), 4 },
        { "malformed number", damaged ([&] (auto& b) { static_cast<uint8_t*> (b.getData())[recordStart[3]] = 0x7f; }), 3 },
        { "only half a version", damaged ([&] (auto& b) { b.setSize (1); }), 0 },
        { "empty file", damaged ([&] (auto& b) { b.setSize (0); }), 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LibraryManager::deleteInstance();
        // Copies of damaged stores from the case before would otherwise still lie in the folder.
        AppFolders::dataFolder().deleteRecursively();
        dataio::getDataFolder();
        dialogs->alerts.clear();
        const auto store = LibraryManager::getLibraryFile();
        store.create(); // an empty file stays a file
        store.replaceWithData (c.bytes.getData(), c.bytes.getSize());
        // In JUCE, replaceWithData with no bytes deletes the file, and a missing store is a first
        // start, not a damaged one. So the empty file is created again.
        if (c.bytes.isEmpty())
            store.create();
        const auto original = bytesOf (store);

        library = LibraryManager::getInstance();
        library->loadAtStartup();
        EXPECT_EQ (library->getNumSongs(), c.soundSongs);
        EXPECT_EQ (library->getNumSavedMixes(), 0) << "no garbage saved mix";
        const auto kept = library->getDamagedStoreCopy();
        shutdownLibrary();
        library = LibraryManager::getInstance();

        ASSERT_TRUE (kept.existsAsFile());
        EXPECT_EQ (bytesOf (kept), original); // the original bytes are kept
        ASSERT_EQ (dialogs->alerts.size(), 1u); // told once
        EXPECT_EQ (dialogs->alerts[0].title, "Song Library Damaged");
        EXPECT_TRUE (dialogs->alerts[0].message.contains (kept.getFullPathName()));

        // The next start reads what was sound, and all is well again.
        library->loadAtStartup();
        // By now the store holds just the sound songs, so this start makes no new copy and shows
        // no second alert.
        EXPECT_EQ (library->getNumSongs(), c.soundSongs);
        EXPECT_EQ (library->getDamagedStoreCopy(), juce::File());
        EXPECT_EQ (dialogs->alerts.size(), 1u);
    }
}

// A record in the layout of record versions 1 and 2 (a one-byte analysis
// state, no date added) reads whole under any version up to 4: one outside 1
// to 6 is damage all the same, never loaded silently and saved over.
TEST_F (LibraryTest, RecordVersionsOutsideOneToSixAreDamage)
{
    // Turns a current record into the old layout. The current one begins with two version bytes,
    // 01 06, then four bytes of analysis state, and ends with eight bytes of date added. The new
    // version replaces the first two, one byte stands for the four, and the last eight are
    // dropped, so a record of n bytes gives n - 14 from its middle.
    const auto oldLayoutRecord = [] (int version, const juce::String& name) {
        juce::MemoryOutputStream current;
        SongItem (-1, recordFor (songFile (name))).writeToStream (current);
        const auto* bytes = static_cast<const char*> (current.getData());
        juce::MemoryOutputStream out;
        out.writeCompressedInt (version);
        out.writeBool (bytes[2] != 0);                                  // the int32 state after [1, 6]
        out.write (bytes + 6, current.getDataSize() - 6 - 8);           // up to the date added
        return out.getMemoryBlock();
    };
    // 2 is a valid old version. 0 is stored as the single byte 00 and -3 as 81 03, with the sign
    // in the top bit of the size byte, so both are well-formed numbers and have to be refused by
    // their value.
    for (int version : { 2, 0, -3 })
    {
        SCOPED_TRACE (version);
        LibraryManager::deleteInstance();
        AppFolders::dataFolder().deleteRecursively();
        dataio::getDataFolder();
        juce::MemoryOutputStream store;
        store.writeCompressedInt (17);
        store.writeCompressedInt (3);
        SongItem (-1, recordFor (songFile ("one.wav"))).writeToStream (store);
        // The old record stands between two current ones. If it were read with the wrong length,
        // "three" would be lost or garbled as well.
        store << oldLayoutRecord (version, "two.wav");
        SongItem (-1, recordFor (songFile ("three.wav"))).writeToStream (store);
        store.writeCompressedInt (0);
        ASSERT_TRUE (LibraryManager::getLibraryFile().replaceWithData (store.getData(), store.getDataSize()));

        library = LibraryManager::getInstance();
        library->loadAtStartup();
        const bool valid = version == 2;
        // Loading stops at the refused record, so "three" is not loaded although its own bytes are
        // sound.
        const juce::StringArray expected = valid ? juce::StringArray { "one", "two", "three" } : juce::StringArray { "one" };
        EXPECT_EQ (titlesIn (*library), expected);
        EXPECT_EQ (library->getDamagedStoreCopy().existsAsFile(), ! valid);
    }
}

TEST_F (LibraryTest, SecondDamagedStoreDoesNotOverwriteTheFirstCopy)
{
    LibraryManager::deleteInstance();
    dataio::getDataFolder();
    const auto store = LibraryManager::getLibraryFile();
    // A size byte that announces one value byte, and then the file ends: not even the version can
    // be read.
    store.replaceWithText ("\x01");
    startAndStop();
    store.replaceWithText ("\x02");
    startAndStop();
    // Two starts with damage have to leave two files, so the second copy needs a name of its own.
    const auto copies = store.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*damaged*");
    EXPECT_EQ (copies.size(), 2);
    library = LibraryManager::getInstance();
}

TEST_F (LibraryTest, FirstStartInstallsTheStartingLibrary)
{
    LibraryManager::deleteInstance();
    library = LibraryManager::getInstance();
    library->loadAtStartup();
    EXPECT_TRUE (LibraryManager::getLibraryFile().existsAsFile());
    EXPECT_EQ (library->getLoadedVersion(), 17);
    juce::OwnedArray<SongItem> songs;
    library->getSongCopies (songs);
    ASSERT_EQ (songs.size(), 3);
    for (auto* song : songs)
    {
        EXPECT_FALSE (song->isMissing()) << song->getFullPath();
        EXPECT_EQ (song->getFile().getParentDirectory(), LibraryManager::getPreloadFolder());
        EXPECT_TRUE (song->isAnalysisComplete());
        // Their tags are read at every start: the shipped files carry the names.
        EXPECT_EQ (song->getArtist(), "Quillmoor Demo");
        EXPECT_EQ (song->getAlbum(), "Quillmoor Torvo! Starter Songs");
        EXPECT_EQ (song->getComments(), "Made for the starting library");
        EXPECT_TRUE (song->getGenre().isNotEmpty());
    }
    EXPECT_EQ (titlesIn (*library), (juce::StringArray { "Copper Lantern", "Night Ferry", "Glass Orchard" }));
    EXPECT_EQ (library->getNumScratchSamples(), 3);
    juce::File scratch;
    EXPECT_TRUE (library->getScratchFile (0, scratch));
    EXPECT_TRUE (scratch.existsAsFile());
    songinfo_t scratchInfo;
    EXPECT_TRUE (library->getScratchInfo (2, scratchInfo));
    EXPECT_EQ (scratchInfo.length, 400000); // from the file itself
    EXPECT_EQ (scratchInfo.sampleRate, 44100u);
    EXPECT_FALSE (library->getScratchInfo (3, scratchInfo));
}

TEST_F (LibraryTest, StartingLibrarySongWithoutItsFileStaysMarked)
{
    // A starting library of our own, whose second song has no file in the bundle.
    const auto bundle = home().getChildFile ("bundle");
    bundle.getChildFile ("scratch").createDirectory();
    const auto preload = bundle.getChildFile ("preload");
    preload.createDirectory();
    // Not real audio, but a file that exists is enough for the song not to count as missing.
    preload.getChildFile ("here.wav").replaceWithText ("x");
    {
        juce::MemoryOutputStream out;
        out.writeCompressedInt (17);
        out.writeCompressedInt (2);
        for (auto* name : { "here.wav", "absent.wav" })
        {
            songinfo_t s;
            s.track = "stored title";
            // The path is relative. On loading it is replaced by the real folder in the bundle, if
            // the file is there.
            s.location.path = "preload";
            s.location.name = name;
            SongItem (-1, s).writeToStream (out);
        }
        out.writeCompressedInt (0);
        preload.getChildFile ("preload.tlf").replaceWithData (out.getData(), out.getDataSize());
    }
    const auto previous = juce::SystemStats::getEnvironmentVariable ("TORVO_RESOURCES", {});
    // The variable holds for the whole process, so it is put back right after the load, before an
    // ASSERT can leave the test early.
    setenv ("TORVO_RESOURCES", bundle.getFullPathName().toRawUTF8(), 1);

    library->loadAtStartup();
    juce::OwnedArray<SongItem> songs;
    library->getSongCopies (songs);
    setenv ("TORVO_RESOURCES", previous.toRawUTF8(), 1);
    ASSERT_EQ (songs.size(), 2);
    EXPECT_EQ (songs[0]->getFile(), preload.getChildFile ("here.wav"));
    EXPECT_FALSE (songs[0]->isMissing());
    // With no file found the stored path stays as it was, and the song is kept and marked instead
    // of dropped.
    EXPECT_EQ (songs[1]->getLocationPath(), "preload");
    EXPECT_TRUE (songs[1]->isMissing());
}

TEST_F (LibraryTest, ShippedStartingLibraryIsSound)
{
    const auto folder = LibraryManager::getPreloadFolder();
    ASSERT_TRUE (library->loadDocument (folder.getChildFile ("preload.tlf")).wasOk());
    juce::OwnedArray<SongItem> songs;
    library->getSongCopies (songs);
    ASSERT_EQ (songs.size(), 3);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    int64_t totalBytes = 0;
    for (auto* song : songs)
    {
        SCOPED_TRACE (song->getFileName());
        // Open the audio itself, as the stored sample rate, channels and length have to agree with
        // it, the length to within a millisecond.
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (song->getFile()));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (song->getSampleRate(), 44100u);
        EXPECT_EQ ((unsigned) reader->numChannels, song->getNumChannels());
        EXPECT_NEAR ((double) reader->lengthInSamples / 44100.0, song->getLengthSeconds(), 0.001);
        EXPECT_GT (song->getBpm(), 100.0);
        EXPECT_GE (song->getKeyIndex(), 0);
        totalBytes += song->getFile().getSize();

        // The stored grid is the one the library builds from the bars.
        SongItem rebuilt (*song);
        rebuilt.buildBeatVector();
        EXPECT_EQ (rebuilt.getBeatVector(), song->getBeatVector());
        EXPECT_EQ (rebuilt.getBpmVector(), song->getBpmVector());
        EXPECT_EQ (rebuilt.getLastBarIndex(), song->getLastBarIndex());
    }
    EXPECT_LT (totalBytes, 2 * 1024 * 1024);
}

TEST_F (LibraryTest, LegacyImport)
{
    LibraryManager::deleteInstance();
    const juce::File data (fromWxString (dataio::getDataFolder()));
    {
        // A version-15 mixlist: two songs with files, one without, and a saved mix.
        juce::MemoryOutputStream out;
        // A text is its length in UTF-8 bytes as a 32-bit int and then the bytes, with no
        // terminator. An empty text is four zero bytes.
        auto text = [&out] (const juce::String& s) {
            out.writeInt ((int) s.getNumBytesAsUTF8());
            out.write (s.toRawUTF8(), s.getNumBytesAsUTF8());
        };
        // The fields carry no names or marks, so their order and widths are the format: one field
        // left out or of another width shifts what follows, the next songs included.
        auto song = [&] (const juce::File& f) {
            text (f.getFileNameWithoutExtension());
            text ("Artist");
            out.writeInt64 (240000000);
            text (f.getParentDirectory().getFullPathName());
            text (f.getFileName());
            out.writeShort (1000);
            out.writeInt64 (0);
            out.writeInt64 (500000);
            out.writeInt64 (2);
            out.writeInt64 (0);
            out.writeInt64 (2000000);
            out.writeShort (3);
            text ("C Maj");
            text ("");
            text ("");
            text ("");
            out.writeShort (2);
            out.writeShort (0);
            text ("1 Jan 2009 1:00pm");
        };
        out.writeInt (15);
        for (int i = 0; i < 10; ++i)
            out.writeByte (0);
        out.writeInt (3);
        song (songFile ("legacy a.wav"));
        // This folder and file are never made, so the import has to drop the song and still read
        // the one after it.
        song (home().getChildFile ("gone/legacy b.wav"));
        song (songFile ("legacy c.wav"));
        out.writeInt (1);
        const auto mix = songFile ("legacy mix.wav");
        text ("Legacy Mix");
        text ("DJ");
        out.writeInt64 (3600000000);
        text (mix.getParentDirectory().getFullPathName());
        text (mix.getFileName());
        out.writeShort (500);
        text ("2 Jan 2009 1:00pm");
        text ("");
        text ("");
        text ("");
        data.getChildFile ("mixlist.data").replaceWithData (out.getData(), out.getDataSize());
    }
    const auto mixlistBytes = bytesOf (data.getChildFile ("mixlist.data"));

    library = LibraryManager::getInstance();
    library->loadAtStartup();
    // The loaded version is that of the mixlist, which shows where the songs came from.
    EXPECT_EQ (library->getLoadedVersion(), 15);
    EXPECT_EQ (titlesIn (*library), (juce::StringArray { "legacy a", "legacy c" }));
    EXPECT_EQ (library->getNumSavedMixes(), 1);
    juce::OwnedArray<SongItem> songs;
    library->getSongCopies (songs);
    ASSERT_EQ (songs.size(), 2);
    EXPECT_EQ (songs[0]->getSampleRate(), 44100u);
    // The bars lie 2000000 apart, so a beat takes 500000. The length of 240000000 gives 480 such
    // steps, and the beat at 0 makes it 481.
    EXPECT_EQ (songs[0]->getBeatVector().size(), 481u); // the grid is built from the bars: 4 + 1 + 476 tail beats
    EXPECT_EQ (library->getNumScratchSamples(), 3);
    EXPECT_FALSE (LibraryManager::getLibraryFile().existsAsFile()); // no starting library
    shutdownLibrary();
    library = LibraryManager::getInstance();
    EXPECT_TRUE (LibraryManager::getLibraryFile().existsAsFile());
    EXPECT_EQ (bytesOf (data.getChildFile ("mixlist.data")), mixlistBytes); // never written
    EXPECT_TRUE (dialogs->alerts.empty());
}

TEST_F (LibraryTest, UnreadableMixlistIsAFailureNotAnEmptyLibrary)
{
    LibraryManager::deleteInstance();
    const juce::File data (fromWxString (dataio::getDataFolder()));
    const auto mixlist = data.getChildFile ("mixlist.data");
    // The version is a 32-bit int, and one byte of 15 ends before it is complete.
    mixlist.replaceWithText ("\x0f"); // not even a whole version

    library = LibraryManager::getInstance();
    EXPECT_EQ (library->importLegacyDatabase(), "Failed to read library information");
    LibraryManager::deleteInstance();
    dialogs->alerts.clear();

    startAndStop();
    ASSERT_EQ (dialogs->alerts.size(), 1u);
    EXPECT_EQ (dialogs->alerts[0].title, "Library Not Imported");
    // Neither the starting library nor an empty store hides the old library.
    EXPECT_FALSE (LibraryManager::getLibraryFile().existsAsFile());
    EXPECT_TRUE (mixlist.existsAsFile());
    library = LibraryManager::getInstance();
}

TEST_F (LibraryTest, FailedSaveIsLoggedAndShown)
{
    testing_support::CapturingLogger log;
    addSongs (2);
    dataio::getDataFolder();
    const auto store = LibraryManager::getLibraryFile();
    // A folder with something in it where the store should go: it cannot be replaced.
    store.createDirectory();
    store.getChildFile ("keep").replaceWithText ("x");

    // The failure has three results: false for the caller, an alert with the path, and a log line.
    EXPECT_FALSE (library->saveLibrary());
    ASSERT_EQ (dialogs->alerts.size(), 1u);
    EXPECT_EQ (dialogs->alerts[0].title, "Library Not Saved");
    EXPECT_TRUE (dialogs->alerts[0].message.contains (store.getFullPathName()));
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("LibraryManager::saveLibrary - An error occurred while saving library."));
    EXPECT_TRUE (store.isDirectory());

    // The fatal-error path saves without showing anything.
    EXPECT_FALSE (library->saveLibrary (false));
    EXPECT_EQ (dialogs->alerts.size(), 1u);

    // No temporary files are left behind.
    EXPECT_EQ (store.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*temp*").size(), 0);
}

TEST_F (LibraryTest, HalfReadLibraryIsNeverSaved)
{
    // A save that arrives while the store is read (as from the fatal-signal
    // path on the reading thread) must not write the half-read library.
    const auto stored = storeBytes (17, { "a.wav", "b.wav" });
    const auto store = LibraryManager::getLibraryFile();
    store.getParentDirectory().createDirectory();
    store.replaceWithData (stored.getData(), stored.getSize());

    struct InterruptingStream : public juce::MemoryInputStream
    {
        using juce::MemoryInputStream::MemoryInputStream;
        int read (void* dest, int n) override
        {
            // Just the first read tries to save, at a moment when no song has been read yet. The
            // flag is set before the call, so a read during the save would not start another.
            if (! interrupted)
            {
                interrupted = true;
                savedDuringLoad = LibraryManager::getInstance()->saveLibrary (false);
            }
            return juce::MemoryInputStream::read (dest, n);
        }
        // savedDuringLoad starts as true, so the test passes only if the save was really tried and
        // refused.
        bool interrupted = false, savedDuringLoad = true;
    } in (stored, false);

    EXPECT_EQ (library->loadFromStream (in), 0);
    EXPECT_TRUE (in.interrupted);
    EXPECT_FALSE (in.savedDuringLoad);
    // The file holds the same bytes as before, not a store with the songs read so far.
    EXPECT_EQ (bytesOf (store), std::vector<uint8_t> (static_cast<const uint8_t*> (stored.getData()),
                                                      static_cast<const uint8_t*> (stored.getData()) + stored.getSize()));
    EXPECT_TRUE (library->saveLibrary (false)); // once read, saving works again
}

TEST_F (LibraryTest, NoLibraryAnywhereStartsEmptyWithScratchSamples)
{
    const auto bundle = home().getChildFile ("bare bundle");
    // The preload folder is there but has no preload.tlf in it, so there is nothing to install.
    bundle.getChildFile ("preload").createDirectory();
    // Looked up before TORVO_RESOURCES is changed, so that it names the shipped samples and not
    // the bare bundle.
    const auto shipped = LibraryManager::getPreloadFolder().getParentDirectory().getChildFile ("scratch");
    shipped.copyDirectoryTo (bundle.getChildFile ("scratch"));
    const auto previous = juce::SystemStats::getEnvironmentVariable ("TORVO_RESOURCES", {});
    setenv ("TORVO_RESOURCES", bundle.getFullPathName().toRawUTF8(), 1);
    library->loadAtStartup();
    setenv ("TORVO_RESOURCES", previous.toRawUTF8(), 1);
    EXPECT_EQ (library->getNumSongs(), 0);
    EXPECT_EQ (library->getNumScratchSamples(), 3);
    EXPECT_FALSE (LibraryManager::getLibraryFile().existsAsFile());
}

// A legacy title "Before\0After" once went into the store whole, and the store
// then ended at that song at the next start: texts are cut at the NUL, as
// TagLib cuts them, on the way in and on the way out.
TEST_F (LibraryTest, ATextNeverCarriesANulIntoTheStore)
{
    LibraryManager::deleteInstance();
    const auto file = songFile ("nul.wav");
    auto withNul = recordFor (file);
    // The length has to be given, or the text would end at the NUL: 6 + 1 + 5 characters make 12.
    // Cut at the NUL it becomes "Before".
    withNul.track = wxString (L"Before\0After", 12);
    withNul.artist = wxString (L"\0hidden", 7);
    auto after = recordFor (songFile ("after.wav"));
    testing_support::writeMixlist (AppFolders::dataFolder().getChildFile ("mixlist.data"), 15, 0.0,
                                   { withNul, after }, { withNul });
    library = LibraryManager::getInstance();
    library->loadAtStartup();
    ASSERT_EQ (titlesIn (*library), (juce::StringArray { "Before", "after" }));
    // Writes the imported songs into a store, which the next start reads instead of the mixlist.
    shutdownLibrary();
    library = LibraryManager::getInstance();

    library->loadAtStartup();
    EXPECT_EQ (titlesIn (*library), (juce::StringArray { "Before", "after" }));
    EXPECT_EQ (library->getDamagedStoreCopy(), juce::File());
    EXPECT_EQ (library->getNumSavedMixes(), 1);
    juce::OwnedArray<SongItem> songs;
    library->getSongCopies (songs);
    ASSERT_EQ (songs.size(), 2);
    EXPECT_EQ (songs[0]->getArtist(), "");
    EXPECT_TRUE (dialogs->alerts.empty());

    // The writer itself never writes what its reader cannot read back.
    juce::MemoryOutputStream out;
    StoreOutput::string (out, wxString (L"Before\0After", 12));
    // The second text shows that the reader stopped in the right place. Had the writer let "After"
    // through, the reader would meet it here instead of "next".
    StoreOutput::string (out, "next");
    // The stream does not copy the bytes, so out has to live as long as in.
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    StoreInput reader (in, false);
    EXPECT_EQ (reader.string(), "Before");
    EXPECT_EQ (reader.string(), "next");
    EXPECT_TRUE (reader.isOk());
}
