// Broken song files give a refused reader or a clean end: never a crash, a
// hang or a read outside the file's memory (run once under AddressSanitizer).
#include "library/audio/AudioFormatRegistry.h"
#include "library/audio/CoreAudioFormat.h"
#include "library/audio/ResamplingDecoder.h"
#include "library/audio/ThreadedInputStream.h"
#include "support/CommandFixtures.h"

#include <gtest/gtest.h>

using testing_support::FixtureFolder;

namespace
{
// What opening the file through the registry must give. With `either`, both answers pass, but the
// read-ahead stream must still give the same answer as the file did.
enum class Expect
{
    refused,
    opened,
    either
};

// One row of the table. The extension in `file` matters as much as the bytes, because the second
// half of the test picks its format by it.
struct BrokenCase
{
    const char* name;
    const char* file;
    const char* madeFrom;  // a good file of this name, or none
    // Edits the bytes in place. Without `madeFrom` it is handed an empty block, so it has to
    // supply the whole content itself.
    std::function<void (juce::MemoryBlock&)> breakIt;
    Expect expect;
};

// The minimum keeps a block shorter than `bytes` as it is, where a plain setSize would grow it.
void keepFirst (juce::MemoryBlock& data, size_t bytes) { data.setSize (std::min (bytes, data.getSize())); }

// Overwrites up to `bytes` bytes from `from`, stopping at the end of the block. The fixed seed
// gives the same damage on every run.
void scribble (juce::MemoryBlock& data, size_t from, size_t bytes)
{
    juce::Random random (99);
    for (size_t i = from; i < std::min (from + bytes, data.getSize()); ++i)
        data[i] = (char) random.nextInt (256);
}

// A WAV whose data chunk claims a hundred times what follows it.
void lieAboutTheLength (juce::MemoryBlock& data)
{
    auto* bytes = static_cast<char*> (data.getData());
    // Starts behind the 12 bytes of RIFF, size and WAVE. The bound keeps both the four-letter id
    // and the length after it inside the block.
    for (size_t i = 12; i + 8 <= data.getSize(); ++i)
        if (std::memcmp (bytes + i, "data", 4) == 0)
        {
            const auto real = juce::ByteOrder::littleEndianInt (bytes + i + 4);
            // Three seconds of 16-bit stereo are 529200 bytes, so the claim becomes 52920000, well
            // within 32 bits. The swap keeps the field little-endian in memory on any host.
            const auto claimed = juce::ByteOrder::swapIfBigEndian ((juce::uint32) real * 100u);
            std::memcpy (bytes + i + 4, &claimed, 4);
            return;
        }
}

// An AIFF header alone (38 bytes, no sound data) claiming `frames` stereo
// frames at 44.1 kHz of `bits` bits each.
void craftedAiff (juce::MemoryBlock& data, short bits, int frames)
{
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    // Counts the bytes after this field: 4 for AIFF, 8 for the COMM id and size, 18 for the COMM
    // body. That is the 38 bytes of the file less the first 8.
    out.writeIntBigEndian (30);
    out.write ("AIFFCOMM", 8);
    out.writeIntBigEndian (18);
    out.writeShortBigEndian (2);
    out.writeIntBigEndian (frames);
    out.writeShortBigEndian (bits);
    // 44100 as an 80-bit extended float: the exponent 0x400E less the bias 16383 is 15, and the
    // mantissa starts with 0xAC44, which is 44100 with its top bit set.
    const uint8_t rate44100[10] = { 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 };
    out.write (rate44100, sizeof (rate44100));
    data = out.getMemoryBlock();
}

// Where an M4A keeps its index decides what half a file is worth: good.m4a has it behind the sound
// data, so the cut loses it and the file is refused, while fast.m4a has it in front and still
// opens. Cases with an empty `breakIt` test only the mismatch between extension and content.
const BrokenCase brokenCases[] = {
    { "AiffOneBitSamples", "onebit.aiff", nullptr, [] (auto& d) { craftedAiff (d, 1, 45 * 44100); }, Expect::refused },
    { "AiffNegativeSampleSize", "negative.aiff", nullptr, [] (auto& d) { craftedAiff (d, -8, 45 * 44100); }, Expect::refused },
    { "AiffClaimingMoreThanItHolds", "claims.aiff", nullptr, [] (auto& d) { craftedAiff (d, 16, 45 * 44100); }, Expect::refused },
    { "WavNamedMp3", "really-wav.mp3", "good.wav", [] (auto&) {}, Expect::refused },
    { "WavNamedM4a", "really-wav.m4a", "good.wav", [] (auto&) {}, Expect::refused },
    { "HeaderlessPcmNamedMp3", "raw.mp3", "good.wav", [] (auto& d) { d.removeSection (0, 44); }, Expect::refused },
    { "EmptyMp3", "empty.mp3", nullptr, [] (auto& d) { d.setSize (0); }, Expect::refused },
    { "EmptyM4a", "empty.m4a", nullptr, [] (auto& d) { d.setSize (0); }, Expect::refused },
    { "EmptyWav", "empty.wav", nullptr, [] (auto& d) { d.setSize (0); }, Expect::refused },
    { "TextNamedM4a", "text.m4a", nullptr, [] (auto& d) { d.replaceAll ("just some text, no audio\n", 25); }, Expect::refused },
    { "TextNamedMp3", "text.mp3", nullptr, [] (auto& d) { d.replaceAll ("just some text, no audio\n", 25); }, Expect::refused },
    { "RandomBytesNamedMp3", "noise.mp3", nullptr, [] (auto& d) { d.setSize (30000); scribble (d, 0, 30000); }, Expect::either },
    { "Mp3CutMidFrame", "cut.mp3", "good.mp3", [] (auto& d) { keepFirst (d, d.getSize() * 3 / 5 + 77); }, Expect::opened },
    { "Mp3FirstHundredBytes", "stub.mp3", "good.mp3", [] (auto& d) { keepFirst (d, 100); }, Expect::either },
    { "Mp3ScribbledMiddle", "scribbled.mp3", "good.mp3", [] (auto& d) { scribble (d, d.getSize() / 2, 8000); }, Expect::opened },
    { "M4aCutBeforeItsIndex", "cut.m4a", "good.m4a", [] (auto& d) { keepFirst (d, d.getSize() / 2); }, Expect::refused },
    { "M4aIndexFirstCutMidData", "cutfast.m4a", "fast.m4a", [] (auto& d) { keepFirst (d, d.getSize() / 2); }, Expect::opened },
    { "M4aScribbledData", "scribbled.m4a", "fast.m4a", [] (auto& d) { scribble (d, d.getSize() / 2, 8000); }, Expect::opened },
    { "M4aScribbledIndex", "badindex.m4a", "fast.m4a", [] (auto& d) { scribble (d, 40, 600); }, Expect::either },
    { "M4aHeaderBoxOnly", "ftyp.m4a", "good.m4a", [] (auto& d) { keepFirst (d, 32); }, Expect::refused },
    { "WavLyingHeader", "lying.wav", "good.wav", lieAboutTheLength, Expect::either },
    { "WavCutMidHeader", "cut.wav", "good.wav", [] (auto& d) { keepFirst (d, 30); }, Expect::refused },
    { "Mp3NamedM4a", "really-mp3.m4a", "good.mp3", [] (auto&) {}, Expect::opened },
    { "M4aNamedMp3", "really-m4a.mp3", "good.m4a", [] (auto&) {}, Expect::opened },
};

// GoogleTest finds this by argument lookup and prints the name in failures instead of the bytes of
// the struct.
void PrintTo (const BrokenCase& c, std::ostream* os) { *os << c.name; }

// GoogleTest builds a new fixture object for each case, so each one has its own FixtureFolder and
// makes its good file anew.
class BrokenAudioInput : public testing::TestWithParam<BrokenCase>
{
protected:
    FixtureFolder folder;

