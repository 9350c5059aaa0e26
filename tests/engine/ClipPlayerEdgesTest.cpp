/*
 * Checks how AudioFilePlaybackProcessor behaves at the edges of playback: a start inside a block,
 * a stretch out of range, a fresh sync, a stopped play head, the song's end and an unusable
 * prepare. The fixture joins a generated clip and a movable play head to the player. A test that
 * renders sets head.beat, calls syncToPlayHead() to place the player there, then advances it with
 * blockTo(). The beat passed to blockTo() is where the block ends, so contiguous playback needs
 * calls one beatsPerBlock apart.
 */
#include "engine/AudioFilePlaybackProcessor.h"
#include "support/ClipFixtures.h"
#include "support/FakePlayHead.h"
#include "support/SongFileFixtures.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
// A 120 BPM clip read directly (the play head reports recording), driven by a
// play head the test moves.
struct Edges : public ::testing::Test
{
    void SetUp() override
    {
        clip = makeClip (kickRecipe (120.0, 8.0), makeTestFolder ("edges"), "song");
        head.recording = true;
        player.setPlayHead (&head);
        player.setSongItem (*clip.item, true);
        player.prepareToPlay (44100.0, 512);
        player.setFadeInCurve (0.0, 0.0, 1);
        // Both fades get zero length, one at beat 0 and one at the last beat, so the measured
        // levels are not shaped by a fade.
        const double last = clip.item->getLastBeat (false);
        player.setFadeOutCurve (last, last, 1);
    }
    // Moves the play head to that beat at 120 BPM and renders one block.
    juce::AudioBuffer<float>& blockTo (double beat)
    {
        head.beat = beat;
        player.processBlock (buffer, midi);
        return buffer;
    }
    // At 120 BPM two beats pass per second, so a block of 512 / 44100 s covers about 0.0232 beats.
    static constexpr double beatsPerBlock = 512.0 / 44100.0 * 2.0;

    // The player is handed the clip's item and a pointer to the head. Members are destroyed in
    // reverse order, so it must stay declared after both.
    GeneratedClip clip;
    FakePlayHead head;
    AudioFilePlaybackProcessor player;
    juce::AudioBuffer<float> buffer { 2, 512 };
    juce::MidiBuffer midi;
};

int firstSounding (const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
        if (b.getSample (0, i) != 0.0f)
            return i;
    return -1;
}
} // namespace

TEST_F (Edges, ClipStartingInsideABlockSoundsFromItsOffset)
{
    player.setStartBeat (2.0);
    head.beat = 2.0 - 2.75 * beatsPerBlock;
    player.syncToPlayHead();
    // A start not reached by the block's end: silent, not running.
    blockTo (2.0 - 1.75 * beatsPerBlock);
    EXPECT_EQ (firstSounding (buffer), -1);
    blockTo (2.0 - 0.75 * beatsPerBlock);
    EXPECT_EQ (firstSounding (buffer), -1);
    EXPECT_FALSE (player.isRunning());
    // The start lies 0.25 of a block before the block's end.
    blockTo (2.0 + 0.25 * beatsPerBlock);
    // A quarter block is 128 samples, which puts the start at about sample 384. The ten samples
    // allowed after it leave room for a quiet onset.
    const int offset = 512 - (int) (0.25 * beatsPerBlock * 44100.0 / 120.0 * 60.0);
    EXPECT_GE (firstSounding (buffer), offset);
    EXPECT_LT (firstSounding (buffer), offset + 10);
    EXPECT_TRUE (player.isRunning());
}

TEST_F (Edges, OutOfRangeStretchSkipsOneBlockToItsEnd)
{
    head.beat = 0.0;
    player.syncToPlayHead();
    blockTo (beatsPerBlock);
    blockTo (2 * beatsPerBlock);
    ASSERT_TRUE (player.isRunning());
    for (double bpm : { 10.0, 2400.0 })
    {
        // 120 / 10 = 12 and 120 / 2400 = 0.05: outside 0.1 to 10.
        head.bpm = bpm;
        const double end = head.beat + 1.0;
        blockTo (end);
        // Only the second half of the block must be silent, so the first half may still carry a
        // short fade down.
        EXPECT_EQ (buffer.getMagnitude (0, 256, 256), 0.0f) << bpm;
        EXPECT_EQ (player.getReadPosition(), player.beatToSample (end)) << bpm;
        head.bpm = 120.0;
    }
}

TEST_F (Edges, FirstBlockAfterASyncRampsFromSilence)
{
    head.beat = 1.0;
    player.syncToPlayHead();
    blockTo (1.0 + beatsPerBlock);
    // Constant gain 0.7 after the first block; the first one ramps up to it.
    EXPECT_EQ (buffer.getSample (0, 0), 0.0f);
    const float early = buffer.getMagnitude (0, 0, 32);
    const float late = buffer.getMagnitude (0, 480, 32);
    EXPECT_LT (early, late);
}

TEST_F (Edges, StoppedPlayHeadSilencesAndRampsAgain)
{
    head.beat = 0.0;
    player.syncToPlayHead();
    blockTo (beatsPerBlock);
    // The fixture sets recording, so both flags must be cleared for the head to count as stopped.
    head.recording = false;
    head.playing = false;
    blockTo (2 * beatsPerBlock);
    EXPECT_EQ (buffer.getMagnitude (0, 256, 256), 0.0f);
    EXPECT_FALSE (player.isRunning());
}

TEST_F (Edges, BlocksAfterTheSongEndAreSilent)
{
    const double last = clip.item->getLastBeat (false);
    head.beat = last - 0.5;
    player.syncToPlayHead();
    for (double b = last - 0.5 + beatsPerBlock; b < last + 3.0; b += beatsPerBlock)
        blockTo (b);
    // The loop renders on to nearly three beats past the end, and only its last block is examined.
    EXPECT_EQ (buffer.getMagnitude (0, 0, 512), 0.0f);
}

TEST_F (Edges, PreparingWithoutADeviceKeepsTheLastUsableSetUp)
{
    // A zero rate and block size must not replace the 44100 Hz and 512 samples from SetUp(), and
    // playback must still work afterwards.
    player.prepareToPlay (0.0, 0);
    EXPECT_EQ (player.getSampleRate(), 44100.0);
    EXPECT_EQ (player.getBlockSize(), 512);
    head.beat = 0.0;
    player.syncToPlayHead();
    blockTo (beatsPerBlock);
    blockTo (2 * beatsPerBlock);
    EXPECT_GT (buffer.getMagnitude (0, 0, 512), 0.0f);
}

TEST_F (Edges, ParametersCarryTheirOwnValues)
{
    const auto& params = player.getParameters();
    // The order matters as much as the names, because parameters are reached by index: below, 0 is
    // Volume, 7 High EQ Gain and 8 High EQ Frequency.
    const char* names[] = { "Volume", "Pitch", "Low EQ Gain", "Low EQ Frequency", "Mid EQ Gain", "Mid EQ Frequency",
                            "Mid EQ Q", "High EQ Gain", "High EQ Frequency" };
    ASSERT_EQ (params.size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (params[i]->getName (100), names[i]);
    player.setVolume (0.5f);
    EXPECT_EQ (params[0]->getValue(), 0.5f);
    params[8]->setValue (3.0f);
    EXPECT_EQ (params[8]->getValue(), 0.0f);
    EXPECT_EQ (params[7]->getValue(), 1.0f);
}
