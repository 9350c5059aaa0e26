/*
 * Checks the reading of the old binary mixlist and scratch list files. Most tests build a
 * songinfo_t with fullRecord, write it with the legacy writer in a chosen file version, read it
 * back through dataio and compare the fields; others lay out or damage the bytes by hand. The
 * return value, the song and mix maps and the problem report are judged together, because a
 * damaged file still yields its whole records. The files live under the user's home folder, and
 * the tests of the default locations use the folder that dataio itself names.
 */
#include "common/TextBridge.h"
#include "support/LegacyFixtures.h"
#include "support/TestEnvironment.h"
#include "utils/dataio.h"

#include <gtest/gtest.h>

// The string library's log stays off, as in the application.
class LegacyData : public ::testing::Test
{
protected:
    void SetUp() override { createWxAppInstance(); }
    void TearDown() override { deleteWxAppInstance(); }
};

using testing_support::LegacyWriter;
using testing_support::writeMixlist;

namespace
{
juce::File home()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// Most values differ from what the reader leaves for a field the file version lacks, such as
// groove mode 3 against the default 2, so a test can tell a stored field from an absent one.
songinfo_t fullRecord (const char* title, const char* path)
{
    songinfo_t s;
    s.track = wxString::FromUTF8 (title);
    s.artist = "Artist";
    s.album = "Album";
    s.comments = "Comment";
    s.genre = "Genre";
    s.length = 5000000000ll; // beyond 32 bits
    s.beatoffset = 250000;
    s.beattime = 468750.0;
    s.location.path = path;
    s.location.name = "song.mp3";
    // The negative entry shows that bar positions keep their sign.
    s.barVector = { 250000, 2125000, -5 };
    s.peak = 31000;
    s.keyIndex = -1; // stored as 0xFFFF
    s.keyName = "";
    s.grooveMode = 3;
    s.inProgress = 6;
    s.dateTimeCreated = "3 Mar 2010 1:00pm";
    return s;
}

// Everything one reading of a mixlist gives.
struct MixlistRead
{
    dataio::SongMap songs, mixes;
    double header = 0.0;
    int version = 0;
    dataio::ReadProblems problems;
    int result = 0;
};

// Each call starts from empty maps and a fresh problem report, so nothing from an earlier reading
// can pass for a result of this one.
MixlistRead readMixlistFile (const juce::File& file, const wxString& preloadFolder = {})
{
    MixlistRead r;
    r.result = dataio::readMixlist (toWxString (file.getFullPathName()), preloadFolder, r.songs, r.mixes, r.header,
                                    r.version, &r.problems);
    return r;
}

} // namespace

