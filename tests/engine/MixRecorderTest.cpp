/*
 * Records tones through MixRecorder::record() and judges the files with independent tools: ffprobe
 * for format and tags, mutagen for tags again, and ffmpeg to decode the audio. ToneSource keeps
 * what it rendered, so decoded samples can be compared with it, while Progress notes each
 * percentage and can ask for a cancel. Success yields a song record. Cancelling or failing yields
 * null and must leave the folder as it was, and only failures raise an alert.
 */
#include "common/AppFolders.h"
#include "engine/MixRecorder.h"
#include "library/analysis/Functor.h"
#include "common/TextBridge.h"
#include "common/Settings.h"
#include "engine/AudioDevice.h"
#include "support/CommandFixtures.h"
#include "support/TestAudioDevice.h"
#include "support/ToneRenderSource.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace testing_support;

namespace
{
// Cancels once the percent reaches `cancelAt`; records what it was told.
class Progress : public Functor
{
public:
    // The default of 1000 lies beyond any real percentage, so such a recording is not cancelled.
    explicit Progress (int cancelAtPercent = 1000) : cancelAt (cancelAtPercent) {}
    bool operator() (int percent) override
    {
        percents.push_back (percent);
        // Once set, the flag stays set, so a Progress that has cancelled cannot be used for
        // another recording.
        cancelled = cancelled || percent >= cancelAt;
        return cancelled;
    }
    bool shouldCancel() override { return cancelled; }

    int cancelAt;
    bool cancelled = false;
    std::vector<int> percents;
};

// Returns the requested entries as key=value lines without section wrappers, which is the form
// probeValue() expects. Error output is not captured.
juce::String probe (const juce::File& file, const juce::String& entries)
{
    juce::String out;
    runCommand ({ "ffprobe", "-v", "error", "-show_entries", entries, "-of", "default=noprint_wrappers=1", file.getFullPathName() },
                &out, juce::ChildProcess::wantStdOut);
    return out;
}

juce::String probeValue (const juce::String& probed, const juce::String& key)
{
    // The "=" is part of the match, so looking up "duration" does not pick up a "duration_ts"
    // line. A missing key gives an empty string, which reads as 0 when converted to a number.
    for (auto line : juce::StringArray::fromLines (probed))
        if (line.startsWith (key + "="))
            return line.fromFirstOccurrenceOf ("=", false, false);
    return {};
}

// Decodes a file with ffmpeg to 16-bit stereo at 44.1 kHz, full scale 1.0.
juce::AudioBuffer<float> decodeWithFfmpeg (const juce::File& file, const FixtureFolder& folder)
{
    const auto raw = folder.make ("decoded.raw", { "ffmpeg", "-v", "error", "-y", "-i", file.getFullPathName(), "-f", "s16le",
                                                   "-ac", "2", "-ar", "44100", "%OUT%" });
    juce::MemoryBlock data;
    raw.loadFileAsData (data);
    // A frame is four bytes: two channels of 16 bits, interleaved as left, right.
    const auto frames = (int) (data.getSize() / 4);
    juce::AudioBuffer<float> b (2, frames);
    auto* s = static_cast<const int16_t*> (data.getData());
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            b.setSample (c, i, (float) s[2 * i + c] / 32768.0f);
    return b;
}

// Title, artist and album as mutagen (Debian's python3-mutagen) reads them.
juce::String mutagenTags (const juce::File& file)
{
    juce::String out;
    // A missing tag is printed as "?" and its key, so a failed comparison shows which one is
    // absent.
    runCommand ({ "/usr/bin/python3", "-c",
                  "import sys, mutagen\nt = mutagen.File(sys.argv[1]).tags\n"
                  "print('|'.join(str(t[k].text[0]) if k in t else '?' + k for k in ('TIT2', 'TPE1', 'TALB')))",
                  file.getFullPathName() },
                &out);
    return out.trim();
}

// Compares n frames of a, starting at aStart, with the first n of b. The result is 1 for the same
// waveform at any positive volume and near 0 for unrelated audio. Both inputs must be long enough,
// as no range is checked.
double correlation (const juce::AudioBuffer<float>& a, int aStart, const std::vector<float> (&b)[2], int n)
{
    double ab = 0, aa = 0, bb = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
        {
            const double x = a.getSample (c, aStart + i), y = b[c][(size_t) i];
            ab += x * y;
            aa += x * x;
            bb += y * y;
        }
    // The tiny term avoids dividing by zero when either side is silent.
    return ab / std::sqrt (aa * bb + 1e-30);
}

MixRecorder::Request request (const juce::File& file, double length, int blockSize = MixRecorder::maxBlockSize)
{
    MixRecorder::Request r;
    r.output = file;
    r.artist = "DJ Tester";
    r.blockSize = blockSize;
    r.lengthSeconds = length;
    return r;
}
} // namespace

