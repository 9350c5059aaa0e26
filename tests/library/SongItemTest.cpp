/*
 * Pins down how a SongItem is built from a songinfo_t, what it computes from it, and how it is
 * stored and copied. Positions in the record are in microseconds, and the beat grid derived from
 * the bar lines is in samples at 44100 Hz, so one beat at 120 BPM is 500000 in the one and 22050
 * in the other. The storage tests write an item to bytes, load those into a default item and
 * usually write that again, so reader and writer are checked against each other, with one test
 * fixing the bytes themselves. The later tests cover the automation paths, which depend on the
 * grid, belong to one item and have to be rebuilt, copied or detached as items are copied and
 * destroyed.
 */
#include "library/SongItem.h"
#include "library/StoreStream.h"
#include "common/TextBridge.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Five seconds at 120 BPM with bar lines at 2 s and 4 s. That gives 4 beats before the first bar
// line, 4 in the bar and 2 after the last line, so the beats are numbered 0 to 10 and the bar
// lines fall on beats 4 and 8. Many expected numbers below rest on these values.
songinfo_t gridRecord()
{
    songinfo_t s;
    s.barVector = { 2000000, 4000000 };
    s.beatoffset = 2000000;
    s.beattime = 500000.0;
    s.length = 5000000;
    return s;
}

// The block holds exactly the bytes written, without the spare room of the stream's buffer. The
// tests that cut a record at a given size depend on that.
juce::MemoryBlock bytesOf (const SongItem& item)
{
    juce::MemoryOutputStream out;
    item.writeToStream (out);
    return out.getMemoryBlock();
}

// Gives the bytes as a container that gtest can compare and print element by element when a check
// fails.
std::vector<uint8_t> toVector (const juce::MemoryBlock& block)
{
    auto* p = static_cast<const uint8_t*> (block.getData());
    return std::vector<uint8_t> (p, p + block.getSize());
}

// A store record of an older record version, as those versions wrote it.
juce::MemoryBlock olderRecord (int version, int64_t dateAdded)
{
    // Fields carry no tags, so the order and width of these writes are the format. Moving one line
    // shifts everything read after it.
    juce::MemoryOutputStream out;
    out.writeCompressedInt (version);
    // Up to version 4 the analysis state was one byte, true or false; from version 5 it is a
    // four-byte integer. A reader that picks the wrong width misreads every later field.
    if (version <= 4)
        out.writeBool (true);
    else
        out.writeInt (6);
    for (auto* s : { "Title", "Artist", "Album", "Comment", "Genre" })
        out.writeString (s);
    out.writeInt64 (180000000);
    out.writeInt64 (250000);
    out.writeDouble (468750.0);
    out.writeCompressedInt (3);
    out.writeString ("/music");
    out.writeString ("song.wav");
    out.writeString ("2 Feb 2011 9:05am");
    out.writeString ("C Maj");
    out.writeCompressedInt (3);
    out.writeCompressedInt (-20000); // peak, sign-extended
    out.writeCompressedInt (16);
    out.writeCompressedInt (-1); // a negative rate reads as 0
    out.writeCompressedInt (2);
    out.writeFloat (0.5f);
    out.writeFloat (1.25f);
    out.writeCompressedInt (2);
    // The two bar lines are 1875000 apart, which is four beats of 468750, so the last bar index
    // written further down is 4 and the first is 0. The single beat, 11025, is the first bar line
    // in samples: 0.25 s at 44100 Hz.
    out.writeInt (250000);
    out.writeInt (2125000);
    out.writeCompressedInt (1);
    out.writeInt (11025);
    out.writeCompressedInt (1);
    out.writeFloat (128.0f);
    out.writeCompressedInt (0);
    out.writeCompressedInt (4);
    // Version 2 records end before this field, so the loader has to supply a date itself.
    if (version > 2)
        out.writeInt64 (dateAdded);
    return out.getMemoryBlock();
}
} // namespace

