/*
 * Checks the preview player by writing tones to WAV files, playing them on a simulated card and
 * examining position, gain, pitch and the level to which the mix is ducked. makePlayer links the
 * player to a fake arrangement whose graph records the duck, and Captured collects the device's
 * left channel through the output tap. Tests that need sound call startDevice first. Loading,
 * playback and the duck's return happen over time, so they are awaited with runMessageLoopUntil,
 * which keeps the message loop turning.
 */
#include "common/Settings.h"
#include "common/TextBridge.h"
#include "engine/AudioDevice.h"
#include "engine/AudioFilePlayer.h"
#include "library/LibraryManager.h"
#include "support/CommandFixtures.h"
#include "support/FakeMixGraph.h"
#include "support/TestAudioDevice.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

using namespace testing_support;

namespace
{
// A stereo tone of `hz` written as a 16-bit WAV file at `rate`.
juce::File writeTone (const juce::File& file, double hz, double rate, int frames, float level = 0.5f)
{
    juce::AudioBuffer<float> b (2, frames);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            b.setSample (c, i, level * (float) std::sin (2.0 * M_PI * hz * i / rate));
    // A FileOutputStream appends to a file that already exists, so an old one has to go first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer owns the stream. Both are closed when this function returns, so the caller gets a
    // file with a finished header.
    std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 16, {}, 0));
    w->writeFromAudioSampleBuffer (b, 0, frames);
    return file;
}

// What the device played, kept from the tap.
class Captured
{
public:
    // The tap holds `this`, which is why the destructor removes it. Blocks arrive while the test
    // is running, so the mutex guards `samples` on both sides.
    Captured() { setAudioOutputTap ([this] (const float* const* ch, int, int n) { add (ch[0], n); }); }
    ~Captured() { setAudioOutputTap ({}); }

    std::vector<float> take()
    {
        std::lock_guard<std::mutex> l (mutex);
        // Moving the vector out leaves `samples` empty, so the next take returns only what was
        // played since. The lock is held until the move is done.
        return std::move (samples);
    }
    void clear() { take(); }

private:
    void add (const float* s, int n)
    {
        std::lock_guard<std::mutex> l (mutex);
        samples.insert (samples.end(), s, s + n);
    }
    std::mutex mutex;
    std::vector<float> samples;
};

class AudioFilePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Settings::initSettings();
        createWxAppInstance();
    }
    void TearDown() override
    {
        // The player goes first, while the device and the arrangement it is linked to still exist.
        player.reset();
        devices.reset();
        arrangement.reset();
        LibraryManager::deleteInstance();
        deleteWxAppInstance();
        Settings::shutdownSettings();
    }

    void startDevice (double rate)
    {
        TestDeviceSpec s;
        s.name = "Card";
        // With a single rate and a single block size on offer, the device cannot open at anything
        // else, so the tests can rely on both.
        s.sampleRates = { rate };
        s.bufferSizes = { 256 };
        s.defaultBufferSize = 256;
        devices = std::make_unique<ScopedTestAudioDevices> (std::vector<TestDeviceSpec> { s });
        startAudioDevice();
        ASSERT_TRUE (waitForAudioDeviceOpen (5000));
    }

    // The arrangement (with a graph that records its duck) and the player.
    void makePlayer()
    {
        arrangement = std::make_unique<FakeArrangement>();
        player = std::make_unique<AudioFilePlayer>();
        (*arrangement)->setPreviewPlayer (player.get());
    }

    // 1.0 means the mix is at full level; a smaller value means it is lowered under a preview.
    float duck() const { return arrangement->graph->duck.load(); }

    FixtureFolder folder;
    std::unique_ptr<ScopedTestAudioDevices> devices;
    std::unique_ptr<FakeArrangement> arrangement;
    std::unique_ptr<AudioFilePlayer> player;
};
} // namespace

TEST_F (AudioFilePlayerTest, PlayDuringALoadStartsAtTheRequestedTimeWithTheMixDucked)
{
    startDevice (44100.0);
    auto* library = LibraryManager::getInstance();
    juce::OwnedArray<SongItem> items;
    const auto file = writeTone (folder.file ("tone.wav"), 440.0, 44100.0, 44100 * 10);
    songinfo_t info;
    info.track = "The Tone";
    info.location.path = toWxString (file.getParentDirectory().getFullPathName());
    info.location.name = toWxString (file.getFileName());
    items.add (new SongItem (-1, info));
    const int id = library->addSongs (items)[0];
    makePlayer();

    player->loadSong (id, true, 1.0);
    EXPECT_TRUE (player->isLoading());
    // A play during the load does not start at once but replaces the requested time: playback
    // begins at 4.0, not at the 1.0 given to loadSong.
    player->play (4.0);
    EXPECT_FALSE (player->isPlaying());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! player->isLoading(); }, 3000));
    EXPECT_TRUE (player->isPlaying());
    EXPECT_EQ (player->getTrack(), "The Tone");
    EXPECT_FLOAT_EQ (duck(), AudioFilePlayer::songDuck);
    EXPECT_GE (player->getCurrentPosition(), 4.0);
    EXPECT_LT (player->getCurrentPosition(), 4.5);
    EXPECT_EQ (getPreviewSource(), &player->getTransportSource());

    // The preview is heard: the device plays the tone.
    Captured heard;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return player->getCurrentPosition() > 4.3; }, 3000));
    const auto samples = heard.take();
    ASSERT_GT (samples.size(), 4096u);
    float peak = 0.0f; // after the transport's first block, which ramps its gain in
    // The second half of the capture is measured, which leaves out the ramp at the start.
    for (size_t i = samples.size() / 2; i < samples.size(); ++i)
        peak = std::max (peak, std::abs (samples[i]));
    EXPECT_NEAR (peak, 0.5f * AudioFilePlayer::gainFactor, 0.02f);

    EXPECT_TRUE (player->stop());
    EXPECT_EQ (player->getTrack(), "");
    // The mix comes back within the check period once the preview has stopped.
    const auto stopped = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return duck() == 1.0f; }, 3000));
    EXPECT_LE (juce::Time::getMillisecondCounterHiRes() - stopped, AudioFilePlayer::songDuckCheckMs + 200);
}

