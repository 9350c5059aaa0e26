// Song files of every readable kind, made at test time, read through the song
// format registry and compared with FFmpeg's own decode at ten seek points.
#include "library/audio/AudioFileIO.h"
#include "library/audio/AudioFormatRegistry.h"
#include "library/audio/CoreAudioFormat.h"
#include "support/CommandFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::FixtureFolder;

namespace
{
constexpr double sourceSeconds = 4.5;

struct ReadCase
{
    const char* name;
    const char* file;
    int sourceRate, sourceChannels, sourceBits;
    std::vector<const char*> encode;  // "%IN%" = the sox-made WAV, "%OUT%" = the file; empty: the WAV itself
    const char* expectedFormat;
    bool exactSamples;                // PCM: bit-exact
    bool exactLength;                 // length equals the source's
    double tolerance;                 // largest difference from FFmpeg's decode, full scale 1.0
};

void PrintTo (const ReadCase& c, std::ostream* os) { *os << c.name; }

// MP3: mpg123 and FFmpeg are two decoders of one bitstream and agree to about
// 1e-6. AAC: the same decoder, so exact, once its noise substitution is off
// (it draws random numbers, which a decoder after a seek draws differently).
const ReadCase readCases[] = {
    { "Wav16Stereo44k", "a.wav", 44100, 2, 16, {}, "WAV file", true, true, 0.0 },
    { "Wav24Mono48k", "a.wav", 48000, 1, 24, {}, "WAV file", true, true, 0.0 },
    { "Aiff16Stereo44k", "a.aiff", 44100, 2, 16, { "sox", "%IN%", "%OUT%" }, "AIFF file", true, true, 0.0 },
    { "Mp3CbrStereo44k", "a.mp3", 44100, 2, 16, { "lame", "--quiet", "-b", "192", "%IN%", "%OUT%" },
      CoreAudioFormat::formatName, false, true, 4.0e-6 },
    { "Mp3VbrStereo44k", "a.mp3", 44100, 2, 16, { "lame", "--quiet", "-V", "2", "%IN%", "%OUT%" },
      CoreAudioFormat::formatName, false, true, 4.0e-6 },
    { "Mp3VbrNoXingStereo44k", "a.mp3", 44100, 2, 16, { "lame", "--quiet", "-t", "-V", "4", "%IN%", "%OUT%" },
      CoreAudioFormat::formatName, false, false, 4.0e-6 },
    { "Mp3CbrMono44k", "a.mp3", 44100, 1, 16, { "lame", "--quiet", "-b", "96", "%IN%", "%OUT%" },
      CoreAudioFormat::formatName, false, true, 4.0e-6 },
    { "Mp3Stereo48k", "a.mp3", 48000, 2, 16, { "lame", "--quiet", "-b", "160", "%IN%", "%OUT%" },
      CoreAudioFormat::formatName, false, false, 4.0e-6 },
    { "AacStereo44k", "a.m4a", 44100, 2, 16, { "ffmpeg", "-v", "error", "-i", "%IN%", "-c:a", "aac", "-aac_pns", "0", "-b:a", "160k", "%OUT%" },
      CoreAudioFormat::formatName, false, true, 4.0e-6 },
    { "AacMono48k", "a.m4a", 48000, 1, 16, { "ffmpeg", "-v", "error", "-i", "%IN%", "-c:a", "aac", "-aac_pns", "0", "-b:a", "96k", "%OUT%" },
      CoreAudioFormat::formatName, false, false, 4.0e-6 },
    { "AacStereo48kAsMp4", "a.mp4", 48000, 2, 16, { "ffmpeg", "-v", "error", "-i", "%IN%", "-c:a", "aac", "-aac_pns", "0", "%OUT%" },
      CoreAudioFormat::formatName, false, false, 4.0e-6 },
};

class CompressedRead : public testing::TestWithParam<ReadCase>
{
protected:
    FixtureFolder folder;

