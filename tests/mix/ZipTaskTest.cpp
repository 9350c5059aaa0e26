/*
 * Checks the zip of a session and its songs by reading it with an independent reader, Python's
 * zipfile, and by loading it back. The tests put song files in the fixture's folder, insert clips
 * for them, write a zip and compare the script's lines for entries, checksums and clip locations.
 * Two tests cover failure: an older file at the target must stay as it was, and no temporary file
 * may be left.
 */
#include "mix/LoadSessionFile.h"
#include "mix/SessionArrangement.h"
#include "mix/ZipTask.h"
#include "SessionArrangementTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>

using namespace session_testing;

namespace
{
class ZipTaskTest : public SessionArrangementTest
{
protected:
    // What Python's zipfile finds in the zip, one line each (see check_zip.py);
    // with `unpackInto`, the zip is also unpacked there.
    juce::StringArray pythonReads (const juce::File& zip, const juce::File& unpackInto = {})
    {
        juce::StringArray args { "python3", TORVO_SOURCE_DIR "/tests/mix/check_zip.py", zip.getFullPathName() };
        if (unpackInto != juce::File())
            args.add (unpackInto.getFullPathName());
        juce::ChildProcess p;
        if (! p.start (args))
            return {};
        // Reading all output first lets the script finish even when it writes more than a pipe
        // holds; waiting first could block both sides. A script that cannot start gives no lines,
        // which the entry counts then catch.
        const auto output = p.readAllProcessOutput();
        p.waitForProcessToFinish (20000);
        return juce::StringArray::fromLines (output.trim());
    }

    // An empty result means success; a failure gives a text.
    juce::String zip (const juce::File& target) { return ZipTask::writeZip (target, document); }
};

juce::StringArray texts (std::initializer_list<const char*> list)
{
    juce::StringArray result;
    for (auto* t : list)
        result.add (t);
    return result;
}

juce::StringArray linesStartingWith (const juce::StringArray& lines, const juce::String& start)
{
    // Keeps the order and cuts the prefix: "entry a.mp3 0 16 0" becomes "a.mp3 0 16 0".
    juce::StringArray result;
    for (const auto& l : lines)
        if (l.startsWith (start))
            result.add (l.fromFirstOccurrenceOf (start, false, false));
    return result;
}
} // namespace

TEST (ZipStoredNames, Table)
{
    // Each path gets a name at the same position, and a path that comes twice keeps its name. In
    // the last row the third file wants a.mp3, which is taken, and a(2).mp3 already belongs to the
    // first, so it gets a(3).mp3.
    struct Case
    {
        std::vector<const char*> paths;
        std::vector<const char*> names;
    };
    const Case cases[] = {
        { { "/x/a.mp3", "/y/a.mp3", "/x/a.mp3" }, { "a.mp3", "a(2).mp3", "a.mp3" } },
        { { "/1/Intro.mp3", "/2/Intro.mp3", "/3/Intro.mp3" }, { "Intro.mp3", "Intro(2).mp3", "Intro(3).mp3" } },
        { { "/1/README", "/2/README" }, { "README", "README(2)" } },
        // Linux names differ by case: two files, two names.
        { { "/m/A.mp3", "/m/a.mp3" }, { "A.mp3", "a.mp3" } },
        { { "/1/a(2).mp3", "/2/a.mp3", "/3/a.mp3" }, { "a(2).mp3", "a.mp3", "a(3).mp3" } },
    };
    for (const auto& c : cases)
    {
        juce::Array<juce::File> files;
        for (auto* p : c.paths)
            files.add (juce::File (p));
        juce::StringArray expected;
        for (auto* n : c.names)
            expected.add (n);
        EXPECT_EQ (ZipTask::storedNames (files), expected) << c.paths[0];
    }
}