// Checks the grid and the questions asked of it on a well-formed record. The bool argument picks
// the origin: false counts from beat 0, true from the first bar line at beat 4.
TEST (SongItem, BeatGridFromBars)
{
    const SongItem item (3, gridRecord());
    std::vector<int32_t> expected;
    // Beat 10 is included because the song's end, 5 s, falls exactly on it: 10 * 22050 = 220500
    // samples.
    for (int k = 0; k <= 10; ++k)
        expected.push_back (k * 22050);
    EXPECT_EQ (item.getBeatVector(), expected);
    EXPECT_EQ (item.getOneBeatIndex(), 4);
    EXPECT_EQ (item.getLastBarIndex(), 8);
    ASSERT_EQ (item.getBpmVector().size(), 11u);
    for (float bpm : item.getBpmVector())
        EXPECT_FLOAT_EQ (bpm, 120.0f);

    // Fractional beats are interpolated between neighbours: 1.5 lies halfway between 22050 and
    // 44100, which is 33075. An index past the last beat, such as 12.7, gives the last beat's
    // sample instead of extrapolating.
    EXPECT_EQ (item.getSampleAtBeat (1.5), (int) (1.5 * 22050));
    EXPECT_EQ (item.getSampleAtBeat (10.0), 10 * 22050);
    EXPECT_EQ (item.getSampleAtBeat (12.7), 10 * 22050);
    EXPECT_EQ (item.getSampleAtBeat (0.0), 0);
    EXPECT_DOUBLE_EQ (item.getLastBeat (false), 10.0);
    EXPECT_DOUBLE_EQ (item.getLastBeat (true), 6.0);
    EXPECT_DOUBLE_EQ (item.getLastBarBeat (true), 4.0);
    EXPECT_EQ (item.getBeatsAfterLastBar(), 2);
    // Bars are counted up to the last bar line in fours: 4 / 4 = 1 from the first line, 8 / 4 = 2
    // from beat 0. The 2 beats after the last line do not count.
    EXPECT_DOUBLE_EQ (item.getNumBars (true), 1.0);
    EXPECT_DOUBLE_EQ (item.getNumBars (false), 2.0);
    EXPECT_EQ (item.getId(), 3);
}

// Building from an empty bar list keeps the grid the item already has rather than clearing it. An
// item that never had a grid answers with sample 0 and a last beat of -1, so callers must be ready
// for a negative last beat.
TEST (SongItem, EmptyBarsLeaveTheGridAlone)
{
    SongItem item (1, gridRecord());
    const auto grid = item.getBeatVector();
    item.setBarVector ({});
    item.buildBeatVector();
    EXPECT_EQ (item.getBeatVector(), grid);

    const SongItem bare (1, songinfo_t());
    EXPECT_TRUE (bare.getBeatVector().empty());
    EXPECT_EQ (bare.getSampleAtBeat (3.0), 0);
    EXPECT_DOUBLE_EQ (bare.getLastBeat (false), -1.0);
}

TEST (SongItem, GridArithmeticOnBadRecordsStaysFinite)
{
    struct Case
    {
        const char* what;
        double beattime;
        int64_t beatoffset, length;
        std::vector<int32_t> bars;
        size_t beats;
    };
    // The counts add up from three parts: beats before the first bar line, four per bar plus the
    // closing line, and beats up to the length. Without a usable beat time only the middle part
    // remains: 4 + 1 = 5. The tiny beat time gives 5 + 200000, so the fill is bounded. Coinciding
    // lines still make two bars: 2 * 4 + 1 = 9. One line at 1 s in a 3 s song gives 2 + 1 + 4 = 7.
    const Case cases[] = {
        { "no beat time", 0.0, 2000000, 5000000, { 2000000, 4000000 }, 5 },
        { "negative beat time", -500000.0, 2000000, 5000000, { 2000000, 4000000 }, 5 },
        { "NaN beat time", std::nan (""), 2000000, 5000000, { 2000000, 4000000 }, 5 },
        { "tiny beat time", 1e-300, 2000000, 5000000, { 2000000, 4000000 }, 200005 },
        { "coinciding bars", 500000.0, 0, 1000000, { 1000000, 1000000, 1000000 }, 9 },
        { "length before the last bar", 500000.0, 0, 1000000, { 0, 2000000 }, 5 },
        { "negative offset", 500000.0, -2000000, 4000000, { 0, 2000000 }, 9 },
        { "one bar line", 500000.0, 1000000, 3000000, { 1000000 }, 7 },
    };
    for (const auto& c : cases)
    {
        songinfo_t s;
        s.beattime = c.beattime;
        s.beatoffset = c.beatoffset;
        s.length = c.length;
        s.barVector = c.bars;
        const SongItem item (1, s);
        EXPECT_EQ (item.getBeatVector().size(), c.beats) << c.what;
        EXPECT_EQ (item.getBpmVector().size(), item.getBeatVector().size()) << c.what;
        // Bars of no length would mean a division by zero, so the tempo has to be replaced by
        // something finite and positive there too.
        for (float bpm : item.getBpmVector())
            EXPECT_TRUE (std::isfinite (bpm) && bpm > 0.0f) << c.what;
        EXPECT_GE (item.getOneBeatIndex(), 0) << c.what;
        EXPECT_LT (item.getLastBarIndex(), (int) item.getBeatVector().size()) << c.what;
        // NaN compares false with both ends of a range, so a clamp made of two plain comparisons
        // would let it through to the index.
        for (double x : { -3.0, 0.0, 0.5, 1e9, std::nan ("") })
            (void) item.getSampleAtBeat (x); // in range for every index
    }
}