TEST_F (LegacyData, MixlistOfEveryVersion)
{
    const auto file = home().getChildFile ("legacy/mixlist.data");
    // The versions lie on both sides of the thresholds checked below: 4 and 7 for the changes at 5
    // and 6, 7 and 8 for 8, 8 and 10 for 9, 10 and 11 for 11, 11 and 13 for 12 and 13, 13 and 15
    // for 15.
    for (uint32_t v : { 4u, 7u, 8u, 10u, 11u, 13u, 15u })
    {
        // The path "preload" is a marker that the reader replaces with the folder it is given. The
        // second song's "preloaded" merely begins with it and must stay as it is.
        const songinfo_t marked = fullRecord ("Caf\xc3\xa9", "preload");
        const songinfo_t other = fullRecord ("Second", "preloaded");
        songinfo_t mix = fullRecord ("Mix", "/mixes");
        writeMixlist (file, v, 3.25, { marked, other }, { mix });

        auto r = readMixlistFile (file, "/bundle/preload");
        auto& songs = r.songs;
        auto& mixes = r.mixes;
        SCOPED_TRACE ("version " + std::to_string (v));
        EXPECT_FALSE (r.problems.damaged) << r.problems.description;
        EXPECT_EQ (r.version, (int) v);
        EXPECT_DOUBLE_EQ (r.header, 3.25);
        // The result is the record count of the last list read: one mix from version 6 on, two
        // songs before that.
        EXPECT_EQ (r.result, v >= 6 ? 1 : 2);
        ASSERT_EQ (songs.size(), 2u);

        const auto& s = songs[0];
        EXPECT_EQ (s.track, wxString::FromUTF8 ("Caf\xc3\xa9"));
        EXPECT_EQ (s.artist, "Artist");
        EXPECT_EQ (s.index, 0);
        EXPECT_EQ (songs[1].index, 1);
        EXPECT_EQ (s.length, v >= 5 ? 5000000000ll : 0);
        EXPECT_EQ (s.location.path, v >= 5 ? wxString ("/bundle/preload") : wxString());
        EXPECT_EQ (songs[1].location.path, v >= 5 ? wxString ("preloaded") : wxString()); // only the exact marker
        EXPECT_EQ (s.peak, v >= 8 ? 31000 : 0);
        EXPECT_EQ (s.beatoffset, v >= 5 ? 250000 : 0);
        EXPECT_DOUBLE_EQ (s.beattime, v >= 5 ? 468750.0 : 0.0);
        EXPECT_EQ (s.barVector, v >= 5 ? (std::vector<int32_t> { 250000, 2125000, -5 }) : std::vector<int32_t>());
        // -1 is expected at each version; KeyIndexIsSigned16Bit uses 14 to show that a stored
        // value is really read.
        EXPECT_EQ (s.keyIndex, -1);
        EXPECT_EQ (s.album, v >= 11 ? wxString ("Album") : wxString());
        EXPECT_EQ (s.genre, v >= 11 ? wxString ("Genre") : wxString());
        // Without a stored groove mode the reader gives 2, not 0.
        EXPECT_EQ (s.grooveMode, v >= 12 ? 3 : 2);
        EXPECT_EQ (s.inProgress, v >= 13 ? 6 : 0);
        EXPECT_EQ (s.dateTimeCreated, v >= 15 ? wxString ("3 Mar 2010 1:00pm") : wxString());

        // Files before version 6 have no mix list, so there is no mixes[0] to look at.
        if (v < 6)
        {
            EXPECT_TRUE (mixes.empty());
            continue;
        }
        ASSERT_EQ (mixes.size(), 1u);
        const auto& m = mixes[0];
        EXPECT_EQ (m.track, "Mix");
        EXPECT_EQ (m.length, 5000000000ll);
        EXPECT_EQ (m.location.path, "/mixes");
        EXPECT_EQ (m.peak, v >= 8 ? 31000 : 0); // version 7's extra 8 bytes are dropped
        // Mixes have their creation date from version 9, songs only from version 15.
        EXPECT_EQ (m.dateTimeCreated, v >= 9 ? wxString ("3 Mar 2010 1:00pm") : wxString());
        EXPECT_EQ (m.album, v >= 11 ? wxString ("Album") : wxString());
        EXPECT_EQ (m.index, 0);
        // The mix given to the writer had three bar lines, but a mix is read back without any.
        EXPECT_TRUE (m.barVector.empty());
    }
}

TEST_F (LegacyData, KeyIndexIsSigned16Bit)
{
    const auto file = home().getChildFile ("legacy/keys.data");
    songinfo_t a = fullRecord ("A", "/x"), b = fullRecord ("B", "/x");
    a.keyIndex = 14;
    a.keyName = "B Min";
    writeMixlist (file, 10, 0.0, { a, b }, {});
    auto r = readMixlistFile (file);
    EXPECT_EQ (r.songs[0].keyIndex, 14);
    EXPECT_EQ (r.songs[0].keyName, "B Min");
    // Stored as 0xFFFF, which would come back as 65535 if it were read unsigned.
    EXPECT_EQ (r.songs[1].keyIndex, -1);
}

TEST_F (LegacyData, HeaderIsAnExtendedDoubleMostSignificantByteFirst)
{
    // -2.5: sign and exponent 0xC000, mantissa 0xA000000000000000 with its integer bit.
    const uint8_t bytes[] = { 5, 0, 0, 0, 0xC0, 0x00, 0xA0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    // The bytes are the version in four bytes, least significant first, then the ten-byte header
    // and a song count of 0. The exponent 0x4000 less the bias 16383 is 1 and the mantissa 0xA0...
    // is 1.25, so the value is -(1.25 x 2) = -2.5.
    const auto file = home().getChildFile ("legacy/header.data");
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes, sizeof (bytes));
    const auto r = readMixlistFile (file);
    EXPECT_EQ (r.result, 0);
    EXPECT_DOUBLE_EQ (r.header, -2.5);
    EXPECT_EQ (r.version, 5);

    // The generator writes 1.0 as 3F FF 80 00 ...
    writeMixlist (file, 5, 1.0, {}, {});
    juce::MemoryBlock written;
    file.loadFileAsData (written);
    const uint8_t one[] = { 0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0 };
    // Four bytes of version and ten of header must be there before memcmp reads them.
    ASSERT_GE (written.getSize(), 14u);
    EXPECT_EQ (memcmp (static_cast<const char*> (written.getData()) + 4, one, 10), 0);
}

