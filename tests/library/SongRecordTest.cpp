/*
 * Checks the song record's rules: equality of whole records, filling in the audio format from the
 * file a record points to, and turning a sample rate into its integer field. The equality and rate
 * tests work on values alone. The format test builds real files in a folder under the home
 * directory, points records at them through location.path and location.name, calls readFormatInfo
 * and compares bits, rate and channels. It also switches the working folder of the process for a
 * moment, so the order of its last steps matters.
 */
#include "quicktypes.h"
#include "support/TestEnvironment.h"

#include "support/CommandFixtures.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <functional>

namespace
{
// A short WAV file with the given format in a temporary folder.
juce::File writeWav (const juce::File& file, double rate, int channels, int bits)
{
    file.getParentDirectory().createDirectory();
    // The output stream opens an existing file at its end, so leftovers of an earlier run would
    // stay in front of the new header.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer owns the stream once it is made. Its destructor completes the file when the
    // function returns, so callers get a finished WAV.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned int) channels, bits, {}, 0));
    juce::AudioBuffer<float> buffer (channels, 4410);
    buffer.clear();
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}
} // namespace

TEST (SongRecord, EqualityCoversEveryField)
{
    EXPECT_TRUE (songinfo_t() == songinfo_t());
    EXPECT_FALSE (songinfo_t() != songinfo_t());

    // Each entry starts from a default record, so one that set a field to its default would fail
    // below. That index and keyIndex can be tested with 0 shows that 0 is not their default.
    const std::function<void (songinfo_t&)> changes[] = {
        [] (songinfo_t& s) { s.inProgress = 1; },      [] (songinfo_t& s) { s.progress = 5; },
        [] (songinfo_t& s) { s.track = "a"; },         [] (songinfo_t& s) { s.artist = "a"; },
        [] (songinfo_t& s) { s.album = "a"; },         [] (songinfo_t& s) { s.comments = "a"; },
        [] (songinfo_t& s) { s.genre = "a"; },         [] (songinfo_t& s) { s.length = 1; },
        [] (songinfo_t& s) { s.beatoffset = 1; },      [] (songinfo_t& s) { s.beattime = 1.0; },
        [] (songinfo_t& s) { s.cuepoint = 1; },        [] (songinfo_t& s) { s.index = 0; },
        [] (songinfo_t& s) { s.location.path = "/"; }, [] (songinfo_t& s) { s.location.name = "x"; },
        [] (songinfo_t& s) { s.barVector = { 0 }; },   [] (songinfo_t& s) { s.peak = 1; },
        [] (songinfo_t& s) { s.keyIndex = 0; },        [] (songinfo_t& s) { s.keyName = "A Maj"; },
        [] (songinfo_t& s) { s.grooveMode = 1; },      [] (songinfo_t& s) { s.dateTimeCreated = "x"; },
        [] (songinfo_t& s) { s.bitsPerSample = 16; },  [] (songinfo_t& s) { s.sampleRate = 44100; },
        [] (songinfo_t& s) { s.numChannels = 2; },     [] (songinfo_t& s) { s.track = "A"; s.artist = ""; },
    };
    for (size_t i = 0; i < std::size (changes); ++i)
    {
        songinfo_t changed;
        changes[i] (changed);
        EXPECT_TRUE (changed != songinfo_t()) << "change " << i;
        songinfo_t copy (changed);
        EXPECT_TRUE (copy == changed) << "change " << i; // copies are whole, progress too
    }

    songinfo_t lower, upper;
    lower.track = "abc";
    upper.track = "ABC";
    EXPECT_TRUE (lower != upper); // case-sensitive

    // NaN differs from itself, so a record with a NaN beat time is unequal even to one filled the
    // same way.
    songinfo_t nanA, nanB;
    nanA.beattime = nanB.beattime = std::nan ("");
    EXPECT_TRUE (nanA != nanB);
}

TEST (SongRecord, FormatProbe)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("record probe");
    const auto wav = writeWav (folder.getChildFile ("mono 48k.wav"), 48000.0, 1, 24);
    // A compressed file delivers 44100 Hz samples; the record keeps the file's own rate.
    ASSERT_EQ (testing_support::runCommand ({ "lame", "--quiet", wav.getFullPathName(),
                                              folder.getChildFile ("48k.mp3").getFullPathName() }), 0)
        << "lame";

    // A 0 in bits, rate or channels means not set yet; the want fields hold what readFormatInfo
    // must leave behind.
    struct Case
    {
        const char* what;
        juce::String path, name;
        uint32_t bits, rate, channels;
        uint32_t wantBits, wantRate, wantChannels;
    };
    // The three fields are settled one by one. With the file gone, 0/48000/0 becomes 16/48000/2,
    // the fallbacks being 16 bits, 44100 Hz and 2 channels. With 32/0/6 and the 24-bit mono file,
    // just the rate comes from the file.
    const Case cases[] = {
        { "all set, file missing: untouched", "/nowhere", "gone.wav", 8, 22050, 1, 8, 22050, 1 },
        { "missing file: fallbacks, set field kept", "/nowhere", "gone.wav", 0, 48000, 0, 16, 48000, 2 },
        { "readable file", folder.getFullPathName(), "mono 48k.wav", 0, 0, 0, 24, 48000, 1 },
        { "folder with trailing slash", folder.getFullPathName() + "/", "mono 48k.wav", 0, 0, 0, 24, 48000, 1 },
        { "readable file, set fields kept", folder.getFullPathName(), "mono 48k.wav", 32, 0, 6, 32, 48000, 6 },
        { "compressed file at 48 kHz", folder.getFullPathName(), "48k.mp3", 0, 0, 0, 16, 48000, 1 },
        { "a folder is not a file", folder.getParentDirectory().getFullPathName(), folder.getFileName(), 0, 0, 0, 16, 44100, 2 },
    };
    for (const auto& c : cases)
    {
        songinfo_t s;
        s.location.path = c.path.toStdString();
        s.location.name = c.name.toStdString();
        s.bitsPerSample = c.bits;
        s.sampleRate = c.rate;
        s.numChannels = c.channels;
        s.readFormatInfo();
        EXPECT_EQ (s.bitsPerSample, c.wantBits) << c.what;
        EXPECT_EQ (s.sampleRate, c.wantRate) << c.what;
        EXPECT_EQ (s.numChannels, c.wantChannels) << c.what;
    }

    // An empty folder: the bare name is looked up in the working folder.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    // This affects the whole process, so the earlier folder is remembered first and put back
    // before this one is deleted.
    folder.setAsCurrentWorkingDirectory();
    songinfo_t bare;
    bare.location.name = "mono 48k.wav";
    bare.readFormatInfo();
    EXPECT_EQ (bare.sampleRate, 48000u);
    EXPECT_EQ (bare.numChannels, 1u);
    previous.setAsCurrentWorkingDirectory();
    folder.deleteRecursively();
}

TEST (SongRecord, SampleRateField)
{
    // The fraction is cut off, not rounded, and values outside the field's range stop at its ends:
    // 5e9 gives 4294967295, the largest 32-bit value. NaN gives 0.
    const std::pair<double, uint32_t> cases[] = {
        { 44100.0, 44100u }, { 44100.9, 44100u }, { -5.0, 0u }, { 0.0, 0u }, { 5e9, 4294967295u }, { std::nan (""), 0u },
    };
    for (auto [rate, field] : cases)
        EXPECT_EQ (sampleRateField (rate), field) << rate;
}