TEST (SongItem, Accessors)
{
    SongItem item;
    EXPECT_EQ (item.getId(), -1);
    EXPECT_TRUE (item.isMissing());
    EXPECT_FLOAT_EQ (item.getPeakGain(), 1.0f);
    // The gain is what lifts the peak to full scale, here just under 2. The unset peak above gives
    // 1 rather than a division by zero.
    item.setPeak (16384);
    EXPECT_FLOAT_EQ (item.getPeakGain(), 32767.0f / 16384.0f);
    EXPECT_DOUBLE_EQ (item.getBpm(), 0.0);
    // Tempo is derived from the beat time: 60000000 / 468750 = 128. A beat time of 0 gives a tempo
    // of 0.
    item.setBeatTime (468750.0);
    EXPECT_DOUBLE_EQ (item.getBpm(), 128.0);
    item.setLengthSeconds (1.5);
    EXPECT_EQ (item.getLength(), 1500000);
    // 1.5 s * 44100 = 66150; the item's own sample rate plays no part, as it has not been set yet.
    EXPECT_EQ (item.getLengthSamples(), 66150);
    item.setBeatOffsetFromInt (-7);
    EXPECT_EQ (item.getBeatOffset(), -7);
    // The setter takes a double and limits it to what an unsigned 32-bit field holds: 5e12 becomes
    // 4294967295 and a negative rate becomes 0.
    item.setSampleRate (5e12);
    EXPECT_EQ (item.getSampleRate(), 4294967295u);
    item.setSampleRate (-3.0);
    EXPECT_EQ (item.getSampleRate(), 0u);
    item.setTrack (juce::String::fromUTF8 ("Caf\xc3\xa9"));
    EXPECT_EQ (item.getTrack(), juce::String::fromUTF8 ("Caf\xc3\xa9"));
    EXPECT_EQ (item.getBarPosition (0), 0);
}

TEST (SongItem, ConstructionResolvesTheFileAndStampsTheDate)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("songs");
    folder.createDirectory();
    folder.getChildFile ("a.wav").replaceWithText ("x");
    songinfo_t s;
    s.location.path = toWxString (folder.getFullPathName());
    s.location.name = "a.wav";
    // Construction from a record overwrites this text, so both the date and its text describe the
    // moment the item was made.
    s.dateTimeCreated = "old";
    const auto before = juce::Time::currentTimeMillis();
    const SongItem item (9, s);
    EXPECT_FALSE (item.isMissing());
    EXPECT_EQ (item.getFile(), folder.getChildFile ("a.wav"));
    EXPECT_EQ (item.getFullPath(), folder.getFullPathName() + "/a.wav");
    EXPECT_GE (item.getDateAdded(), before);
    // The text is formatted from the stored milliseconds with date and time, no seconds and a
    // 12-hour clock, hence the am or pm at its end.
    EXPECT_EQ (item.getDateTimeCreated(), juce::Time (item.getDateAdded()).toString (true, true, false, false));
    EXPECT_TRUE (item.getDateTimeCreated().endsWithIgnoreCase ("am") || item.getDateTimeCreated().endsWithIgnoreCase ("pm"));
}