    juce::File goodFile (const juce::String& name)
    {
        // Made for every name, since both encoders take it as their input.
        const auto wav = folder.make ("good.wav", { "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "%OUT%", "synth",
                                                    "3", "pinknoise", "vol", "0.4" });
        if (name == "good.mp3")
            return folder.make (name, { "lame", "--quiet", "-V", "3", wav.getFullPathName(), "%OUT%" });
        if (name == "good.m4a")
            return folder.make (name, { "ffmpeg", "-v", "error", "-i", wav.getFullPathName(), "-c:a", "aac", "%OUT%" });
        if (name == "fast.m4a")
            return folder.make (name, { "ffmpeg", "-v", "error", "-i", wav.getFullPathName(), "-c:a", "aac",
                                        "-movflags", "+faststart", "%OUT%" });
        // Any name not matched above ends here too, so a misspelt `madeFrom` would silently yield
        // the WAV.
        return wav;
    }

    juce::File makeBroken (const BrokenCase& c)
    {
        juce::MemoryBlock data;
        if (c.madeFrom != nullptr)
        {
            // EXPECT rather than ASSERT, which can't be used in a function that returns a value.
            EXPECT_TRUE (goodFile (c.madeFrom).loadFileAsData (data));
        }
        c.breakIt (data);
        const auto file = folder.file (c.file);
        // appendData adds to what is there, so an old file has to go first. Creating it explicitly
        // makes the empty cases exist on disk as files of zero bytes.
        file.deleteFile();
        EXPECT_TRUE (file.create().wasOk() && file.appendData (data.getData(), data.getSize()));
        return file;
    }
};

// Reads everything the reader claims (up to twenty minutes) in blocks, and
// some stretches out of order.
void readAll (juce::AudioFormatReader& reader)
{
    // The cap bounds the time a false header can cost. The lying WAV claims 13230000 frames, five
    // minutes, and so stays under it. Blocks are read whole, so the last one usually runs past the
    // claimed end.
    const auto length = juce::jmin<juce::int64> (reader.lengthInSamples, 20 * 60 * 44100);
    juce::AudioBuffer<float> buffer ((int) juce::jmax (1u, reader.numChannels), 65536);
    for (juce::int64 pos = 0; pos < length; pos += buffer.getNumSamples())
        reader.read (&buffer, 0, buffer.getNumSamples(), pos, true, true);
    // The remainder keeps the sign of the random number, so positions fall before the start as
    // well as up to 10000 frames past the length read above. The lower bound of 1 prevents a
    // division by zero.
    juce::Random random (5);
    for (int i = 0; i < 20; ++i)
        reader.read (&buffer, 0, 4096, random.nextInt64() % juce::jmax<juce::int64> (1, length + 10000), true, true);
}

TEST_P (BrokenAudioInput, GivesARefusedReaderOrACleanEnd)
{
    const auto& c = GetParam();
    const auto file = makeBroken (c);

    std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (file));
    if (c.expect == Expect::refused)
    {
        EXPECT_EQ (reader, nullptr);
    }
    if (c.expect == Expect::opened)
    {
        EXPECT_NE (reader, nullptr);
    }
    if (reader != nullptr)
    {
        EXPECT_GT (reader->sampleRate, 0.0);
        readAll (*reader);
    }