TEST_F (LegacyData, DamagedFilesKeepWhatIsWholeAndSaySo)
{
    const auto file = home().getChildFile ("legacy/damaged.data");
    writeMixlist (file, 15, 0.0, { fullRecord ("One", "/a"), fullRecord ("Two", "/a"), fullRecord ("Three", "/a") },
                  { fullRecord ("Mix", "/m") });
    juce::MemoryBlock whole;
    file.loadFileAsData (whole);
    const auto path = toWxString (file.getFullPathName());

    // keep is how many bytes of the whole file are left, result the expected return value and
    // songs the number of records that must survive.
    struct Case
    {
        size_t keep;
        int result;
        size_t songs;
    };
    const size_t n = whole.getSize();
    // Ten bytes end inside the header, so nothing can be read. Thirty pass the 18 bytes before the
    // first song but stop inside it. Half the file leaves one whole song, and the result counts
    // it. One byte short spoils only the mix at the end: three songs stay, and the result is the
    // mix count, 0.
    const Case cases[] = { { 0, dataio::mixlistUnreadable, 0 }, { 10, dataio::mixlistUnreadable, 0 }, { 30, 0, 0 },
                           { n / 2, 1, 1 },                     { n - 1, 0, 3 } };
    for (const auto& c : cases)
    {
        file.replaceWithData (whole.getData(), c.keep);
        // JUCE's replaceWithData deletes the file when given zero bytes, so the empty file has to
        // be created again; otherwise this case would test a file that does not exist.
        if (c.keep == 0)
            file.create();
        const auto r = readMixlistFile (file);
        EXPECT_EQ (r.result, c.result) << c.keep;
        EXPECT_EQ (r.songs.size(), c.songs) << c.keep;
        // The mix is the last record, so even the loss of one byte must drop it whole.
        EXPECT_TRUE (r.mixes.empty()) << c.keep;
        EXPECT_TRUE (r.problems.damaged) << c.keep;
        EXPECT_FALSE (r.problems.description.empty()) << c.keep;
    }

    // Counts far beyond the bytes left: no run-away reading or allocation.
    {
        juce::MemoryOutputStream out;
        out.writeInt (15);
        // Ten zero bytes stand for the header double. The song count and the start of a single
        // title follow, and then the data ends.
        for (int i = 0; i < 10; ++i)
            out.writeByte (0);
        out.writeInt ((int) 0xFFFFFFFF); // songs
        out.writeInt (1);
        out.writeByte ('x');
        file.replaceWithData (out.getData(), out.getDataSize());
        const auto r = readMixlistFile (file);
        EXPECT_EQ (r.result, 0);
        EXPECT_TRUE (r.problems.damaged);
    }
    {
        writeMixlist (file, 15, 0.0, { fullRecord ("Bars", "/a") }, {});
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        // The bar count sits after title, artist, length, path, name, peak, offset and beat time.
        const size_t barCountAt = 4 + 10 + 4 + (4 + 4) + (4 + 6) + 8 + (4 + 2) + (4 + 8) + 2 + 8 + 8;
        // The count is 64 bits wide with the lowest byte first, so byte 7 is its highest: 3 bars
        // become 0x1000000000000003. The offset works out at 80, and each text counts four bytes
        // of length plus its characters, so the sum must change if the title, path or name of the
        // record does.
        static_cast<uint8_t*> (data.getData())[barCountAt + 7] = 0x10;
        file.replaceWithData (data.getData(), data.getSize());
        const auto r = readMixlistFile (file);
        EXPECT_EQ (r.result, 0);
        EXPECT_TRUE (r.songs.empty());
        EXPECT_TRUE (r.problems.damaged);
    }
}