TEST (MixRecorder, BlockSizeAndPercent)
{
    // A device buffer above 1024 is capped, a smaller one is used as it is, and 0, meaning no
    // usable size, becomes 1024.
    const std::pair<int, int> blockCases[] = { { 512, 512 }, { 2048, 1024 }, { 1024, 1024 }, { 64, 64 }, { 0, 1024 } };
    for (auto [device, expected] : blockCases)
        EXPECT_EQ (MixRecorder::blockSizeForDeviceBuffer (device), expected) << device;
    EXPECT_EQ (MixRecorder::getRecordBlockSize(), 1024); // no device here

    // A mix of zero length counts as complete, which avoids a division by zero.
    EXPECT_EQ (MixRecorder::percentDone (0.0, 0.0), 100);
    EXPECT_EQ (MixRecorder::percentDone (5.0, 10.0), 50);
    // The last block usually runs past the end, here by about 1024 / 44100 = 0.0232 s, and must
    // still report 100.
    EXPECT_EQ (MixRecorder::percentDone (10.0232, 10.0), 100);
}

TEST (MixRecorder, BlocksFollowTheDeviceBufferUpTo1024)
{
    Settings::initSettings();
    for (auto [deviceBuffer, expected] : { std::pair { 512, 512 }, { 2048, 1024 } })
    {
        TestDeviceSpec spec;
        spec.name = "Card";
        spec.bufferSizes = { deviceBuffer };
        spec.defaultBufferSize = deviceBuffer;
        // Made anew for each buffer size, so every pass opens a device that offers only that size.
        ScopedTestAudioDevices devices ({ spec });
        startAudioDevice();
        ASSERT_TRUE (waitForAudioDeviceOpen (5000));
        EXPECT_EQ (MixRecorder::getRecordBlockSize(), expected) << deviceBuffer;
    }
    Settings::shutdownSettings();
}

