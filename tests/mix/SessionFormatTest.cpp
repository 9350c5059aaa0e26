/*
 * Checks the session text format by turning a DocumentRecord into text and back, without loading
 * an arrangement. A golden file pins the current form byte for byte, a table of damaged copies
 * pins the error for each kind of damage, and hand-written fixtures pin how older versions are
 * read. For older forms the reader fills the record and notes what has to be converted;
 * songFromRecord and fillTrack then build the song item or the track, so some tests check both
 * stages.
 */
#include "mix/SessionXmlWriter.h"
#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>

using namespace session_testing;

namespace
{
class SessionFormat : public ::testing::Test
{
protected:
    void SetUp() override { createWxAppInstance(); }
    void TearDown() override { deleteWxAppInstance(); }
};

// Numbers with a decimal comma, as a German desktop would set them.
struct CommaNumbers : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups of three digits: a stream under this locale prints 500000 as "500.000" and 0.5 as
    // "0,5".
    std::string do_grouping() const override { return "\3"; }
};

// Sets a decimal comma in both locales of the process: the C++ global one, taken by streams made
// afterwards, and the C one, used by functions such as strtod and printf. Both outlive a test
// unless reset, so the destructor has to put them back.
class ScopedDecimalComma
{
public:
    // The new locale owns the facet and deletes it. std::locale::global hands back the former
    // locale, which is kept for the destructor.
    ScopedDecimalComma() : previous (std::locale::global (std::locale (std::locale::classic(), new CommaNumbers)))
    {
        // Stops at the first name that is installed. If none is, setlocale changes nothing and
        // just the C++ side has its comma.
        for (auto* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8" })
            if (std::setlocale (LC_NUMERIC, name) != nullptr)
                break;
    }
    ~ScopedDecimalComma()
    {
        std::setlocale (LC_NUMERIC, "C");
        std::locale::global (previous);
    }

private:
    std::locale previous;
};
} // namespace

TEST_F (SessionFormat, GoldenFileIsWrittenByteForByte)
{
    const auto golden = dataFolder().getChildFile ("golden.msf");
    const auto written = session::writeDocument (goldenDocument());
    // With this variable set, the golden file is rewritten from the current writer before it is
    // read, so the comparison below passes whatever the writer does. Look over the changed file
    // before keeping it.
    if (juce::SystemStats::getEnvironmentVariable ("TORVO_UPDATE_GOLDEN", {}).isNotEmpty())
        golden.replaceWithData (written.data(), written.size());
    EXPECT_EQ (written, readBytes (golden));
}

TEST_F (SessionFormat, GoldenFileReadsBackAndRewritesTheSameBytes)
{
    const auto bytes = readBytes (dataFolder().getChildFile ("golden.msf"));
    // The second pass works under a decimal comma: code that went by the locale could read 1.25 as
    // 1 or write it as "1,25".
    for (bool comma : { false, true })
    {
        SCOPED_TRACE (comma ? "decimal comma" : "C locale");
        // Declared outside the if so that the comma lasts to the end of the pass; in the first
        // pass the pointer stays empty.
        std::unique_ptr<ScopedDecimalComma> locale;
        if (comma)
            locale = std::make_unique<ScopedDecimalComma>();
        const auto read = session::readDocument (bytes);
        EXPECT_TRUE (read == goldenDocument());
        EXPECT_EQ (session::writeDocument (read), bytes);
    }
}