    // The analysis reads through the read-ahead stream: the same answers there.
    if (auto* format = getAudioFormatManager().findFormatForFileExtension (file.getFileExtension()))
    {
        // The `true` given to createReaderFor below has the format delete this stream if it
        // refuses it; otherwise the reader owns it.
        auto* stream = new ThreadedInputStream (file.createInputStream().release(), 4194304, true);
        std::unique_ptr<juce::AudioFormatReader> buffered (format->createReaderFor (stream, true));
        // Compares only whether each route opened the file, which also holds the `either` cases to
        // one answer.
        EXPECT_EQ (buffered != nullptr, reader != nullptr);
        if (buffered != nullptr)
            readAll (*buffered);
    }
}

// The case names become parts of test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P (Files, BrokenAudioInput, testing::ValuesIn (brokenCases),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace

namespace
{
// A decoder whose header claims far more frames than any song holds.
class HugeLengthDecoder final : public CompressedDecoder
{
public:
    HugeLengthDecoder()
    {
        sampleRate = 48000;
        numChannels = 2;
        sampleFormat = AV_SAMPLE_FMT_S32;
        // About 9.2e15 frames. It fits in 64 bits itself, but multiplied by 44100 it would not.
        lengthInFrames = std::numeric_limits<int64_t>::max() / 1000;
    }
    int decodeNext (const uint8_t* const*&) override { return 0; }
    bool seek (int64_t) override { return true; }
};
} // namespace

// The length at the output rate is rescaled without overflowing.
TEST (ResamplingDecoder, RescalesAHugeClaimedLength)
{
    const auto claimed = std::numeric_limits<int64_t>::max() / 1000;
    ResamplingDecoder decoder (std::make_unique<HugeLengthDecoder>(), 44100);
    ASSERT_TRUE (decoder.isOk());
    EXPECT_GT (decoder.getLengthInFrames(), 0);
    // Expects about 8.47e15 frames. The tolerance of a million frames, some 23 seconds, leaves
    // room for rounding, as doubles no longer hold every integer at this size.
    EXPECT_NEAR ((double) decoder.getLengthInFrames(), (double) claimed * 44100.0 / 48000.0, 1.0e6);
}
