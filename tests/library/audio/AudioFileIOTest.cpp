/*
 * Writes WAV and MP3 files through AudioFileIO, reads them back and compares the samples, the
 * length or the level. A writer does not touch its target while it is being fed: destroying or
 * finishing it puts the new file in place, while abandoning it drops the new data. Several tests
 * therefore put the writer in a scope of its own and open the file only after that scope ends. The
 * helpers make repeatable sample data and feed it in blocks, as a recording does.
 */
#include "library/audio/AudioFileIO.h"
#include "library/audio/AudioFormatRegistry.h"
#include "library/audio/CoreAudioFormat.h"
#include "support/CommandFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::FixtureFolder;

namespace
{
TEST (AudioFileIO, FileTypeByExtensionIgnoresLetterCase)
{
    // The leading dot is optional, but the extension must match as a whole: ".wav2" is not taken
    // for a WAV file. Unlisted and empty extensions share type 8 with FLAC and Ogg.
    const struct
    {
        const char* extension;
        int type;
    } cases[] = {
        { ".wav", 0 }, { ".WAV", 0 }, { "wav", 0 },  { ".mp3", 1 }, { ".Mp3", 1 }, { ".aif", 2 },  { ".AiFf", 2 },
        { ".mp4", 6 }, { ".M4A", 6 }, { ".flac", 8 }, { ".ogg", 8 }, { "", 8 },     { ".wav2", 8 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (AudioFileIO::getFileType (c.extension), c.type) << c.extension;
}

// Carries just a sample rate and a length, which is all the functions under test need; it has no
// stream, and reading from it fails.
struct FakeReader : juce::AudioFormatReader
{
    FakeReader (double rate, juce::int64 length) : juce::AudioFormatReader (nullptr, "fake")
    {
        sampleRate = rate;
        lengthInSamples = length;
    }
    bool readSamples (int* const*, int, int, juce::int64, int) override { return false; }
};

TEST (AudioFileIO, LengthInMicrosecondsIsTruncated)
{
    // One frame at 44100 Hz lasts 22.68 microseconds and gives 22. At 48000 Hz the 47 frames
    // beyond ten minutes add 979.17, hence 600000979. A rate of 0 gives a length of 0 instead of a
    // division by zero.
    EXPECT_EQ (AudioFileIO::getLengthMicroseconds (FakeReader (44100.0, 44100)), 1000000);
    EXPECT_EQ (AudioFileIO::getLengthMicroseconds (FakeReader (44100.0, 1)), 22);
    EXPECT_EQ (AudioFileIO::getLengthMicroseconds (FakeReader (48000.0, 48000 * 600 + 47)), 600000979);
    EXPECT_EQ (AudioFileIO::getLengthMicroseconds (FakeReader (0.0, 12345)), 0);
    EXPECT_EQ (AudioFileIO::getFileSampleRate (FakeReader (48000.0, 1)), 48000.0);
}

TEST (AudioFileIO, NoWriterForTypesItCannotWriteOrPathsItCannotMake)
{
    FixtureFolder folder;
    AudioFileIO io;
    io.setOutputFormat (44100.0, 2, 16);
    EXPECT_EQ (io.createWriterFor (folder.file ("mix.aiff")), nullptr);
    EXPECT_EQ (io.createWriterFor (folder.file ("mix.m4a")), nullptr);
    EXPECT_EQ (io.createWriterFor (folder.file ("mix.flac")), nullptr);
    // A missing parent folder is not created for the caller, and a path that is already a folder
    // is refused.
    EXPECT_EQ (io.createWriterFor (folder.file ("missing/mix.wav")), nullptr);
    folder.file ("folder.wav").createDirectory();
    EXPECT_EQ (io.createWriterFor (folder.file ("folder.wav")), nullptr);
    EXPECT_EQ (io.createWriterForType ("relative.wav", AudioFileIO::wavFile), nullptr);
    // The one entry counted is the directory folder.wav made above.
    EXPECT_EQ (folder.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1)
        << "nothing is left behind";
}

// Full-scale integers as a recording hands them over: every value a 16- or
// 24-bit file can hold, in a pattern that shows any lost or moved sample.
std::vector<std::vector<int>> recordedBlocks (int channels, int frames, int bits)
{
    std::vector<std::vector<int>> data ((size_t) channels, std::vector<int> ((size_t) frames));
    // The fixed seed gives the same samples on every call, so two recordings of equal length hold
    // the same data.
    juce::Random random (1234);
    // Samples sit at the top of a 32-bit integer, so the bits the file cannot hold are cleared:
    // for 16 bits 0x12345678 becomes 0x12340000. Left in, they would be lost on writing and the
    // comparison would fail.
    const int shift = 32 - bits;
    for (auto& channel : data)
        for (auto& v : channel)
            v = (int) ((juce::uint32) random.nextInt() >> shift << shift);
    return data;
}

// Feeds the data in steps of `block` frames and stops at the first write that fails. The last step
// may be shorter: 44433 frames in blocks of 1024 end with one of 401. There must be at least one
// channel, since the first one gives the length.
bool writeInBlocks (juce::AudioFormatWriter& writer, const std::vector<std::vector<int>>& data, int block)
{
    const int frames = (int) data[0].size();
    for (int pos = 0; pos < frames; pos += block)
    {
        std::vector<const int*> channels;
        for (auto& c : data)
            channels.push_back (c.data() + pos);
        // The writer takes no channel count; a null pointer ends the list.
        channels.push_back (nullptr);
        if (! writer.write (channels.data(), std::min (block, frames - pos)))
            return false;
    }
    return true;
}

TEST (AudioFileIO, WavWrittenInBlocksReadsBackBitExact)
{
    for (int bits : { 16, 24 })
    {
        FixtureFolder folder;
        // The upper-case extension also checks that the writer is chosen without regard to letter
        // case.
        const auto file = folder.file ("mix.WAV");
        const int frames = 44100 + 333;
        const auto data = recordedBlocks (2, frames, bits);

        AudioFileIO io;
        io.setOutputFormat (44100.0, 2, bits);
        {
            // The inner scope destroys the writer, which completes the file, before the reader
            // opens it.
            auto writer = io.createWriterFor (file);
            ASSERT_NE (writer, nullptr);
            ASSERT_TRUE (writeInBlocks (*writer, data, 1024));
        }

        std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (file));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, frames);
        EXPECT_EQ ((int) reader->bitsPerSample, bits);
        std::vector<int> left ((size_t) frames), right ((size_t) frames);
        int* dest[] = { left.data(), right.data() };
        ASSERT_TRUE (reader->read (dest, 2, 0, frames, false));
        EXPECT_EQ (left, data[0]) << bits << " bits";
        EXPECT_EQ (right, data[1]) << bits << " bits";
    }
}

// A writer as a recording makes it: 44.1 kHz, stereo, 16 bits.
std::unique_ptr<juce::AudioFormatWriter> recordingWriterFor (const juce::File& file)
{
    // The AudioFileIO is gone once this returns, so the writer has to work without it.
    AudioFileIO io;
    io.setOutputFormat (44100.0, 2, 16);
    return io.createWriterFor (file);
}

TEST (AudioFileIO, AnOlderFileStaysUntilTheNewOneIsComplete)
{
    FixtureFolder folder;
    const auto file = folder.file ("mix.wav");
    ASSERT_TRUE (file.replaceWithText ("the older recording"));

    auto writer = recordingWriterFor (file);
    ASSERT_NE (writer, nullptr);
    ASSERT_TRUE (writeInBlocks (*writer, recordedBlocks (2, 4096, 16), 512));
    // With all blocks written but the writer still open, the target must hold its old content.
    EXPECT_EQ (file.loadFileAsString(), "the older recording");

    writer.reset();
    std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 4096);
    // The first count skips hidden files and the second includes them, so a leftover temporary
    // file is noticed even if it is hidden.
    EXPECT_EQ (folder.getFolder().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (folder.getFolder().getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "no temporary file is left";
}

TEST (AudioFileIO, AnAbandonedWriterLeavesTheOlderFileAndNoTemporary)
{
    for (const char* name : { "mix.wav", "mix.mp3" })
    {
        FixtureFolder folder;
        const auto file = folder.file (name);
        ASSERT_TRUE (file.replaceWithText ("the older recording"));
        auto writer = recordingWriterFor (file);
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writeInBlocks (*writer, recordedBlocks (2, 8192, 16), 1024));
        // abandonWriter takes ownership, so the variable is empty afterwards and can hold the next
        // writer.
        AudioFileIO::abandonWriter (std::move (writer));
        EXPECT_EQ (file.loadFileAsString(), "the older recording") << name;
        EXPECT_EQ (folder.getFolder().getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << name;

        // Without an older file nothing is left at all.
        file.deleteFile();
        writer = recordingWriterFor (file);
        ASSERT_TRUE (writeInBlocks (*writer, recordedBlocks (2, 4096, 16), 1024));
        AudioFileIO::abandonWriter (std::move (writer));
        EXPECT_EQ (folder.getFolder().getNumberOfChildFiles (juce::File::findFiles, "*"), 0) << name;
    }
}

// The disk fills during the writer's last bytes (a file-size limit in a child
// process just below the finished file's size): finishing reports the failure
// and the older file stays byte for byte.
TEST (AudioFileIO, AFullDiskAtTheEndKeepsTheOlderFileAndReportsFailure)
{
    for (const char* name : { "mix.wav", "mix.mp3" })
    {
        FixtureFolder folder;
        const auto data = recordedBlocks (2, 3 * 44100, 16);
        // Success needs all three steps: a writer, every block written, and an OK from
        // finishWriter. A failure in the last bytes may show only in that final result.
        const auto record = [&] (const juce::File& file) {
            auto writer = recordingWriterFor (file);
            const bool written = writer != nullptr && writeInBlocks (*writer, data, 1024);
            return written && AudioFileIO::finishWriter (std::move (writer)).wasOk();
        };
        // A first recording without a limit measures the finished size. The prefix goes in front
        // of the name so that the extension, and with it the format, stays the same.
        const auto whole = folder.file (juce::String ("whole-") + name);
        ASSERT_TRUE (record (whole));
        const auto size = (rlim_t) whole.getSize();
        ASSERT_GT (size, 40000u);
        // Removed again so that the count at the end sees the target alone.
        whole.deleteFile();

        const auto target = folder.file (name);
        ASSERT_TRUE (target.replaceWithText ("the older recording"));
        // The size limit holds for the whole process, so it is set in a child and the test itself
        // can go on writing files.
        const pid_t pid = fork();
        if (pid == 0)
        {
            // By default this signal kills a process that exceeds the limit. Ignored, the write
            // fails with an error instead, as it does on a full disk.
            signal (SIGXFSZ, SIG_IGN);
            // 100 bytes short of the full size, so that nearly all of the file still fits and the
            // failure comes late.
            const rlimit limit { size - 100, size - 100 };
            setrlimit (RLIMIT_FSIZE, &limit);
            // Exit code 0 means the failure was reported, 3 that the cut-off file passed as
            // complete. _exit leaves at once, so the child runs neither the rest of the test nor
            // the destructor of the shared folder.
            _exit (record (target) ? 3 : 0);
        }
        ASSERT_GT (pid, 0);
        int status = 0;
        ASSERT_EQ (waitpid (pid, &status, 0), pid);
        // A child that died from a signal has no exit code to judge, so a crash cannot pass for a
        // reported failure.
        ASSERT_TRUE (WIFEXITED (status)) << name;
        EXPECT_EQ (WEXITSTATUS (status), 0) << name << ": the truncated file was reported complete";
        EXPECT_EQ (target.loadFileAsString(), "the older recording") << name;
        EXPECT_EQ (folder.getFolder().getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << name;
    }
}

// A sine of `frames` frames, written as a recording is: full-scale integers in blocks.
std::vector<std::vector<int>> sine (int channels, int frames, double rate, double hz)
{
    std::vector<std::vector<int>> data ((size_t) channels, std::vector<int> ((size_t) frames));
    // Each channel gets the same wave at half of full scale, so its root mean square is 0.5 / sqrt
    // (2), about 0.354.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            data[(size_t) c][(size_t) i] = (int) (0.5 * 2147483647.0 * std::sin (2.0 * M_PI * hz * i / rate));
    return data;
}

// Root mean square of a decoded stretch, full scale 1.0.
double rms (const juce::AudioBuffer<float>& b, int channel, int start, int n)
{
    return b.getRMSLevel (channel, start, n);
}

TEST (MP3AudioFormatWriter, KeepsTheSignalToTheLastFrame)
{
    // The encoder holds back more than a frame of look-ahead: without the final
    // flush the last 1152 to 2304 frames of every recording were lost.
    FixtureFolder folder;
    const auto file = folder.file ("mix.mp3");
    const int frames = 3 * 44100 + 123;
    AudioFileIO io;
    io.setOutputFormat (44100.0, 2, 16);
    {
        auto writer = io.createWriterFor (file);
        ASSERT_NE (writer, nullptr);
        EXPECT_EQ (writer->getFormatName(), "MP3 file");
        ASSERT_TRUE (writeInBlocks (*writer, sine (2, frames, 44100.0, 441.0), 1024));
    }

    std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ ((int) reader->numChannels, 2);
    // The decoded file may be longer than the input, because the codec adds delay and padding, but
    // never shorter.
    ASSERT_GE (reader->lengthInSamples, frames);

    const auto decodedFrames = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> decoded (2, decodedFrames);
    ASSERT_TRUE (reader->read (&decoded, 0, decodedFrames, 0, true, true));

    // Without a gapless tag the music starts after the codec's delay, so its
    // last frame lies at `frames` + delay: find the delay from the onset.
    int onset = 0;
    // At 441 Hz one period is 100 frames, and a sine of height 0.5 passes 0.05 within its first
    // two frames, so the onset lies very close to the true start.
    while (onset < decodedFrames && std::abs (decoded.getSample (0, onset)) < 0.05f)
        ++onset;
    ASSERT_LT (onset, 4000);
    // The 10 frames taken off place the end slightly early rather than late, and jmax keeps it
    // from falling below `frames` when the onset comes at once.
    const int end = frames + juce::jmax (0, onset - 10);
    ASSERT_LE (end, decodedFrames);
    const double expected = 0.5 / std::sqrt (2.0);
    // Four overlapping windows cover the stretch from 3072 to 512 frames before the end. If the
    // last 1152 frames were silent, 640 of the final window's 1024 would be empty and its level
    // would drop to about 0.22, far outside the tolerance.
    for (int ch = 0; ch < 2; ++ch)
        for (int window = end - 3 * 1024; window + 1024 <= end - 256; window += 512)
            EXPECT_NEAR (rms (decoded, ch, window, 1024), expected, 0.05) << "window at " << window << " of " << end;
}

TEST (MP3AudioFormatWriter, TellsTheEncoderItsRateAndChannels)
{
    FixtureFolder folder;
    const auto file = folder.file ("mono.mp3");
    const int frames = 2 * 48000;
    AudioFileIO io;
    // A rate and channel count other than the 44.1 kHz stereo used elsewhere show whether the
    // settings reach the encoder.
    io.setOutputFormat (48000.0, 1, 16);
    {
        auto writer = io.createWriterFor (file);
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writeInBlocks (*writer, sine (1, frames, 48000.0, 1000.0), 4096));
    }

    std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (AudioFileIO::getFileSampleRate (*reader), 48000.0);
    EXPECT_EQ ((int) reader->numChannels, 1);
    // 96000 frames at 48000 Hz last 2 seconds; the tolerance of 0.1 leaves 4800 frames for the
    // codec's delay and padding.
    EXPECT_NEAR ((double) reader->lengthInSamples / reader->sampleRate, 2.0, 0.1);

    // Still a 1000 Hz tone, not one played at the wrong speed: count zero crossings over one second.
    juce::AudioBuffer<float> decoded (1, 44100);
    ASSERT_TRUE (reader->read (&decoded, 0, 44100, 22050, true, false));
    int crossings = 0;
    for (int i = 1; i < 44100; ++i)
        crossings += (decoded.getSample (0, i - 1) < 0.0f) != (decoded.getSample (0, i) < 0.0f);
    EXPECT_NEAR (crossings, 2000, 4);
}
} // namespace