// Round trips alone would still pass if writer and reader changed together; fixed bytes catch
// that. A compressed integer is a count byte followed by that many value bytes, the count's top
// bit marking a negative: 6 is 01 06, -1 is 81 01 and 0 is a lone 00. A default item has date 0,
// so its bytes are the same on every run.
TEST (SongItem, RecordGoldenBytesOfADefaultItem)
{
    const std::vector<uint8_t> expected {
        0x01, 0x06,                                     // record version 6
        0x00, 0x00, 0x00, 0x00,                         // inProgress
        0x00, 0x00, 0x00, 0x00, 0x00,                   // five empty texts
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // length, beat offset
        0, 0, 0, 0, 0, 0, 0, 0,                         // beat time
        0x01, 0x02,                                     // groove 2
        0x00, 0x00, 0x00, 0x00,                         // path, name, date text, key name
        0x81, 0x01,                                     // key -1
        0x00, 0x00, 0x00, 0x00,                         // peak, bits, rate, channels
        0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x80, 0x3f, // gain, pitch 1.0
        0x00, 0x00, 0x00,                               // no bars, beats, tempos
        0x00, 0x00,                                     // first and last bar index
        0, 0, 0, 0, 0, 0, 0, 0,                         // date added
    };
    EXPECT_EQ (toVector (bytesOf (SongItem())), expected);
}

// Fills the record with distinct values, including text outside ASCII and the lowest 16-bit peak,
// so that a swapped or narrowed field shows up.
TEST (SongItem, RecordRoundTripsByteForByte)
{
    songinfo_t s = gridRecord();
    s.inProgress = 6;
    s.track = wxString::FromUTF8 ("T\xc3\xadtulo \xf0\x9f\x8e\xa7");
    s.artist = "Artist";
    s.album = "Album";
    s.comments = "Key: Am";
    s.genre = "House";
    s.grooveMode = 3;
    s.location.path = "/no/such/folder";
    s.location.name = "song.wav";
    s.keyName = "A Min";
    s.keyIndex = 12;
    s.peak = -32768;
    s.bitsPerSample = 24;
    s.sampleRate = 96000;
    s.numChannels = 2;
    SongItem item (4, s);
    item.setGain (0.75f);
    item.setPitch (1.01f);

    const auto bytes = bytesOf (item);
    SongItem read;
    // The stream reads the block in place without copying it, so the block has to outlive the
    // stream.
    juce::MemoryInputStream in (bytes, false);
    ASSERT_EQ (read.loadFromStream (in), 0);
    // A loader that stopped early could still return 0, so the end of the data is checked
    // separately.
    EXPECT_TRUE (in.isExhausted());
    EXPECT_EQ (toVector (bytesOf (read)), toVector (bytes));

    auto info = read.getSongInfo();
    info.progress = 0;
    EXPECT_TRUE (info == item.getSongInfo());
    EXPECT_EQ (read.getBeatVector(), item.getBeatVector());
    EXPECT_EQ (read.getDateAdded(), item.getDateAdded());
    EXPECT_EQ (read.getId(), -1); // ids are not stored
    EXPECT_TRUE (read.isMissing());
    EXPECT_EQ (read.getFullPath(), "/no/such/folder/song.wav");
}