    juce::File makeSource (const ReadCase& c)
    {
        // Noise with a tone: any shift of a sample shows.
        return folder.make ("source.wav", { "sox", "-n", "-r", juce::String (c.sourceRate), "-c",
                                            juce::String (c.sourceChannels), "-b", juce::String (c.sourceBits),
                                            "%OUT%", "synth", juce::String (sourceSeconds), "pinknoise", "vol", "0.4" });
    }

    juce::File makeFile (const ReadCase& c, const juce::File& source)
    {
        if (c.encode.empty())
            return source;
        juce::StringArray command;
        for (auto* a : c.encode)
            command.add (juce::String (a).replace ("%IN%", source.getFullPathName()));
        return folder.make (c.file, command);
    }

    // FFmpeg's decode of the whole file as 32-bit integers at 44100 Hz (or the file's rate for PCM).
    std::vector<int32_t> referenceDecode (const juce::File& file, bool keepRate)
    {
        juce::StringArray command { "ffmpeg", "-v", "error", "-i", file.getFullPathName(), "-f", "s32le" };
        if (! keepRate)
            command.addArray ({ "-ar", "44100" });
        command.add ("%OUT%");
        return testing_support::readRawInt32 (folder.make ("reference.raw", command));
    }
};

TEST_P (CompressedRead, MatchesReferenceDecodeAtTenSeekPoints)
{
    const auto& c = GetParam();
    const auto source = makeSource (c);
    ASSERT_TRUE (source.existsAsFile());
    const auto file = makeFile (c, source);
    ASSERT_TRUE (file.existsAsFile()) << "the fixture could not be made";

    std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), juce::String (c.expectedFormat));

    const bool pcm = c.exactSamples;
    const int deliveredRate = pcm ? c.sourceRate : 44100;
    EXPECT_EQ (reader->sampleRate, deliveredRate);
    EXPECT_EQ (AudioFileIO::getFileSampleRate (*reader), c.sourceRate);
    EXPECT_EQ ((int) reader->numChannels, c.sourceChannels);
    EXPECT_FALSE (reader->usesFloatingPointData);

    const auto sourceFrames = (juce::int64) std::llround (sourceSeconds * c.sourceRate);
    const auto expectedFrames = pcm || c.sourceRate == 44100 ? sourceFrames
                                                              : (juce::int64) std::llround (sourceSeconds * 44100);
    if (c.exactLength)
    {
        EXPECT_EQ (reader->lengthInSamples, sourceFrames);
    }
    else
    {
        EXPECT_NEAR ((double) reader->lengthInSamples, (double) expectedFrames, 0.02 * expectedFrames);
    }

    const auto reference = referenceDecode (file, pcm);
    const int channels = c.sourceChannels;
    const auto referenceFrames = (juce::int64) reference.size() / channels;
    ASSERT_GE (referenceFrames, reader->lengthInSamples - 2);
    if (! c.exactLength && c.sourceRate == 44100)
    {
        EXPECT_EQ (reader->lengthInSamples, referenceFrames); // a scan finds every frame
    }

    // Out of order, inside the first frames, across frame borders, and up to the end.
    const auto length = reader->lengthInSamples;
    const juce::int64 points[] = { 0, 1000, length / 2 + 577, 1151, 44100, length / 3, 1152 * 7 + 5, length - 4096,
                                   2047, length / 5 * 4 + 3 };
    constexpr int block = 2048;
    juce::HeapBlock<int> left (block), right (block);
    int* dest[] = { left.get(), right.get() };

    double worst = 0.0;
    for (auto start : points)
    {
        ASSERT_TRUE (reader->read (dest, channels, start, block, false));
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < block && start + i < length; ++i)
            {
                const auto expected = reference[(size_t) ((start + i) * channels + ch)];
                const auto got = dest[ch][i];
                if (pcm)
                {
                    ASSERT_EQ (got, expected) << "frame " << start + i << " channel " << ch;
                }
                worst = std::max (worst, std::abs ((double) got - (double) expected) / 2147483648.0);
            }
    }
    EXPECT_LE (worst, c.tolerance) << "largest difference from FFmpeg's decode";
    RecordProperty ("largest_difference", juce::String (worst, 8).toStdString());
}

INSTANTIATE_TEST_SUITE_P (Files, CompressedRead, testing::ValuesIn (readCases),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
