// The two compressed formats' own answers and the edges of their readers.
#include "library/audio/AudioFileIO.h"
#include "library/audio/CoreAudioFormat.h"
#include "library/audio/MP3AudioFormat.h"
#include "library/audio/ThreadedInputStream.h"
#include "support/CommandFixtures.h"

#include <gtest/gtest.h>

using testing_support::FixtureFolder;

namespace
{
// The WAV is made at `rate` and encoded without resampling options, and it stays in the folder
// under the same base name.
juce::File makeMp3 (const FixtureFolder& folder, const juce::String& name, int rate, double seconds)
{
    const auto wav = folder.make (name + ".wav", { "sox", "-n", "-r", juce::String (rate), "-c", "2", "-b", "16", "%OUT%",
                                                   "synth", juce::String (seconds), "pinknoise", "vol", "0.4" });
    return folder.make (name + ".mp3", { "lame", "--quiet", "-b", "192", wav.getFullPathName(), "%OUT%" });
}

// Hands the stream over: the reader owns it once opened, and the `true` has the format delete it
// when it refuses, as the 48 kHz case needs.
std::unique_ptr<juce::AudioFormatReader> open (juce::AudioFormat& format, const juce::File& file)
{
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (file.createInputStream().release(), true));
}

// What a read through from the start gives, to hold other reads against.
std::vector<int> readThrough (juce::AudioFormatReader& reader, int frames)
{
    // Both channels are read but only the left is returned. The vectors start at zero and the
    // result of the read isn't checked, so frames a reader leaves unwritten compare as silence.
    std::vector<int> left ((size_t) frames), right ((size_t) frames);
    int* dest[] = { left.data(), right.data() };
    reader.read (dest, 2, 0, frames, false);
    return left;
}

TEST (CoreAudioFormat, NameExtensionsAndNoWriter)
{
    CoreAudioFormat format;
    EXPECT_EQ (format.getFormatName(), "Mac OSX Core Audio file");
    // StringArray compares in order, so rearranging the extensions fails here as well.
    EXPECT_EQ (format.getFileExtensions(), juce::StringArray ({ ".mp4", ".m4a", ".mp3" }));
    EXPECT_EQ (format.getPossibleSampleRates(), juce::Array<int> ({ 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000 }));
    EXPECT_EQ (format.getPossibleBitDepths(), juce::Array<int> ({ 8, 16, 32 }));
    EXPECT_TRUE (format.canDoMono() && format.canDoStereo() && format.isCompressed());
    EXPECT_TRUE (format.getQualityOptions().isEmpty());
    juce::MemoryOutputStream out;
    // A null writer leaves the stream with the caller, which is why one on the stack will do.
    EXPECT_EQ (format.createWriterFor (&out, 44100.0, 2u, 16, {}, 0), nullptr);

    MP3AudioFormat mp3;
    EXPECT_EQ (mp3.getFormatName(), "MP3 file");
    EXPECT_EQ (mp3.getFileExtensions(), juce::StringArray ({ ".mp3" }));
    EXPECT_EQ (mp3.getPossibleSampleRates(), format.getPossibleSampleRates());
}

TEST (CoreAudioFormat, ReadsFromAnyStreamAndKeepsARefusedOne)
{
    FixtureFolder folder;
    const auto file = makeMp3 (folder, "song", 44100, 1.0);
    juce::MemoryBlock data;
    ASSERT_TRUE (file.loadFileAsData (data));

    CoreAudioFormat format;
    // A stream in memory has no file behind it, so the reader has to manage with the InputStream
    // interface alone. The first `true` gives the stream its own copy of the data.
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (data, true), true));
    ASSERT_NE (reader, nullptr);
    // Exactly the second that was encoded. MPEG frames of 1152 samples can't add up to 44100, so
    // the encoder's padding must not be counted.
    EXPECT_EQ (reader->lengthInSamples, 44100);
    EXPECT_EQ ((int) reader->bitsPerSample, 16);

    // Refused and not to be deleted: the caller still owns it (ASan/LSan would see a double delete or a leak).
    juce::MemoryInputStream text ("not audio at all", 16, false);
    EXPECT_EQ (format.createReaderFor (&text, false), nullptr);
}