TEST_F (LegacyData, MissingOrUnopenableMixlist)
{
    dataio::SongMap songs, mixes;
    double header;
    int version;
    // Needs a data folder without a mixlist, so it has to run before the empty one is written
    // below.
    EXPECT_FALSE (dataio::mixlistExists());
    EXPECT_EQ (dataio::readMixlist (songs, mixes, header, version), dataio::mixlistMissing);
    // A path given by the caller that cannot be opened is reported as unreadable; mixlistMissing
    // is the answer for the default file when it does not exist.
    EXPECT_EQ (dataio::readMixlist ("/no/such/mixlist.data", "", songs, mixes, header, version), dataio::mixlistUnreadable);

    const juce::File data (fromWxString (dataio::getDataFolder()));
    EXPECT_TRUE (data.isDirectory());
    EXPECT_TRUE (dataio::getDataFolder().EndsWith ("/"));
    data.getChildFile ("mixlist.data").replaceWithText ("");
    EXPECT_TRUE (dataio::mixlistExists());
    // The file now exists but is empty, so the answer changes from missing to unreadable.
    EXPECT_EQ (dataio::readMixlist (songs, mixes, header, version), dataio::mixlistUnreadable);
}

TEST_F (LegacyData, ScratchBarLines)
{
    // Bar i lies at i x length / 4 with the fraction dropped. For 2147483647, bar 2 is
    // 1073741823.5 and becomes 1073741823. The fourth length keeps only its low 32 bits, 400, and
    // so gives steps of 100.
    const std::pair<int64_t, std::vector<int32_t>> cases[] = {
        { 2000000, { 0, 500000, 1000000, 1500000 } },
        { 0, { 0, 0, 0, 0 } },
        { 2147483647, { 0, 536870911, 1073741823, 1610612735 } }, // would overflow in 32 bits
        { 4294967296ll + 400, { 0, 100, 200, 300 } },               // the length is taken as 32 bits
        { -400, { 0, -100, -200, -300 } },
    };
    for (const auto& [length, bars] : cases)
        EXPECT_EQ (dataio::scratchBarLines (length), bars) << length;
}

TEST_F (LegacyData, ScratchListFromTheUserFolderOrTheShippedOne)
{
    // No user copy: the shipped list is copied in and read.
    dataio::SongMap shipped;
    const int n = dataio::readScratches (shipped, "");
    EXPECT_EQ (n, 3);
    ASSERT_EQ (shipped.size(), 3u);
    const juce::File userCopy (fromWxString (dataio::getScratchlistPath()));
    EXPECT_TRUE (userCopy.existsAsFile());
    for (const auto& [key, info] : shipped)
    {
        EXPECT_EQ (info.index, key);
        EXPECT_EQ (info.location.path, dataio::getScratchResourceFolder());
        EXPECT_TRUE (juce::File (fromWxString (info.location.path + "/" + info.location.name)).existsAsFile());
        // The bar lines follow from the length, four to each scratch.
        EXPECT_EQ (info.barVector, dataio::scratchBarLines (info.length));
    }

    // A user list of our own, with the marker and an explicit folder.
    {
        // Removes the copy that the first reading made, so the list read next is the one written
        // here. The enclosing braces end the writer's life before that reading.
        userCopy.deleteFile();
        LegacyWriter w (userCopy);
        // A scratch list has the version and then the count directly, without the ten-byte header
        // double of a mixlist.
        w.out.Write32 (15);
        w.out.Write32 (2);
        // "./scratch" is the marker in this list: the reader replaces it with the folder passed to
        // readScratches, while "/elsewhere" in the second record is kept.
        songinfo_t a = fullRecord ("Scratch A", "./scratch");
        a.length = 2000000;
        w.song (15, a);
        w.song (15, fullRecord ("Scratch B", "/elsewhere"));
    }
    dataio::SongMap mine;
    EXPECT_EQ (dataio::readScratches (mine, "/my/scratches"), 2);
    EXPECT_EQ (mine[0].location.path, "/my/scratches");
    // The record was given the bars 250000, 2125000 and -5, but the reader returns quarters of its
    // length of 2000000 instead.
    EXPECT_EQ (mine[0].barVector, (std::vector<int32_t> { 0, 500000, 1000000, 1500000 }));
    EXPECT_EQ (mine[1].location.path, "/elsewhere");
    EXPECT_EQ (mine[1].index, 1);
}
