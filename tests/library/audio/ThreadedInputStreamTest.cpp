/*
 * Checks a buffering stream wrapper against plain in-memory data. A patterned byte block feeds
 * both the stream under test and, in the long random run, a second memory stream that serves as
 * the model. Reads, positions and the exhausted flag must agree after each step, so a fault in
 * refilling or seeking shows at the step where it happens.
 */
#include "library/audio/ThreadedInputStream.h"

#include <gtest/gtest.h>

namespace
{
// The i / 251 part keeps the pattern from repeating every 256 bytes: byte 0 is 0, while byte 256
// is 1793 cut to 8 bits, which is 1. Data read 256 bytes off would otherwise look right.
juce::MemoryBlock bytes (size_t size)
{
    juce::MemoryBlock data (size);
    for (size_t i = 0; i < size; ++i)
        data[i] = (char) (i * 7 + i / 251);
    return data;
}

TEST (ThreadedInputStream, BufferSizeFollowsTheRequestAndTheSource)
{
    // A request larger than the source shrinks to the source's length, though not below 32: 1000
    // stays 1000, 10 becomes 32. With a long source the small request of 100 is raised to 256.
    const struct
    {
        size_t sourceBytes;
        int requested, expected;
    } cases[] = {
        { 1000, 4194304, 1000 }, { 10, 4194304, 32 }, { 0, 4194304, 32 }, { 100000, 100, 256 }, { 100000, 5000, 5000 },
    };
    for (const auto& c : cases)
    {
        const auto data = bytes (c.sourceBytes);
        ThreadedInputStream stream (new juce::MemoryInputStream (data, false), c.requested, true);
        EXPECT_EQ (stream.getBufferSize(), c.expected) << c.sourceBytes << " " << c.requested;
        EXPECT_EQ (stream.getTotalLength(), (juce::int64) c.sourceBytes);
    }
}

TEST (ThreadedInputStream, APositionBeforeTheStartIsTheStart)
{
    const auto data = bytes (100);
    juce::MemoryInputStream source (data, false);
    // The source is on the stack here, so false leaves its ownership with the test.
    ThreadedInputStream stream (&source, 256, false);
    EXPECT_EQ (stream.getSource(), &source);
    EXPECT_TRUE (stream.setPosition (-5));
    EXPECT_EQ (stream.getPosition(), 0);
    EXPECT_EQ (stream.readByte(), data[0]);
}

TEST (ThreadedInputStream, GivesTheSourcesBytesWhateverTheReadsAndSeeks)
{
    // Reads smaller and larger than the buffer, across its refills and its
    // overlap, after jumps back and forth and past the end.
    const auto data = bytes (70000);
    juce::MemoryInputStream reference (data, false);
    ThreadedInputStream stream (new juce::MemoryInputStream (data, false), 4096, true);
    juce::Random random (42);
    juce::HeapBlock<char> got (20000), expected (20000);

    for (int step = 0; step < 3000; ++step)
    {
        if (random.nextInt (8) == 0)
        {
            // p runs from -1000 to 70000, the end of the data; negative targets become 0 for the
            // model.
            const auto p = (juce::int64) random.nextInt (71001) - 1000;
            stream.setPosition (p);
            reference.setPosition (juce::jmax<juce::int64> (0, p));
        }
        // One read in eight may ask for up to 19999 bytes, several buffers' worth; the others stay
        // below 700, so many are served from one fill.
        const int n = random.nextInt (8) == 0 ? random.nextInt (20000) : random.nextInt (700);
        const auto a = stream.read (got.get(), n);
        const auto b = reference.read (expected.get(), n);
        ASSERT_EQ (a, b) << "step " << step;
        ASSERT_EQ (std::memcmp (got.get(), expected.get(), (size_t) a), 0) << "step " << step;
        ASSERT_EQ (stream.getPosition(), reference.getPosition());
        ASSERT_EQ (stream.isExhausted(), reference.isExhausted()) << "step " << step;
    }

    // Past the end: nothing to read, and exhausted.
    stream.setPosition (90000);
    EXPECT_EQ (stream.read (got.get(), 100), 0);
    EXPECT_TRUE (stream.isExhausted());
}

TEST (ThreadedInputStream, ReadsZeroTerminatedStrings)
{
    juce::MemoryOutputStream out;
    out.writeString ("first");
    out.writeString (juce::CharPointer_UTF8 ("zw\xc3\xb6lf"));
    out.writeString ("");
    // The last string must end at the end of the data instead of at a zero byte.
    out.write ("tail", 4); // no terminator
    const auto data = out.getMemoryBlock();

    ThreadedInputStream stream (new juce::MemoryInputStream (data, false), 300, true);
    EXPECT_EQ (stream.readString(), "first");
    EXPECT_EQ (stream.readString(), juce::String (juce::CharPointer_UTF8 ("zw\xc3\xb6lf")));
    EXPECT_EQ (stream.readString(), "");
    EXPECT_EQ (stream.readString(), "tail");
    EXPECT_TRUE (stream.isExhausted());
    char rest[10];
    EXPECT_EQ (stream.read (rest, 10), 0);
}
} // namespace