TEST_F (SessionFormat, NumbersInGeneralNotation)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // Doubles get up to 17 significant digits, enough to read back the same value, and trailing
    // zeros are dropped: 0.1 becomes 0.10000000000000001, but 16.0 just 16. Very small and very
    // large values switch to an exponent.
    for (const auto& c : std::initializer_list<Case> { { 16.0, "16" },
                                                      { 0.1, "0.10000000000000001" },
                                                      { 1e-05, "1.0000000000000001e-05" },
                                                      { -4.0, "-4" },
                                                      { 131068.0, "131068" },
                                                      { 1e300, "1.0000000000000001e+300" } })
        EXPECT_EQ (SessionXmlWriter::formatDouble (c.value), c.text);
    // Floats get fewer digits: 0.1f is really about 0.10000000149, and nine digits would show it
    // as 0.100000001.
    EXPECT_EQ (SessionXmlWriter::formatFloat (0.1f), "0.1");
    EXPECT_EQ (SessionXmlWriter::formatFloat (1.25f), "1.25");
    // A value no reader takes is never written.
    EXPECT_EQ (SessionXmlWriter::formatDouble (std::numeric_limits<double>::quiet_NaN()), "0");
}

TEST_F (SessionFormat, EmptyArrangementKeepsCountsAndTrack)
{
    session::DocumentRecord d;
    d.versionString = "1.2.24";
    TrackItem master (TrackItem::masterTrack);
    d.arrangement.masterTrack = session::recordFromTrack (master);
    const auto text = session::writeDocument (d);
    EXPECT_NE (text.find ("<PlaylistLength>0</PlaylistLength>\n\t\t<SelectedMix>-1</SelectedMix>"), std::string::npos);
    EXPECT_EQ (text.find ("<Song"), std::string::npos);
    // With no songs the song record kind never occurs and the numbering closes up.
    EXPECT_NE (text.find ("<MixInfo class_id=\"2\" tracking_level=\"0\" version=\"5\">"), std::string::npos);
    // An empty map is still written, with a count of 0, and takes the number after that of
    // MixInfo.
    EXPECT_NE (text.find ("<Scratches class_id=\"3\" tracking_level=\"0\" version=\"0\">\n\t\t\t\t<count>0</count>"),
               std::string::npos);
    EXPECT_TRUE (session::readDocument (text) == d);
}

//==============================================================================
// Failures: each stops with its text, and none allocates by a stored count.