TEST_F (AudioFilePlayerTest, StopWhileNothingPlaysKeepsTheName)
{
    makePlayer();
    auto* library = LibraryManager::getInstance();
    library->loadAtStartup();
    songinfo_t scratchInfo;
    ASSERT_TRUE (library->getScratchInfo (0, scratchInfo));
    player->playScratchSample (0, 0.0);
    EXPECT_EQ (player->getTrack(), fromWxString (scratchInfo.track));
    // Stops the transport behind the player's back. The player's own stop then finds nothing
    // playing, returns false and leaves the track name, whereas a stop that does end playback
    // clears it.
    player->getTransportSource().stop();
    EXPECT_FALSE (player->stop());
    EXPECT_EQ (player->getTrack(), fromWxString (scratchInfo.track));
}

TEST_F (AudioFilePlayerTest, AScratchSampleDucksTo01AndTheMixReturnsWithinHalfASecondOfItsEnd)
{
    startDevice (44100.0);
    makePlayer();
    auto* library = LibraryManager::getInstance();
    library->loadAtStartup();
    ASSERT_GT (library->getNumScratchSamples(), 0);

    player->playScratchSample (99999, 0.0); // no such sample: nothing happens
    EXPECT_FLOAT_EQ (duck(), 1.0f);
    EXPECT_FALSE (player->isPlaying());

    player->playScratchSample (0, 0.0);
    EXPECT_FLOAT_EQ (duck(), AudioFilePlayer::scratchDuck);
    EXPECT_TRUE (player->isPlaying());
    // Waits for the sample to run out by itself. Nobody calls stop here, so the mix has to return
    // through the player's own check.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return player->getTransportSource().hasStreamFinished(); }, 3000));
    const auto ended = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return duck() == 1.0f; }, 3000));
    EXPECT_LE (juce::Time::getMillisecondCounterHiRes() - ended, AudioFilePlayer::scratchDuckCheckMs + 150);
}

TEST_F (AudioFilePlayerTest, GainAndProportionalPosition)
{
    makePlayer();
    player->setGain (0.5f);
    // The transport gets 0.7 times the player's gain: 0.5 becomes 0.35 here, and 0.8 becomes 0.56
    // below, while getGain still reports the unscaled value.
    EXPECT_FLOAT_EQ (player->getTransportSource().getGain(), 0.35f);
    (*arrangement)->setPreviewVolume (0.8f);
    EXPECT_FLOAT_EQ (player->getGain(), 0.8f);
    EXPECT_FLOAT_EQ (player->getTransportSource().getGain(), 0.56f);

    player->loadFile (writeTone (folder.file ("long.wav"), 100.0, 44100.0, 1000000, 0.1f));
    player->setPositionProportional (0.5);
    // Half of the file's 1000000 frames.
    EXPECT_EQ (player->getTransportSource().getNextReadPosition(), 500000);
    EXPECT_DOUBLE_EQ (player->getPositionProportional(), 0.5);

    // A file no format reads leaves nothing loaded.
    const auto junk = folder.file ("junk.wav");
    junk.replaceWithText ("not audio");
    player->loadFile (junk);
    // The long file was loaded until now, so a length of 0 shows that a failed load also drops the
    // previous file.
    EXPECT_EQ (player->getTransportSource().getTotalLength(), 0);
}

TEST_F (AudioFilePlayerTest, On48kHzA1kHzToneStays1kHz)
{
    startDevice (48000.0);
    makePlayer();
    // The file is at 44.1 kHz and the device at 48 kHz. Played without resampling, the tone would
    // come out at 1000 * 48000 / 44100, about 1088 Hz, far outside the tolerance of 3.
    player->loadFile (writeTone (folder.file ("1k.wav"), 1000.0, 44100.0, 44100 * 3));
    Captured heard;
    player->play (0.5);
    // Playing from 0.5 to 1.6 s gives about 52800 samples, enough for the full second counted
    // below.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return player->getCurrentPosition() > 1.6; }, 4000));
    auto samples = heard.take();
    ASSERT_GT (samples.size(), 48000u);
    // Count upward zero crossings over the middle second of what was played.
    const size_t start = samples.size() / 2 - 24000;
    int crossings = 0;
    for (size_t i = start + 1; i < start + 48000; ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            ++crossings;
    EXPECT_NEAR (crossings, 1000, 3);
}