// Loads the same song from each record version 2 to 6. The old bool true arrives as state 1, while
// versions 5 and 6 keep the stored 6. Version 2 has no date, so both the date and its text are
// replaced at loading; the later ones keep both.
TEST (SongItem, OlderRecordVersions)
{
    struct Case
    {
        int version;
        int inProgress;
        bool dateKept;
    };
    for (const auto& c : { Case { 2, 1, false }, Case { 3, 1, true }, Case { 4, 1, true }, Case { 5, 6, true }, Case { 6, 6, true } })
    {
        const auto bytes = olderRecord (c.version, 1300000000000);
        juce::MemoryInputStream in (bytes, false);
        SongItem item;
        const auto before = juce::Time::currentTimeMillis();
        ASSERT_EQ (item.loadFromStream (in), 0) << c.version;
        EXPECT_TRUE (in.isExhausted()) << c.version;
        EXPECT_EQ (item.getAnalysisState(), c.inProgress) << c.version;
        EXPECT_EQ (item.getTrack(), "Title");
        EXPECT_EQ (item.getGenre(), "Genre");
        EXPECT_EQ (item.getGrooveMode(), 3);
        EXPECT_EQ (item.getKeyIndex(), 3);
        EXPECT_EQ (item.getPeak(), -20000);
        EXPECT_EQ (item.getSampleRate(), 0u);
        EXPECT_FLOAT_EQ (item.getGain(), 0.5f);
        EXPECT_EQ (item.getBarVector(), (std::vector<int32_t> { 250000, 2125000 }));
        EXPECT_EQ (item.getLastBarIndex(), 4);
        if (c.dateKept)
        {
            EXPECT_EQ (item.getDateAdded(), 1300000000000) << c.version;
            EXPECT_EQ (item.getDateTimeCreated(), "2 Feb 2011 9:05am") << c.version;
        }
        else
        {
            EXPECT_GE (item.getDateAdded(), before) << c.version;
            EXPECT_NE (item.getDateTimeCreated(), "2 Feb 2011 9:05am") << c.version;
        }
    }

    // A stored date of 0 is stamped with the time of loading.
    const auto zero = olderRecord (6, 0);
    juce::MemoryInputStream in (zero, false);
    SongItem item;
    ASSERT_EQ (item.loadFromStream (in), 0);
    EXPECT_GT (item.getDateAdded(), 0);
}

// Two failures are told apart: -1 for a version the loader does not know, -2 for a record that
// ends too soon or makes an impossible claim.
TEST (SongItem, UnknownOrBrokenRecords)
{
    testing_support::CapturingLogger log;
    {
        juce::MemoryOutputStream out;
        out.writeCompressedInt (7);
        out.writeInt (12345);
        juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
        SongItem item;
        EXPECT_EQ (item.loadFromStream (in), -1);
        // The version 7 takes two bytes, a count and a value. The integer behind it stays unread
        // because its layout is unknown.
        EXPECT_EQ (in.getPosition(), 2); // nothing after the version
        EXPECT_TRUE (log.lines.contains ("SongItem::loadFromStream - unexpected version 7."));
    }

    const auto whole = bytesOf (SongItem (1, gridRecord()));
    // The cuts include no bytes at all, a version without its value byte, the middle of the
    // analysis state and a record one byte short of its end. An empty stream therefore counts as
    // broken, not as an unknown version.
    for (size_t cut : { (size_t) 0, (size_t) 1, (size_t) 5, (size_t) 40, whole.getSize() - 1 })
    {
        juce::MemoryInputStream in (whole.getData(), cut, false);
        SongItem item;
        EXPECT_EQ (item.loadFromStream (in), -2) << cut;
    }

    // A bar count far beyond the bytes left is refused without allocating it.
    const auto plain = bytesOf (SongItem());
    juce::MemoryOutputStream bad;
    // The 13 bytes dropped are the three empty counts, the two bar indices and the 8-byte date.
    // This number has to follow any change to the end of the record.
    bad.write (plain.getData(), plain.getSize() - 13); // up to the bar count
    bad.writeCompressedInt (0x7fffffff);
    juce::MemoryInputStream in (bad.getData(), bad.getDataSize(), false);
    SongItem item;
    EXPECT_EQ (item.loadFromStream (in), -2);
}