TEST_F (SessionFormat, FailureTable)
{
    const auto good = readBytes (dataFolder().getChildFile ("golden.msf"));
    // Damages the first occurrence alone. A pattern that is not in the golden file is reported
    // here, and the unchanged text then fails its case as well, being read without an error.
    const auto replaced = [&good] (const std::string& from, const std::string& to) {
        auto s = good;
        const auto at = s.find (from);
        EXPECT_NE (at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace (at, from.size(), to);
    };
    struct Case
    {
        const char* what;
        std::string text;
        const char* error;
    };
    // Some rows are legal XML that the reader still refuses, such as <album/> for an empty album
    // or &#233; for a letter. "500000,5" must be refused as a whole, not read as 500000. A text
    // that ends between elements gives streamError, while a tag without its closing bracket gives
    // badSyntax.
    const Case cases[] = {
        { "not XML", "ID3\x03\x00 this is an mp3", SessionFormatError::badSyntax },
        { "empty file", "", SessionFormatError::badSyntax },
        { "signature", replaced ("serialization::archive", "serialization::other"), SessionFormatError::invalidSignature },
        { "version 6", replaced ("version=\"5\">", "version=\"6\">"), SessionFormatError::unsupportedVersion },
        { "end tag", replaced ("</artist>", "</artists>"), SessionFormatError::tagMismatch },
        { "start tag", replaced ("<artist>", "<artiste>"), SessionFormatError::tagMismatch },
        { "bad number", replaced ("<keyIndex>3</keyIndex>", "<keyIndex>3x</keyIndex>"), SessionFormatError::streamError },
        { "comma number", replaced ("<beattime>500000</beattime>", "<beattime>500000,5</beattime>"),
          SessionFormatError::streamError },
        { "empty element", replaced ("<album></album>", "<album/>"), SessionFormatError::streamError },
        { "huge count", replaced ("<count>8</count>", "<count>2000000000</count>"), SessionFormatError::streamError },
        { "negative count", replaced ("<count>8</count>", "<count>-1</count>"), SessionFormatError::streamError },
        { "huge song count", replaced ("<PlaylistLength>2</PlaylistLength>", "<PlaylistLength>2147483647</PlaylistLength>"),
          SessionFormatError::streamError },
        { "nan", replaced ("<beattime>500000</beattime>", "<beattime>nan</beattime>"), SessionFormatError::streamError },
        { "inf", replaced ("<pitch>1.25</pitch>", "<pitch>inf</pitch>"), SessionFormatError::streamError },
        { "negative unsigned", replaced ("<sampleRate>44100</sampleRate>", "<sampleRate>-1</sampleRate>"),
          SessionFormatError::streamError },
        { "character reference", replaced ("B\xc3\xa9" "b", "B&#233;b"), SessionFormatError::streamError },
        { "truncated", good.substr (0, good.find ("<MixInfo")), SessionFormatError::streamError },
        { "broken UTF-8", replaced ("B\xc3\xa9" "b", "B\xc3(b"), SessionFormatError::streamError },
        { "extra element", replaced ("<cuepoint>0</cuepoint>", "<cuepoint>0</cuepoint><x>1</x>"),
          SessionFormatError::tagMismatch },
        { "unclosed end tag", replaced ("</MixInfo>", "</MixInfo"), SessionFormatError::badSyntax },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        try
        {
            session::readDocument (c.text);
            ADD_FAILURE() << "read without an error";
        }
        catch (const SessionFormatError& e)
        {
            EXPECT_STREQ (e.what(), c.error);
        }
        // With the address space held to 256 MB more than now, a read that
        // trusted a stored count would fail otherwise or not at all.
        EXPECT_TRUE (runInChildUnderLimit (RLIMIT_AS, addressSpaceBytes() + (256u << 20), [&c] {
            // Repeats the read in a child process. A count of 2000000000 would take about 1.9 GB
            // even at one byte an entry, far over the 256 MB margin, so reserving by it would
            // throw something other than SessionFormatError. runInChildUnderLimit catches that and
            // reports false.
            try
            {
                session::readDocument (c.text);
            }
            catch (const SessionFormatError& e)
            {
                return std::string (e.what()) == c.error;
            }
            return false;
        }));
    }
}

//==============================================================================
// Older files, one hand-written fixture per form.

namespace
{
// A fixture that cannot be read gives empty text, which readDocument answers like the "empty file"
// case above, with badSyntax.
session::DocumentRecord readFixture (const char* name)
{
    return session::readDocument (readBytes (dataFolder().getChildFile (name)));
}
} // namespace

TEST_F (SessionFormat, FirstDocumentVersionHoldsThePlaylistInTheMixSettings)
{
    // Archive version 3 (no item versions), document 0, mix settings 0.
    const auto d = readFixture ("v0-document.msf");
    // The reader leaves the old playlist in mixInfo and hasArrangement false; the songs become
    // clips when the session is loaded into an arrangement.
    EXPECT_FALSE (d.hasArrangement);
    EXPECT_FALSE (d.arrangement.hasMasterTrack);
    EXPECT_EQ (d.versionString, "1.0.3");
    EXPECT_EQ (d.arrangement.selectedMix, 0);
    const auto& m = d.arrangement.mixInfo;
    ASSERT_EQ (m.playlist.size(), 2u);
    EXPECT_EQ (fromWxString (m.playlist[1].track), "Second");
    EXPECT_EQ (m.playlist[1].barVector, (std::vector<int32_t> { 100000, 2100000 }));
    EXPECT_TRUE (m.playlist[0].dateTimeCreated.empty()); // songinfo version 0
    EXPECT_EQ (m.playlist[0].grooveMode, 2);
    EXPECT_EQ (m.MixPoints, (std::vector<double> { 32.0 }));
    // Without fade types every mix gets curve 1 on both sides, linked.
    EXPECT_EQ (m.FadeInTypes, (std::vector<int32_t> { 1 }));
    EXPECT_EQ (m.FadeOutTypes, (std::vector<int32_t> { 1 }));
    EXPECT_EQ (m.CrossfadeLinks, (std::vector<bool> { true }));
    EXPECT_TRUE (m.ScratchVolumes.empty());
    ASSERT_EQ (m.Scratches.count (0), 1u);
    EXPECT_EQ (m.Scratches.at (0).beatoffset, 0); // the whole sample in version 0
    EXPECT_EQ (m.Scratches.at (0).index, 5);
}

TEST_F (SessionFormat, FirstArrangementVersionHasNoMasterTrack)
{
    // Arrangement 0, song 0 (no grid, no paths), song record 1, mix settings 2.
    const auto d = readFixture ("v1-arrangement0.msf");
    ASSERT_TRUE (d.hasArrangement);
    EXPECT_FALSE (d.arrangement.hasMasterTrack);
    ASSERT_EQ (d.arrangement.songs.size(), 1u);
    const auto& s = d.arrangement.songs[0];
    EXPECT_FALSE (s.hasBeatGrid);
    EXPECT_EQ (s.pathsForm, session::SongRecord::PathsForm::fromGain);
    EXPECT_EQ (fromWxString (s.info.dateTimeCreated), "1 Feb 2010 8:00pm");
    EXPECT_EQ (s.info.keyIndex, -1);
    EXPECT_FLOAT_EQ (s.gain, 0.5f);
    const auto& m = d.arrangement.mixInfo;
    EXPECT_EQ (m.FadeInTypes, (std::vector<int32_t> { 4, 5 }));
    EXPECT_EQ (m.FadeOutTypes, (std::vector<int32_t> { 4, 5 }));
    EXPECT_EQ (m.CrossfadeLinks, (std::vector<bool> { true, true }));

    // The song item of such a song: a grid from its bars, the gain as its volume envelope.
    const auto song = session::songFromRecord (s, juce::File ("/nowhere"));
    EXPECT_FALSE (song->getBeatVector().empty());
    // The stored 0.5 moves into the envelope and the song's own gain goes to 1.0. Kept in both
    // places and multiplied, it would come out as 0.25.
    EXPECT_FLOAT_EQ (song->getGain(), 1.0f);
    auto volume = song->getAutomationPath (AutomationType::volume);
    ASSERT_NE (volume, nullptr);
    EXPECT_DOUBLE_EQ (volume->getValueAt (3.0), 0.5);
    EXPECT_NE (song->getAutomationPath (AutomationType::crossfades), nullptr);
}

TEST_F (SessionFormat, ThirdSongVersionConvertsOldEnvelopes)
{
    // Song 3 with VisiblePaths and EditPath, song record 2, mix settings 3,
    // automation 2: the tempo held BPM, the EQ gains logarithms.
    const auto d = readFixture ("v1-song3.msf");
    ASSERT_EQ (d.arrangement.songs.size(), 1u);
    const auto& s = d.arrangement.songs[0];
    EXPECT_EQ (s.pathsForm, session::SongRecord::PathsForm::plainThenLane);
    EXPECT_EQ (fromWxString (s.info.keyName), "A Min");
    EXPECT_TRUE (s.info.comments.empty()); // song record version 2
    ASSERT_EQ (s.paths.size(), 2u);
    // The record names the conversion; the converted values are looked for in the song item
    // further down.
    EXPECT_EQ (s.paths[1].conversion, session::PathRecord::Conversion::toLinear);
    EXPECT_EQ (d.arrangement.mixInfo.FadeInTypes, (std::vector<int32_t> { 3 }));

    const auto song = session::songFromRecord (s, juce::File ("/nowhere"));
    auto& paths = song->getAutomationPaths();
    // The two stored paths plus the crossfades lane, which comes last.
    ASSERT_EQ (paths.size(), 3);
    EXPECT_EQ (paths[2]->getControlType(), AutomationType::crossfades);
    EXPECT_TRUE (paths[2]->isVisible());
    EXPECT_DOUBLE_EQ (paths[1]->getPoints().at (0.0), 1.0); // 10^0

    const auto& tempo = d.arrangement.masterTrack.paths.at (0);
    EXPECT_EQ (tempo.conversion, session::PathRecord::Conversion::toLogarithmic);
    EXPECT_TRUE (tempo.mapChanged);
    TrackItem track (1);
    // Removes the envelopes the track starts with, so the tempo map found below has to come from
    // the record.
    track.clearAutomationPaths();
    session::fillTrack (track, d.arrangement.masterTrack);
    ASSERT_NE (track.getTempoMap(), nullptr);
    EXPECT_DOUBLE_EQ (track.getTempoMap()->getPoints().at (0.0), std::log10 (120.0));
    // The upper limit is converted along with the points: 120 BPM becomes about 2.0792 and 180 BPM
    // about 2.2553. Left at 180, the limit would be on another scale than its points.
    EXPECT_NEAR (track.getTempoMap()->getMaximum(), std::log10 (180.0), 1e-12);
    EXPECT_TRUE (track.getTempoMap()->isMapChanged());
}

TEST_F (SessionFormat, FifthSongVersionHasUntypedPathsAndNoScratchVolumes)
{
    // Song 5, song record 3, mix settings 4, automation 0 (no editing and visible flags).
    const auto d = readFixture ("v1-song5.msf");
    const auto& s = d.arrangement.songs.at (0);
    EXPECT_EQ (s.pathsForm, session::SongRecord::PathsForm::plainThenLane);
    EXPECT_EQ (fromWxString (s.info.genre), "House");
    EXPECT_EQ (s.info.grooveMode, 2); // song record version 3
    ASSERT_EQ (s.paths.size(), 1u);
    EXPECT_FALSE (s.paths[0].stored.visible);
    EXPECT_EQ (s.paths[0].conversion, session::PathRecord::Conversion::none);
    const auto& m = d.arrangement.mixInfo;
    // The two sides have types of their own here, 2 and 6, and are not linked, unlike the equal,
    // linked pairs read from mix settings 2.
    EXPECT_EQ (m.FadeInTypes, (std::vector<int32_t> { 2 }));
    EXPECT_EQ (m.FadeOutTypes, (std::vector<int32_t> { 6 }));
    EXPECT_EQ (m.CrossfadeLinks, (std::vector<bool> { false }));
    EXPECT_TRUE (m.ScratchVolumes.empty());
}

//==============================================================================

TEST_F (SessionFormat, SongFilesResolveAgainstTheSessionFolder)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("session-resolve");
    folder.deleteRecursively();
    folder.createDirectory();
    folder.getChildFile ("a.mp3").replaceWithText ("x");
    struct Case
    {
        const char* path;
        bool found;
    };
    // An empty path and "." both stand for the session's folder. "/elsewhere" is absolute and
    // stays so: the song counts as missing although an a.mp3 lies in the session's folder.
    for (const auto& c : { Case { "", true }, Case { ".", true }, Case { "/elsewhere", false } })
    {
        SCOPED_TRACE (c.path);
        session::SongRecord r;
        r.info = songRecord (c.path, "a.mp3");
        const auto song = session::songFromRecord (r, folder);
        EXPECT_EQ (song->isMissing(), ! c.found);
        if (c.found)
        {
            EXPECT_EQ (song->getFile(), folder.getChildFile ("a.mp3"));
            EXPECT_EQ (song->getLocationPath(), folder.getFullPathName());
        }
        // Title and date come from the record, so they hold for the missing song too.
        EXPECT_EQ (song->getTrack(), "a.mp3");
        EXPECT_EQ (song->getDateTimeCreated(), "17 Dec 2026 9:05pm");
    }
    folder.deleteRecursively();
}
