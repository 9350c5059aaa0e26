/*
 * Checks written session files with readers that do not share the session code. One test loads the
 * file through a Boost XML archive into plain structures and compares them field by field with the
 * document that was written. The other runs a Python script over a full file, an empty one and a
 * deliberately spoiled one, and looks at its exit code and messages. Both start from
 * session::writeDocument(), so a mistake made alike in our own writer and reader would still show
 * up.
 */
#include "BoostSessionModel.h"
#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace session_testing;

namespace
{
class SessionIndependentReaders : public ::testing::Test
{
protected:
    void SetUp() override { createWxAppInstance(); }
    void TearDown() override { deleteWxAppInstance(); }
};

// The Boost structures hold std::wstring, so wx strings are converted before the comparison.
std::wstring wide (const wxString& s) { return s.ToStdWstring(); }

void expectSameInfo (const boost_session::SongInfo& b, const songinfo_t& s)
{
    EXPECT_EQ (b.track, wide (s.track));
    EXPECT_EQ (b.artist, wide (s.artist));
    EXPECT_EQ (b.album, wide (s.album));
    EXPECT_EQ (b.name, wide (s.location.name));
    EXPECT_EQ (b.path, wide (s.location.path));
    EXPECT_EQ (b.comments, wide (s.comments));
    EXPECT_EQ (b.genre, wide (s.genre));
    EXPECT_EQ (b.created, wide (s.dateTimeCreated));
    EXPECT_EQ (b.keyIndex, s.keyIndex);
    EXPECT_EQ (b.length, s.length);
    EXPECT_EQ (b.beatoffset, s.beatoffset);
    // Compared exactly, as are the other numbers: the text form must keep enough digits for the
    // same value to come back.
    EXPECT_EQ (b.beattime, s.beattime);
    EXPECT_EQ (b.index, s.index);
    EXPECT_EQ (b.barVector, s.barVector);
    EXPECT_EQ (b.peak, s.peak);
    EXPECT_EQ (b.inProgress, s.inProgress);
    EXPECT_EQ (b.rate, s.sampleRate);
}

void expectSamePaths (const std::vector<boost_session::Path>& b, const std::vector<session::PathRecord>& r)
{
    // The loop indexes both vectors with one counter, so unequal sizes have to stop it. The
    // assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ (b.size(), r.size());
    for (size_t i = 0; i < b.size(); ++i)
    {
        EXPECT_EQ (b[i].controlType, r[i].stored.controlType);
        EXPECT_EQ (b[i].automation.points, r[i].stored.points);
        EXPECT_EQ (b[i].automation.minValue, r[i].stored.minValue);
        EXPECT_EQ (b[i].automation.maxBeat, r[i].stored.maxBeat);
        EXPECT_EQ (b[i].automation.visible, r[i].stored.visible);
        EXPECT_EQ (b[i].mapChanged, r[i].mapChanged);
    }
}
} // namespace