TEST_F (ZipTaskTest, SameNamesFromTwoFoldersAreStoredOnceEach)
{
    const auto first = songFileAt ("x/a.mp3"), second = songFileAt ("y/a.mp3");
    second.replaceWithText ("the other a");
    // Three clips but two files: the first and third share an entry, so the zip holds the session
    // and two songs. The sizes tell the songs apart, 16 bytes for the first and 11 for "the other
    // a".
    insert ({ recordAt (first), recordAt (second), recordAt (first) });
    const auto target = folder.getChildFile ("MyMix.zip");
    ASSERT_EQ (zip (target), "");

    const auto lines = pythonReads (target);
    const auto entries = linesStartingWith (lines, "entry ");
    ASSERT_EQ (entries.size(), 3);
    EXPECT_TRUE (entries[0].startsWith ("MyMix.msf 0 "));
    EXPECT_EQ (entries[1], "a.mp3 0 16 0");
    EXPECT_EQ (entries[2], "a(2).mp3 0 11 0");
    EXPECT_TRUE (lines.contains ("crc ok"));
    EXPECT_EQ (linesStartingWith (lines, "location "), texts ({ "|a.mp3", "|a(2).mp3", "|a.mp3" }));
}

TEST_F (ZipTaskTest, SessionEntryIsNamedAfterTheTitleOrTheZip)
{
    for (auto* title : { "", "Party" })
    {
        document.title = title;
        const auto target = folder.getChildFile ("MyMix.zip");
        ASSERT_EQ (zip (target), "");
        const auto entries = linesStartingWith (pythonReads (target), "entry ");
        ASSERT_EQ (entries.size(), 1); // no songs: the session alone
        EXPECT_TRUE (entries[0].startsWith (juce::String (*title != 0 ? "Party" : "MyMix") + ".msf 0 ")) << entries[0];
    }
}

TEST_F (ZipTaskTest, LinkedMissingAndCaseDifferentSongs)
{
    const auto real = songFileAt ("real/song.mp3");
    const auto link = folder.getChildFile ("links/linked.mp3");
    link.getParentDirectory().createDirectory();
    ASSERT_TRUE (real.createSymbolicLink (link, true));
    const auto upper = songFileAt ("m/A.mp3"), lower = songFileAt ("m/a.mp3");
    lower.replaceWithText ("lower");
    // Entry 0 is the session, so four entries mean three songs: the missing file has none. The
    // linked song is listed under the link's name with the 16 bytes of its target.
    insert ({ recordAt (link), songRecord ("/gone", "missing.mp3", 40), recordAt (upper), recordAt (lower) });

    const auto target = folder.getChildFile ("mixed.zip");
    ASSERT_EQ (zip (target), "");
    const auto lines = pythonReads (target);
    const auto entries = linesStartingWith (lines, "entry ");
    ASSERT_EQ (entries.size(), 4) << lines.joinIntoString ("\n");
    // The link's target is stored as audio, not as a link.
    EXPECT_EQ (entries[1], "linked.mp3 0 16 0");
    EXPECT_EQ (entries[2], "A.mp3 0 16 0");
    EXPECT_EQ (entries[3], "a.mp3 0 5 0");
    EXPECT_TRUE (lines.contains ("crc ok"));
    // The missing clip stays in the session.
    EXPECT_EQ (linesStartingWith (lines, "location "),
               texts ({ "|linked.mp3", "|missing.mp3", "|A.mp3", "|a.mp3" }));
}