// Each start is the previous item's start plus its length in beats, minus the third argument. The
// item at index 0 starts at 0.
TEST (SongItem, FirstPlacementInTheArrangement)
{
    SongItem first (1, gridRecord()), second (2, gridRecord()), third (3, gridRecord());
    first.computeArrangementStart (0, nullptr, 0.0);
    EXPECT_DOUBLE_EQ (first.getArrangementStart(), 0.0);
    // The second counts the first from its beat 0 (last beat 10), then from its first bar line.
    second.computeArrangementStart (1, &first, 4.0);
    // 0 + 10 - 4 = 6.
    EXPECT_DOUBLE_EQ (second.getArrangementStart(), 6.0);
    third.computeArrangementStart (2, &second, 2.0);
    EXPECT_DOUBLE_EQ (third.getArrangementStart(), 6.0 + 6.0 - 2.0);
    SongItem orphan (4, gridRecord());
    // With no previous item there is nothing to add, so only the subtraction remains: 0 - 1 = -1.
    orphan.computeArrangementStart (3, nullptr, 1.0);
    EXPECT_DOUBLE_EQ (orphan.getArrangementStart(), -1.0);
}

// A new item with a grid gets six paths in a fixed order, the crossfade lane first, each running
// from beat 0 to the last beat, 10.
TEST (SongItem, DefaultAutomation)
{
    const SongItem item (1, gridRecord());
    auto& paths = const_cast<SongItem&> (item).getAutomationPaths();
    ASSERT_EQ (paths.size(), 6);
    const int types[] = { -2, 1, 2, 4, 5, 7 };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (paths[i]->getControlType(), types[i]);
        EXPECT_DOUBLE_EQ (paths[i]->getFirstBeat(), 0.0);
        EXPECT_DOUBLE_EQ (paths[i]->getMaxBeat(), 10.0);
    }
    auto* lane = dynamic_cast<CrossfadesPath*> (paths[0].get());
    ASSERT_NE (lane, nullptr);
    EXPECT_EQ (lane->getClip(), &item);
    EXPECT_TRUE (lane->isVisible());
    EXPECT_DOUBLE_EQ (item.getAutomationPath (5)->getValueAt (3.0), 1000.0);
    // The minimum of this path is kept as a logarithm, about 1.7 for 50, while getValueAt returns
    // the plain value 1000. The two cannot be compared directly.
    EXPECT_DOUBLE_EQ (item.getAutomationPath (5)->getMinimum(), std::log10 (50.0));
    EXPECT_EQ (item.getAutomationPath (8), nullptr);
    EXPECT_EQ (item.getCrossfadeGainSource(), nullptr); // no player without a graph node
    EXPECT_DOUBLE_EQ (item.getFirstBarBeat(), 4.0);

    // Fewer than two beats: no paths.
    songinfo_t one;
    // A single bar line at 0, with no beat time or length to extend it, makes a grid of one beat.
    one.barVector = { 0 };
    EXPECT_TRUE (SongItem (2, one).getAutomationPaths().isEmpty());
    EXPECT_TRUE (SongItem (3, songinfo_t()).getAutomationPaths().isEmpty());
}

// Paths are not part of the stored record. A loaded item has a grid but no paths until it is
// copied, and the copy builds the defaults from that grid.
TEST (SongItem, CopiesTakeDeepAutomationAndAFreshCrossfadeLane)
{
    // Read from the store: no paths; its first copy gets the defaults.
    const auto bytes = bytesOf (SongItem (1, gridRecord()));
    SongItem stored;
    juce::MemoryInputStream in (bytes, false);
    ASSERT_EQ (stored.loadFromStream (in), 0);
    EXPECT_TRUE (stored.getAutomationPaths().isEmpty());
    const SongItem firstCopy (stored);
    EXPECT_EQ (const_cast<SongItem&> (firstCopy).getAutomationPaths().size(), 6);

    SongItem original (1, gridRecord());
    // The default envelope has two points, so this makes three; the count is checked again after
    // the copy has been changed.
    original.getAutomationPath (1)->addPoint (5.0, 0.25);
    original.getAutomationPaths()[0]->setVisible (false);
    SongItem copy (original);
    auto& mine = original.getAutomationPaths();
    auto& theirs = copy.getAutomationPaths();
    ASSERT_EQ (theirs.size(), mine.size());
    for (int i = 0; i < mine.size(); ++i)
    {
        EXPECT_NE (theirs[i].get(), mine[i].get());
        EXPECT_EQ (theirs[i]->getControlType(), mine[i]->getControlType());
        EXPECT_EQ (theirs[i]->getPoints(), mine[i]->getPoints());
    }
    auto* lane = dynamic_cast<CrossfadesPath*> (theirs[0].get());
    ASSERT_NE (lane, nullptr);
    // The lane refers back to its item, so the copy needs a lane of its own pointing at the copy.
    // A lane shared or cloned as it is would still point at the original. Its visibility is
    // carried over.
    EXPECT_EQ (lane->getClip(), &copy);
    EXPECT_FALSE (lane->isVisible());
    copy.getAutomationPath (1)->addPoint (7.0, 0.5);
    EXPECT_EQ (original.getAutomationPath (1)->getNumPoints(), 3); // deep: the original keeps its own

    // Data copies leave the automation alone.
    SongItem other (5, gridRecord());
    const auto* before = other.getAutomationPath (1).get();
    // Takes the song data and the id, 5 becoming 1, but the very same path objects stay in place,
    // so pointers to them remain valid.
    other.copyDataFrom (original);
    EXPECT_EQ (other.getAutomationPath (1).get(), before);
    EXPECT_EQ (other.getId(), 1);
}

