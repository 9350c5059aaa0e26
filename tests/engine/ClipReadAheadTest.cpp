/*
 * Compares what ClipReadAhead delivers with the samples of a known random file, so that a wrong
 * frame, channel or offset shows up as a mismatch. The fixtures write the file, open a reader on
 * it and hand that reader over, keeping the audio in memory as the reference. Buffered reads may
 * be refused until the data has arrived, so those tests go through readWhenBuffered(). Direct mode
 * is tested with a single plain read.
 */
#include "engine/ClipReadAhead.h"
#include "support/SongFileFixtures.h"

#include <gtest/gtest.h>

#include <thread>

using namespace testing_support;

namespace
{
// A stereo WAV whose every frame is different, and a reader of it.
struct NumberedFile
{
    NumberedFile()
    {
        const auto file = makeTestFolder ("readahead").getChildFile ("numbered.wav");
        audio.setSize (2, 200000);
        // The fixed seed gives the same samples on every run, so a failure can be repeated.
        juce::Random rng (17);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (c, i, rng.nextFloat() - 0.5f);
        {
            juce::WavAudioFormat wav;
            // The writer completes the WAV header when it is destroyed. The inner scope forces
            // that before the reader below opens the file.
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 44100.0, 2, 32, {}, 0));
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
        juce::WavAudioFormat wav;
        reader.reset (wav.createReaderFor (file.createInputStream().release(), true));
    }
    juce::AudioBuffer<float> audio;
    std::unique_ptr<juce::AudioFormatReader> reader;
};

// The numbered file read ahead from a frame.
struct ReadingFrom : NumberedFile
{
    // The base class is built first, so the reader exists by the time it is moved. Afterwards the
    // inherited reader is null, while audio remains for comparisons.
    explicit ReadingFrom (int64_t frame) : readAhead (std::move (reader))
    {
        // The capacity is far below the file's 200000 frames, so long reads depend on the buffer
        // being refilled.
        readAhead.setCapacity (32768);
        readAhead.seek (frame, 500);
    }
    ClipReadAhead readAhead;
};

// Reads n frames at frame, retrying (as the next blocks would) until buffered.
bool readWhenBuffered (ClipReadAhead& r, int64_t frame, juce::AudioBuffer<float>& into, int n)
{
    float* dest[2] = { into.getWritePointer (0), into.getWritePointer (1) };
    // Gives up after 500 refusals with a 1 ms sleep after each, so false means the data did not
    // arrive in roughly half a second or more.
    for (int attempt = 0; attempt < 500; ++attempt)
    {
        if (r.read (frame, dest, 0, n))
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return false;
}
} // namespace

TEST (ClipReadAhead, ContiguousReadsAfterASeekAreTheFileItself)
{
    ReadingFrom f (50000);
    auto& r = f.readAhead;
    juce::AudioBuffer<float> block (2, 700);
    // Reads 143 adjoining blocks, the last one starting at 149400. Eight frames per channel are
    // compared in each.
    for (int64_t at = 50000; at < 150000; at += 700)
    {
        ASSERT_TRUE (readWhenBuffered (r, at, block, 700)) << at;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 700; i += 97)
                ASSERT_EQ (block.getSample (c, i), f.audio.getSample (c, (int) at + i)) << at;
    }
}

TEST (ClipReadAhead, AJumpIsSilentUntilTheNewPlaceIsBuffered)
{
    ReadingFrom f (0);
    auto& r = f.readAhead;
    juce::AudioBuffer<float> block (2, 512);
    ASSERT_TRUE (readWhenBuffered (r, 0, block, 512));
    // Backwards and far forwards: each comes, correct, once buffered.
    for (int64_t at : { (int64_t) 120000, (int64_t) 1000, (int64_t) 180000 })
    {
        // No seek comes before these reads, so a refused read must itself send the buffering to
        // the new frame.
        ASSERT_TRUE (readWhenBuffered (r, at, block, 512)) << at;
        EXPECT_EQ (block.getSample (1, 311), f.audio.getSample (1, (int) at + 311)) << at;
    }
    // Past the end: silence, and nothing is owed.
    r.seek (199800, 500);
    // The file ends at frame 200000, so the block holds 200 real frames followed by 312 silent
    // ones, and the read must still succeed.
    ASSERT_TRUE (readWhenBuffered (r, 199800, block, 512));
    EXPECT_EQ (block.getSample (0, 100), f.audio.getSample (0, 199900));
    EXPECT_EQ (block.getMagnitude (0, 200, 312), 0.0f);
}

TEST (ClipReadAhead, DirectReadsDecodeOnTheCallersThread)
{
    NumberedFile f;
    ClipReadAhead r (std::move (f.reader));
    r.setDirect (true);
    juce::AudioBuffer<float> block (2, 256);
    float* dest[2] = { block.getWritePointer (0), block.getWritePointer (1) };
    // There is no seek and no retry here: in direct mode the very first read has to succeed.
    EXPECT_TRUE (r.read (77777, dest, 0, 256));
    EXPECT_EQ (block.getSample (0, 255), f.audio.getSample (0, 77777 + 255));
}