TEST_F (ZipTaskTest, UnpackedSessionLoadsWithEverySongBesideIt)
{
    buildArrangement();
    const auto before = session::captureDocument ("1.2.24");
    const auto target = folder.getChildFile ("Friday.zip");
    ASSERT_EQ (zip (target), "");
    const auto unpacked = folder.getChildFile ("unpacked");
    pythonReads (target, unpacked);

    clearArrangement();
    ASSERT_EQ (loadSessionFromFile (unpacked.getChildFile ("Friday.msf"), document), "");
    ASSERT_EQ ((*arrangement)->getNumSongs(), 3);
    auto after = session::captureDocument ("1.2.24");
    auto expected = before;
    for (size_t i = 0; i < after.arrangement.songs.size(); ++i)
    {
        const auto& location = after.arrangement.songs[i].info.location;
        EXPECT_EQ (location.path, toWxString (unpacked.getFullPathName()));
        EXPECT_TRUE (unpacked.getChildFile (fromWxString (location.name)).existsAsFile());
        EXPECT_FALSE ((*arrangement)->isSongFileMissing ((int) i));
        // The folder differs after unpacking, so the loaded location is copied into the expected
        // document; the location is checked on its own above, and all else has to match as it was.
        expected.arrangement.songs[i].info.location = location;
    }
    EXPECT_TRUE (after == expected);
}

TEST_F (ZipTaskTest, ExistingZipIsReplacedWhole)
{
    insert ({ recordAt (songFileAt ("a.mp3")) });
    const auto target = folder.getChildFile ("old.zip");
    {
        juce::ZipFile::Builder old;
        // Three uncompressed entries of 100000 bytes make the old zip larger than the new one, so
        // leftovers of it would show. The block closes the stream before the zip is replaced.
        for (int i = 0; i < 3; ++i)
            old.addEntry (new juce::MemoryInputStream (juce::MemoryBlock (100000), true), 0, "old" + juce::String (i), {});
        juce::FileOutputStream out (target);
        old.writeToStream (out, nullptr);
    }
    ASSERT_EQ (zip (target), "");
    const auto entries = linesStartingWith (pythonReads (target), "entry ");
    ASSERT_EQ (entries.size(), 2);
    EXPECT_TRUE (entries[1].startsWith ("a.mp3 "));
}

// A song over 4 GiB (sparse) would wrap the zip's offsets: refused before
// anything is written, the older zip kept, a warning naming the zip.
TEST_F (ZipTaskTest, TooLargeForAZipIsRefusedBeforeWriting)
{
    const auto huge = folder.getChildFile ("huge.wav");
    {
        const int fd = ::open (huge.getFullPathName().toRawUTF8(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE (fd, 0);
        // Sets the length without writing data. 4.1 GiB is about 4402 million bytes, above the
        // 4294967295 that 32 bits can hold.
        ASSERT_EQ (::ftruncate (fd, (off_t) (4.1 * 1024 * 1024 * 1024)), 0);
        ::close (fd);
    }
    insert ({ recordAt (huge) });
    const auto target = folder.getChildFile ("big.zip");
    target.replaceWithText ("older zip");
    // collectAndZip() is used here because it reports the failure as an alert, while writeZip()
    // returns it as text.
    ZipTask::collectAndZip (target, document);
    ASSERT_EQ (dialogs->alerts.size(), 1u);
    EXPECT_EQ (dialogs->alerts[0].title, "Failed to Write");
    EXPECT_TRUE (dialogs->alerts[0].message.startsWith ("big.zip - ")) << dialogs->alerts[0].message;
    EXPECT_EQ (target.loadFileAsString(), "older zip");
    EXPECT_EQ (countTemporaries (folder), 0);
}

TEST_F (ZipTaskTest, ZipCutShortByTheFileSizeLimitKeepsTheOldZip)
{
    const auto song = songFileAt ("big.mp3");
    song.replaceWithData (juce::MemoryBlock (200000, true).getData(), 200000);
    insert ({ recordAt (song) });
    const auto target = folder.getChildFile ("kept.zip");
    target.replaceWithText ("older zip");
    // The song alone is 200000 bytes, so a limit of 65536 stops the writing partway. Writing
    // straight into the target would have destroyed the older text.
    EXPECT_TRUE (runUnderFileSizeLimit (65536, [&] { return zip (target).isNotEmpty(); }));
    EXPECT_EQ (target.loadFileAsString(), "older zip");
    EXPECT_EQ (countTemporaries (folder), 0);
}