// A listing copy keeps what can be shown about a song and leaves out the beat, tempo and bar
// vectors and the paths. The tempo survives because getBpm uses the beat time, not the dropped
// vectors.
TEST (SongItem, ListingCopiesKeepTheTableFieldsAndDropTheGrid)
{
    auto record = gridRecord();
    record.track = toWxString ("Night Drive");
    record.artist = toWxString ("Vela");
    record.comments = toWxString ("warm-up");
    record.keyIndex = 14;
    record.keyName = toWxString ("B Min");
    SongItem original (7, record);
    original.setAnalysisState (4);
    original.setAnalysisProgress (42);
    ASSERT_FALSE (original.getBeatVector().empty());

    SongItem listing;
    listing.copyListingFrom (original);
    EXPECT_EQ (listing.getId(), 7);
    EXPECT_EQ (listing.getTrack(), "Night Drive");
    EXPECT_EQ (listing.getArtist(), "Vela");
    EXPECT_EQ (listing.getComments(), "warm-up");
    EXPECT_EQ (listing.getKeyName(), "B Min");
    EXPECT_EQ (listing.getKeyIndex(), 14);
    EXPECT_DOUBLE_EQ (listing.getBpm(), original.getBpm());
    EXPECT_EQ (listing.getLength(), original.getLength());
    EXPECT_EQ (listing.getFullPath(), original.getFullPath());
    EXPECT_EQ (listing.isMissing(), original.isMissing());
    EXPECT_EQ (listing.getDateTimeCreated(), original.getDateTimeCreated());
    EXPECT_EQ (listing.getDateAdded(), original.getDateAdded());
    EXPECT_EQ (listing.getAnalysisState(), 4);
    EXPECT_EQ (listing.getAnalysisProgress(), 42);
    EXPECT_TRUE (listing.getBeatVector().empty());
    EXPECT_TRUE (listing.getBpmVector().empty());
    EXPECT_TRUE (listing.getBarVector().empty());
    EXPECT_TRUE (listing.getAutomationPaths().isEmpty());

    // Over a full item: its grid and paths go, and a lane still held elsewhere forgets it.
    SongItem full (9, gridRecord());
    // This reference keeps the lane alive after the item lets go of it. The lane must then lose
    // its pointer to the item, which no longer owns it.
    AutomationPath::Ptr lane = full.getAutomationPaths()[0];
    full.copyListingFrom (original);
    EXPECT_TRUE (full.getBeatVector().empty());
    EXPECT_TRUE (full.getAutomationPaths().isEmpty());
    EXPECT_EQ (dynamic_cast<CrossfadesPath*> (lane.get())->getClip(), nullptr);
    EXPECT_EQ (full.getId(), 7);
}