// Boost 1.74's own wide XML reader, configured with the file form's class
// versions, takes our files and finds the same values.
TEST_F (SessionIndependentReaders, BoostReadsTheWrittenFile)
{
    const auto expected = goldenDocument();
    const auto text = session::writeDocument (expected);
    boost_session::Document d;
    const auto path = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("boost-read.msf");
    // Written as raw bytes, so that no line ending or encoding is changed on the way to the disk.
    path.replaceWithData (text.data(), text.size());
    {
        // The archive imbues its own UTF-8 conversion on the stream.
        std::wifstream file (path.getFullPathName().toStdString());
        // Declared after the stream and therefore destroyed before it. The block ends both, so the
        // file is closed by the time it is deleted.
        boost::archive::xml_wiarchive archive (file);
        // The name has to match the root element, because Boost checks the tags and throws on a
        // mismatch.
        archive >> boost::serialization::make_nvp ("MixSessionDocument", d);
    }
    path.deleteFile();

    EXPECT_EQ (d.applicationName, "Quillmoor Torvo!");
    EXPECT_EQ (d.versionString, "1.2.24");
    // The version 1.2.24 packed with one byte per part: 65536 + 2 x 256 + 24 = 66072.
    EXPECT_EQ (d.versionNumber, 66072u);
    const auto& a = expected.arrangement;
    ASSERT_EQ (d.arrangement.songs.size(), a.songs.size());
    for (size_t i = 0; i < a.songs.size(); ++i)
    {
        // Adds the song's index to any failure inside the helpers, whose own lines are the same
        // for every song.
        SCOPED_TRACE (i);
        const auto& b = d.arrangement.songs[i];
        expectSameInfo (b.info, a.songs[i].info);
        EXPECT_EQ (b.gain, a.songs[i].gain);
        EXPECT_EQ (b.pitch, a.songs[i].pitch);
        EXPECT_EQ (b.beatVector, a.songs[i].beatVector);
        EXPECT_EQ (b.bpmVector, a.songs[i].bpmVector);
        EXPECT_EQ (b.lastBarIndex, a.songs[i].lastBarIndex);
        expectSamePaths (b.paths, a.songs[i].paths);
    }
    EXPECT_EQ (d.arrangement.selectedMix, a.selectedMix);
    const auto& m = d.arrangement.mixInfo;
    EXPECT_EQ (m.mixPoints, a.mixInfo.MixPoints);
    EXPECT_EQ (m.mixLengths, a.mixInfo.MixLengths);
    EXPECT_EQ (m.cueAdjusts, a.mixInfo.CueAdjusts);
    EXPECT_EQ (m.fadeIn, a.mixInfo.FadeInTypes);
    EXPECT_EQ (m.fadeOut, a.mixInfo.FadeOutTypes);
    EXPECT_EQ (m.links, a.mixInfo.CrossfadeLinks);
    EXPECT_EQ (m.scratchVolumes, a.mixInfo.ScratchVolumes);
    ASSERT_EQ (m.scratches.size(), 1u);
    expectSameInfo (m.scratches.at (0), a.mixInfo.Scratches.at (0));
    EXPECT_EQ (d.arrangement.masterTrack.trackType, 0);
    expectSamePaths (d.arrangement.masterTrack.paths, a.masterTrack.paths);
}

// The standard library's Python checks the form itself.
TEST_F (SessionIndependentReaders, PythonCheckerAcceptsWrittenFilesAndFlagsAWrongOne)
{
    // A folder of its own: the plain and the sanitizer runs may overlap.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("session-check", "", false);
    folder.createDirectory();
    const auto good = folder.getChildFile ("golden.msf");
    const auto text = session::writeDocument (goldenDocument());
    good.replaceWithData (text.data(), text.size());
    // A default record gives the smallest document, which the checker must accept as well as the
    // full one.
    session::DocumentRecord empty;
    const auto emptyText = session::writeDocument (empty);
    const auto emptyFile = folder.getChildFile ("empty.msf");
    emptyFile.replaceWithData (emptyText.data(), emptyText.size());

    auto bad = text;
    // The first song element carries attributes and so does not match the bare tag; the search
    // therefore lands on a later one, which must have none.
    const auto second = bad.find ("<Song>");
    ASSERT_NE (second, std::string::npos);
    // The 6 is the length of the bare tag. The new tag breaks two rules at once, attributes on a
    // later element and an object id, and both messages are expected below.
    bad.replace (second, 6, "<Song class_id=\"2\" tracking_level=\"1\" version=\"6\" object_id=\"_1\">");
    const auto badFile = folder.getChildFile ("bad.msf");
    badFile.replaceWithData (bad.data(), bad.size());

    // Returns -1 when python3 cannot be started, which matches neither the 0 for an accepted file
    // nor the 1 for a rejected one.
    const auto run = [] (const juce::File& f, juce::String& output) {
        juce::ChildProcess p;
        const juce::StringArray args { "python3", TORVO_SOURCE_DIR "/tests/mix/check_session.py", f.getFullPathName() };
        if (! p.start (args))
            return -1;
        // Read before waiting: a child that fills the output pipe would block, and the wait would
        // run into its ten-second limit.
        output = p.readAllProcessOutput();
        p.waitForProcessToFinish (10000);
        return (int) p.getExitCode();
    };
    juce::String output;
    EXPECT_EQ (run (good, output), 0) << output;
    EXPECT_EQ (run (emptyFile, output), 0) << output;
    EXPECT_EQ (run (badFile, output), 1);
    // Each run overwrites the output, so these messages come from the spoiled file alone.
    EXPECT_TRUE (output.contains ("object id on <Song>")) << output;
    EXPECT_TRUE (output.contains ("attributes on a later <Song>")) << output;
    folder.deleteRecursively();
}