TEST (MixRecorder, WavHoldsWholeBlocksToOneBlockPastTheEndWithTagsAndExactSamples)
{
    ScopedScriptedDialogs dialogs;
    FixtureFolder folder;
    const auto file = folder.file ("My Mix.wav");
    for (int blockSize : { 512, 1024 })
    {
        ToneSource source;
        Progress progress;
        const double length = 2.5;
        auto info = MixRecorder::record (source, request (file, length, blockSize), progress);
        ASSERT_NE (info, nullptr);
        EXPECT_EQ (source.blockSizes, std::set<int> { blockSize });
        EXPECT_TRUE (dialogs->alerts.empty());
        EXPECT_EQ (progress.percents.back(), 100);

        // 2.5 s is 110250 frames. Rounded up to whole blocks that is 216 * 512 or 108 * 1024, both
        // 110592.
        const auto expectedFrames = (int) std::ceil (length * 44100.0 / blockSize) * blockSize;
        EXPECT_EQ (source.position, expectedFrames);
        const auto probed = probe (file, "stream=sample_rate,channels,bits_per_sample,duration_ts:format_tags=title,artist,album");
        EXPECT_EQ (probeValue (probed, "sample_rate"), "44100") << probed;
        EXPECT_EQ (probeValue (probed, "channels"), "2");
        EXPECT_EQ (probeValue (probed, "bits_per_sample"), "16");
        EXPECT_EQ (probeValue (probed, "duration_ts").getIntValue(), expectedFrames);
        EXPECT_GE (expectedFrames, length * 44100.0);
        // With the check above, this limits the overrun to less than one block: 342 frames in both
        // passes.
        EXPECT_LT (expectedFrames, length * 44100.0 + blockSize);
        EXPECT_EQ (probeValue (probed, "TAG:title"), "My Mix.wav");
        EXPECT_EQ (probeValue (probed, "TAG:artist"), "DJ Tester");
        EXPECT_EQ (probeValue (probed, "TAG:album"), "Quillmoor Torvo!");
        EXPECT_EQ (mutagenTags (file), "My Mix.wav|DJ Tester|Quillmoor Torvo!");

        EXPECT_EQ (fromWxString (info->track), "My Mix.wav");
        EXPECT_EQ (fromWxString (info->album), "Quillmoor Torvo!");
        EXPECT_EQ (fromWxString (info->location.name), "My Mix.wav");
        EXPECT_EQ (fromWxString (info->location.path), folder.getFolder().getFullPathName());
        // The length is in microseconds and follows the frames written, not the length requested:
        // 110592 frames give 2507755.
        EXPECT_EQ (info->length, (juce::int64) ((double) expectedFrames / 44100.0 * 1.0e6));
        EXPECT_FALSE (fromWxString (info->dateTimeCreated).isEmpty());

        const auto decoded = decodeWithFfmpeg (file, folder);
        ASSERT_EQ (decoded.getNumSamples(), expectedFrames);
        float worst = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < expectedFrames; ++i)
                worst = std::max (worst, std::abs (decoded.getSample (c, i) - source.rendered[c][(size_t) i]));
        // One step of a 16-bit sample is 1 / 32768, so nothing beyond the rounding to 16 bits is
        // tolerated.
        EXPECT_LE (worst, 1.0f / 32768.0f) << "the file holds the rendered samples to the last bit";
    }
}

TEST (MixRecorder, Mp3DecodesToTheSameMusicWithTagsAndItsLength)
{
    ScopedScriptedDialogs dialogs;
    FixtureFolder folder;
    const auto file = folder.file ("mix.mp3");
    ToneSource source;
    Progress progress;
    auto info = MixRecorder::record (source, request (file, 4.0), progress);
    ASSERT_NE (info, nullptr);

    const auto probed = probe (file, "stream=sample_rate,channels:format=duration:format_tags=title,artist,album");
    EXPECT_EQ (probeValue (probed, "sample_rate"), "44100") << probed;
    EXPECT_EQ (probeValue (probed, "channels"), "2");
    EXPECT_EQ (probeValue (probed, "TAG:title"), "mix.mp3");
    EXPECT_EQ (probeValue (probed, "TAG:artist"), "DJ Tester");
    EXPECT_EQ (probeValue (probed, "TAG:album"), "Quillmoor Torvo!");
    const double probedSeconds = probeValue (probed, "duration").getDoubleValue();
    // An MP3 frame lasts 1152 / 44100 = 0.026 s, so the tolerance allows for about two frames of
    // padding.
    EXPECT_NEAR ((double) info->length / 1.0e6, probedSeconds, 0.06);

    EXPECT_EQ (mutagenTags (file), "mix.mp3|DJ Tester|Quillmoor Torvo!");

    // The same music to its last second, once the encoder's delay is found.
    const auto decoded = decodeWithFfmpeg (file, folder);
    // Leaves out the final quarter second, so there is room to shift the comparison by the
    // encoder's delay.
    const int n = (int) source.position - 44100 / 4;
    ASSERT_GT (decoded.getNumSamples(), n);
    double best = 0.0;
    // Tries every delay below 3000 frames, about 68 ms, and keeps the best match. The second
    // condition keeps the compared range inside the decoded audio.
    for (int lag = 0; lag < 3000 && lag + n <= decoded.getNumSamples(); ++lag)
        best = std::max (best, correlation (decoded, lag, source.rendered, n));
    EXPECT_GE (best, 0.98);
}

