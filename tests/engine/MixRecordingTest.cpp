// Recording the real mix graph: the file's length against the mix's last beat,
// and what must never reach a recording (metronome, master gain, preview duck).
#include "engine/AudioDevice.h"
#include "engine/MixRecorder.h"
#include "library/analysis/Functor.h"
#include "support/CommandFixtures.h"
#include "support/GeneratedMix.h"
#include "support/TestEnvironment.h"
#include "timebase/Timebase.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
// Passed to MixRecorder::record for its callbacks. shouldCancel() answers false on each call, so
// no recording here is stopped through it.
struct Quiet : Functor
{
    bool operator() (int) override { return false; }
    bool shouldCancel() override { return false; }
};

// Each test starts with a fresh three-song mix at 120, 124 and 128 BPM, built in SetUp on files
// inside the fixture's own folder.
class MixRecordingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::OwnedArray<SongItem> songs;
        const double bpms[] = { 120.0, 124.0, 128.0 };
        // release() gives up the smart pointer's hold on the item, leaving the OwnedArray as its
        // owner; without it both would delete the same item.
        for (int i = 0; i < 3; ++i)
            songs.add (generatedSongItem (makeRecipe (bpms[i], DrumStyle::fourOnTheFloor, 3 + i, (juce::uint32) i + 1, 40.0),
                                          folder.file ("song" + juce::String (i) + ".wav"))
                           .release());
        arrangement->insertSongsAt (0, songs, true, false);
    }
    MixProcessorGraph& graph() { return services.graph(); }

    // Records the mix as the record-mix command does; the frames written.
    juce::AudioBuffer<float> record (const juce::String& name)
    {
        const auto file = folder.file (name);
        // The graph is put into export mode at the same rate and block size as the request, and
        // endExport() must follow before the graph is used for anything else.
        graph().beginExport (MixRecorder::sampleRate, MixRecorder::getRecordBlockSize());
        ArrangementRenderSource source;
        MixRecorder::Request request;
        request.output = file;
        request.blockSize = MixRecorder::getRecordBlockSize();
        request.lengthSeconds = MixRecorder::mixEndSeconds();
        Quiet quiet;
        const auto info = MixRecorder::record (source, request, quiet);
        graph().endExport();
        // An EXPECT, because the fatal ASSERT macros need a function returning void. After a
        // failure the code runs on, so the reader is tested for null below and an unreadable file
        // gives a buffer of zero frames.
        EXPECT_NE (info, nullptr);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
        juce::AudioBuffer<float> b (2, reader != nullptr ? (int) reader->lengthInSamples : 0);
        if (reader != nullptr)
            reader->read (&b, 0, b.getNumSamples(), 0, true, true);
        return b;
    }

    // Members are destroyed in reverse order, so the services go before the folder. arrangement is
    // initialised from services and must stay declared after it.
    FixtureFolder folder;
    MixServices services;
    ArrangementManager* arrangement = services.arrangement;
};
} // namespace

TEST_F (MixRecordingTest, TheFileReachesTheLastBeatInWholeBlocks)
{
    const double end = MixRecorder::mixEndSeconds();
    ASSERT_GT (end, 60.0);
    EXPECT_GT (end, std::floor (end)); // the uncut time, not the whole seconds shown
    const auto recorded = record ("mix.wav");
    const auto frames = recorded.getNumSamples();
    // The length is rounded up to whole blocks of 1024. A mix end of 100.3 s is 4423230 frames, or
    // 4319.6 blocks, so 4320 blocks or 4423680 frames are expected.
    EXPECT_EQ (frames % 1024, 0);
    EXPECT_GE (frames, end * 44100.0);
    EXPECT_LT (frames, end * 44100.0 + 1024);
    EXPECT_GT (recorded.getRMSLevel (0, frames / 2, 44100), 0.01f); // music, not silence
}

TEST_F (MixRecordingTest, MetronomeMasterGainAndDuckNeverReachTheFile)
{
    const auto plain = record ("plain.wav");
    arrangement->toggleMetronome();
    setMasterGain (0.1f);
    arrangement->setMixOutputGain (0.004f);
    const auto other = record ("other.wav");
    // Put back before the ASSERTs, which can leave the test early; setMasterGain is a free
    // function, not part of the fixture.
    setMasterGain (1.0f);
    // Equal lengths come first because the loop indexes both buffers by the frame count of one.
    ASSERT_EQ (plain.getNumSamples(), other.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < plain.getNumSamples(); ++i)
            ASSERT_EQ (plain.getSample (c, i), other.getSample (c, i)) << "channel " << c << " frame " << i;
}