TEST (CoreAudioFormat, ReadsTheSameThroughTheReadAheadStream)
{
    FixtureFolder folder;
    const auto wav = folder.make ("song.wav", { "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "%OUT%", "synth", "2",
                                                "pinknoise", "vol", "0.4" });
    // Noise substitution is turned off because it lets a decoder fill bands with noise of its own
    // making, and two decodes of pink noise might then differ sample by sample.
    const auto m4a = folder.make ("song.m4a", { "ffmpeg", "-v", "error", "-i", wav.getFullPathName(), "-c:a", "aac",
                                                "-aac_pns", "0", "%OUT%" });
    CoreAudioFormat format;
    auto direct = open (format, m4a);
    ASSERT_NE (direct, nullptr);
    std::unique_ptr<juce::AudioFormatReader> buffered (format.createReaderFor (
        new ThreadedInputStream (m4a.createInputStream().release(), 4194304, true), true));
    ASSERT_NE (buffered, nullptr);
    EXPECT_EQ (buffered->lengthInSamples, direct->lengthInSamples);
    // Compares the whole two seconds exactly, so a frame lost or shifted by the buffering would
    // show.
    EXPECT_EQ (readThrough (*buffered, 88200), readThrough (*direct, 88200));
}

TEST (CoreAudioFormat, AReadRunningPastTheEndGetsZerosAfterTheLastFrame)
{
    FixtureFolder folder;
    const auto file = makeMp3 (folder, "song", 44100, 1.0);
    CoreAudioFormat format;
    auto reader = open (format, file);
    ASSERT_NE (reader, nullptr);

    const auto length = reader->lengthInSamples;
    juce::HeapBlock<int> left (4096), right (4096);
    int* dest[] = { left.get(), right.get() };
    // A value that is neither silence nor likely sound, so samples the reader leaves untouched
    // fail the check for zeros.
    std::fill (left.get(), left.get() + 4096, 12345);
    // Starts at frame 44000 of 44100: 100 frames of sound, then 3996 that must be zero. The read
    // still has to report success.
    ASSERT_TRUE (reader->read (dest, 2, length - 100, 4096, false));
    int nonZero = 0;
    for (int i = 0; i < 100; ++i)
        nonZero += left[i] != 0;
    // Only half is asked for, since single samples of noise may well be zero.
    EXPECT_GT (nonZero, 50);
    for (int i = 100; i < 4096; ++i)
        ASSERT_EQ (left[i], 0) << i;

    // Starts wholly past the end, which is silence and not an error. The OR below checks both
    // channels at once.
    ASSERT_TRUE (reader->read (dest, 2, length + 5000, 4096, false));
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (left[i] | right[i], 0);
}

TEST (MP3AudioFormatReader, ReadsAt44100AndRefusesOtherRates)
{
    FixtureFolder folder;
    MP3AudioFormat format;
    // The file itself is sound; the rate alone makes the reader refuse it.
    EXPECT_EQ (open (format, makeMp3 (folder, "at48k", 48000, 1.0)), nullptr);

    auto reader = open (format, makeMp3 (folder, "at44k", 44100, 1.0));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), "MP3 file");
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, 44100);
    EXPECT_EQ ((int) reader->numChannels, 2);
}

TEST (MP3AudioFormatReader, ReadsAcrossItsCacheAndSeeksInsideAFrame)
{
    FixtureFolder folder;
    const auto file = makeMp3 (folder, "song", 44100, 1.0);
    MP3AudioFormat mp3;
    CoreAudioFormat core;
    // Decoded by CoreAudioFormat, so the MP3 reader is held to the other decoder's samples
    // exactly, and the Core reader to its own straight read.
    auto reference = readThrough (*open (core, file), 44100);

    // One reader serves all three reads of a format, so each starts from the position and cache
    // the one before left behind.
    for (auto* format : std::initializer_list<juce::AudioFormat*> { &mp3, &core })
    {
        auto reader = open (*format, file);
        ASSERT_NE (reader, nullptr);
        std::vector<int> left (8000), right (8000);
        int* dest[] = { left.data(), right.data() };

        // Frames 1000 to 1999 lie inside the first MPEG frame of 1152.
        ASSERT_TRUE (reader->read (dest, 2, 1000, 1000, false));
        EXPECT_TRUE (std::equal (left.begin(), left.begin() + 1000, reference.begin() + 1000)) << format->getFormatName();

        // From inside the cache of 8192 frames to past its end.
        ASSERT_TRUE (reader->read (dest, 2, 6000, 8000, false));
        EXPECT_TRUE (std::equal (left.begin(), left.end(), reference.begin() + 6000)) << format->getFormatName();

        // Back again, then a read that starts before the file.
        ASSERT_TRUE (reader->read (dest, 2, -300, 1000, false));
        // The 300 frames before the file are silence, and the remaining 700 must be the file's
        // first 700, not shifted or dropped. The position also jumps back from frame 14000.
        EXPECT_TRUE (std::all_of (left.begin(), left.begin() + 300, [] (int v) { return v == 0; }));
        EXPECT_TRUE (std::equal (left.begin() + 300, left.begin() + 1000, reference.begin()));
    }
}
} // namespace