TEST (MixRecorder, CancelLeavesNoNewFileAndAnOlderOneUntouched)
{
    ScopedScriptedDialogs dialogs;
    FixtureFolder folder;
    for (const char* name : { "mix.wav", "mix.mp3" })
    {
        const auto file = folder.file (name);
        ASSERT_TRUE (file.replaceWithText ("the older recording"));
        ToneSource source;
        Progress progress (50);
        EXPECT_EQ (MixRecorder::record (source, request (file, 10.0), progress), nullptr);
        // Cancelling at 50 percent of 10 s should stop near 5 s, and one more second is allowed.
        // This is checked only after the first recording, as the second goes on with the same
        // source.
        EXPECT_LT (source.position, 44100 * 6);
        EXPECT_EQ (file.loadFileAsString(), "the older recording") << name;

        file.deleteFile();
        // A fresh Progress is needed, because the first one remains cancelled.
        Progress again (50);
        EXPECT_EQ (MixRecorder::record (source, request (file, 10.0), again), nullptr);
        EXPECT_FALSE (file.exists()) << name;
        EXPECT_EQ (folder.getFolder().getNumberOfChildFiles (juce::File::findFiles, "*"), 0) << "no hidden file left";
    }
    EXPECT_TRUE (dialogs->alerts.empty());
}

TEST (MixRecorder, FailuresAlertAndLeaveNoFile)
{
    ScopedScriptedDialogs dialogs;
    CapturingLogger log;
    FixtureFolder folder;
    const auto file = folder.file ("mix.mp3");
    ASSERT_TRUE (file.replaceWithText ("the older recording"));

    ToneSource failing;
    // A 5 s mix needs far more than 20 blocks, so the exception strikes in the middle of the
    // recording.
    failing.throwAtBlock = 20;
    Progress progress;
    EXPECT_EQ (MixRecorder::record (failing, request (file, 5.0), progress), nullptr);
    EXPECT_EQ (file.loadFileAsString(), "the older recording");
    // Only the older recording is left, so the partial output has been removed.
    EXPECT_EQ (folder.getFolder().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);

    ToneSource source;
    Progress other;
    // Two failures that do not come from the source: a folder that does not exist, then an
    // extension the recorder does not support.
    EXPECT_EQ (MixRecorder::record (source, request (folder.file ("missing/mix.wav"), 1.0), other), nullptr);
    EXPECT_EQ (MixRecorder::record (source, request (folder.file ("mix.aiff"), 1.0), other), nullptr);

    // One alert for each failed recording, all with the same general text whatever the cause.
    ASSERT_EQ (dialogs->alerts.size(), 3u);
    for (auto& a : dialogs->alerts)
    {
        EXPECT_EQ (a.icon, Dialogs::Icon::warning);
        EXPECT_EQ (a.title, "Record Error");
        EXPECT_EQ (a.button, "Ok");
        EXPECT_EQ (a.message, "Torvo's recording engine encountered an error.");
    }
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("Torvo's recording engine encountered an error."));
}

TEST (MixRecorder, AnEmptyMixRecordsOneBlock)
{
    ScopedScriptedDialogs dialogs;
    FixtureFolder folder;
    ToneSource source;
    Progress progress;
    auto info = MixRecorder::record (source, request (folder.file ("empty.wav"), 0.0), progress);
    ASSERT_NE (info, nullptr);
    // The block is rendered before the end is tested, so even a zero length gives one block and a
    // single report of 100.
    EXPECT_EQ (source.blocks, 1);
    EXPECT_EQ (progress.percents, std::vector<int> { 100 });
}