// Only a move from or to 0 changes where the paths begin: at beat 0 for an item placed at 0, at
// the first bar line, beat 4, for one placed elsewhere.
TEST (SongItem, PlacementMovesTheAutomationRange)
{
    // The envelopes follow; the crossfade lane has no points of its own to move.
    SongItem item (1, gridRecord());
    // Returns five values, one for each of the six paths except the crossfade lane.
    auto firstBeats = [&item] {
        juce::Array<double> beats;
        for (auto* path : item.getAutomationPaths())
            if (path->getControlType() != AutomationType::crossfades)
                beats.add (path->getFirstBeat());
        return beats;
    };
    item.setArrangementStart (8.0); // from 0: the paths start at the first bar line
    EXPECT_EQ (firstBeats(), juce::Array<double> ({ 4.0, 4.0, 4.0, 4.0, 4.0 }));
    item.setArrangementStart (12.0); // neither is 0: unchanged
    EXPECT_EQ (firstBeats(), juce::Array<double> ({ 4.0, 4.0, 4.0, 4.0, 4.0 }));
    item.setArrangementStart (0.0);
    EXPECT_EQ (firstBeats(), juce::Array<double> ({ 0.0, 0.0, 0.0, 0.0, 0.0 }));
}

// Paths are reference counted and can outlive the item. Destroying the item has to clear the
// lane's pointer, or it would be left dangling.
TEST (SongItem, ALaneOutlivingItsItemForgetsIt)
{
    AutomationPath::Ptr lane;
    {
        SongItem item (1, gridRecord());
        lane = item.getAutomationPath (AutomationType::crossfades);
    }
    auto* crossfades = dynamic_cast<CrossfadesPath*> (lane.get());
    ASSERT_NE (crossfades, nullptr);
    EXPECT_EQ (crossfades->getClip(), nullptr);
}

TEST (SongItem, RandomRecordsRoundTrip)
{
    // The fixed seed makes each run produce the same records, so a failing round number can be
    // reproduced.
    juce::Random random (20261217);
    // Up to 11 characters, possibly none. Strings are stored with a closing zero byte, so a zero
    // inside one would end it early on reading.
    auto text = [&random] {
        juce::String s;
        const int n = random.nextInt (12);
        for (int i = 0; i < n; ++i)
        {
            // Printable characters from several planes; never a zero.
            const juce::juce_wchar pool[] = { 'a', 'Z', ' ', '-', 0xe9, 0x4e2d, 0x1f3a7, 0x266f };
            s += juce::String::charToString (pool[random.nextInt ((int) std::size (pool))]);
        }
        return toWxString (s);
    };
    auto anyInt = [&random] { return random.nextInt(); };

    for (int round = 0; round < 200; ++round)
    {
        songinfo_t s;
        s.inProgress = anyInt();
        s.track = text();
        s.artist = text();
        s.album = text();
        s.comments = text();
        s.genre = text();
        // The remainder keeps the sign, so negative lengths and offsets occur, as do negative beat
        // times below. Bar lines are arbitrary integers in no order, so building the grid must
        // cope with all of these before anything is stored.
        s.length = random.nextInt64() % 1200000000; // up to 20 minutes either way
        s.beatoffset = random.nextInt64() % 10000000;
        s.beattime = random.nextDouble() * 1e6 - 1e5;
        s.grooveMode = anyInt();
        s.location.path = text();
        s.location.name = text();
        s.keyName = text();
        s.keyIndex = anyInt();
        s.peak = (int16_t) anyInt();
        s.bitsPerSample = (uint32_t) random.nextInt (64);
        s.sampleRate = (uint32_t) random.nextInt (200000);
        s.numChannels = (uint32_t) random.nextInt (9);
        for (int i = random.nextInt (40); --i >= 0;)
            s.barVector.push_back (anyInt());
        SongItem item (-1, s);
        item.setGain (random.nextFloat() * 4.0f);
        item.setPitch (random.nextFloat() * 2.0f);
        // Set after construction, since the constructor replaces the date text of the record.
        item.setDateTimeCreated (fromWxString (text()));

        const auto bytes = bytesOf (item);
        SongItem read;
        juce::MemoryInputStream in (bytes, false);
        ASSERT_EQ (read.loadFromStream (in), 0) << round;
        ASSERT_TRUE (in.isExhausted()) << round;
        // Comparing a second write also covers what getSongInfo may not show, such as the stored
        // grid, gain and pitch.
        ASSERT_EQ (toVector (bytesOf (read)), toVector (bytes)) << round;
        auto info = read.getSongInfo();
        EXPECT_TRUE (info == item.getSongInfo()) << round;
    }
}
