#include "engine/AudioFilePlaybackProcessor.h"
#include "support/ClipFixtures.h"
#include "support/SignalProbes.h"
#include "support/SongFileFixtures.h"
#include "timebase/Timebase.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace
{
// One clip player driven block by block as the mix graph drives it: the play
// head advances first, then the clip renders. As when recording to a file, the
// clip reads its file directly, so rendering faster than real time loses nothing.
struct ClipRender
{
    ClipRender (SongItem& item, double rate, int block, double fadeInEnd = 0.0) : blockSize (block)
    {
        timebase->setSampleRate (rate);
        timebase->setExporting (true);
        player.setPlayHead (timebase);
        player.setSongItem (item, true);
        player.prepareToPlay (rate, block);
        player.setFadeInCurve (0.0, fadeInEnd, 1);
        const double last = item.getLastBeat (false);
        player.setFadeOutCurve (last, last, 1);
        timebase->setPosition (0.0, false, false);
        player.syncToPlayHead();
    }

    // Renders blocks and appends channel 0 (and 1) to the output.
    void render (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            timebase->advance (blockSize);
            player.processBlock (buffer, midi);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSize);
        }
    }
    void renderUntilBeat (double beat)
    {
        while (timebase->getBeat() < beat)
            render (1);
    }

    Timebase* timebase = Timebase::getInstance();
    AudioFilePlaybackProcessor player;
    int blockSize;
    std::vector<float> left, right;
};

struct ClipPlayback : public ::testing::Test
{
    void TearDown() override { Timebase::deleteInstance(); }
    juce::File folder = makeTestFolder ("clips");
};

struct GridResult
{
    double worstMs = 0.0;
    double worstBypassFrames = 0.0;
    int kicks = 0;
};

// Compares every kick of a rendered clip with its mix beat: the kick's own
// attack (measured on the dry song) is allowed for.
GridResult checkGrid (const ClipRender& r, const GeneratedClip& clip, double clipStart, double rate,
                      double bypassFrom, double bypassTo)
{
    const auto& dry = clip.song.audio;
    std::vector<float> dryLeft (dry.getReadPointer (0), dry.getReadPointer (0) + dry.getNumSamples());
    const float threshold = 0.1f;
    const int referenceBeat = (int) std::lround (clip.song.beatSeconds[4] * 44100.0);
    const double attack = onsetIn (dryLeft, referenceBeat - 200, referenceBeat + 2000, threshold / 0.7f) - referenceBeat;
    // In bypass the output is the song itself through the clip's equaliser (an
    // all-pass at unity gains): the lag that matches a window of it after the beat.
    juce::AudioBuffer<float> equalised (1, dry.getNumSamples());
    equalised.copyFrom (0, 0, dry, 0, 0, dry.getNumSamples());
    {
        ThreeBandDjFilter eq;
        eq.prepareToPlay (44100.0, dry.getNumSamples());
        eq.setBandGains (1.0, 1.0, 1.0);
        eq.process (equalised, 0, 1);
        eq.process (equalised, 1, dry.getNumSamples() - 1);
    }
    const float* wet = equalised.getReadPointer (0);
    const auto bypassLag = [&] (int songBeat, double expectedFrame) {
        const int at = (int) std::lround (clip.song.beatSeconds[(size_t) songBeat] * 44100.0);
        int best = 0;
        double bestError = 1e9;
        for (int lag = -20; lag <= 20; ++lag)
        {
            double e = 0.0;
            for (int i = 0; i < 2000; ++i)
            {
                const auto o = (size_t) std::lround (expectedFrame) + (size_t) (i + lag);
                if (o < r.left.size())
                    e += std::abs (r.left[o] - AudioFilePlaybackProcessor::peakHeadroom * wet[at + i]);
            }
            if (e < bestError)
            {
                bestError = e;
                best = lag;
            }
        }
        return best;
    };

    GridResult result;
    const double lastBeat = clipStart + (double) clip.song.beatSeconds.size() - 2.0;
    for (double beat = clipStart + 1.0; beat < lastBeat; beat += 1.0)
    {
        const double beatFrame = r.timebase->beatToTime (beat) * rate;
        const double expected = beatFrame + attack * rate / 44100.0;
        if (expected + 0.05 * rate > (double) r.left.size())
            break;
        const int found = onsetIn (r.left, (int) (expected - 0.03 * rate), (int) (expected + 0.03 * rate), threshold);
        EXPECT_GE (found, 0) << "no kick at mix beat " << beat;
        if (found < 0)
            continue;
        const double error = std::abs (found - expected);
        result.worstMs = std::max (result.worstMs, error / rate * 1000.0);
        if (beat >= bypassFrom && beat < bypassTo && rate == 44100.0)
            result.worstBypassFrames = std::max (result.worstBypassFrames,
                                                 (double) std::abs (bypassLag ((int) (beat - clipStart), beatFrame)));
        ++result.kicks;
    }
    return result;
}
} // namespace

TEST_F (ClipPlayback, KicksLandOnTheMixGridAtEveryDeviceRate)
{
    // A 125 BPM song mixed into a 120 BPM one: the mix runs at 120, ramps to 125
    // between beats 32 and 40 and stays there. Each clip is rendered on its own.
    auto a = makeClip (kickRecipe (120.0, 30.0), folder, "a");
    auto b = makeClip (kickRecipe (125.0, 30.0), folder, "b");
    const double bStart = 24.0;
    b.item->setArrangementStart (bStart);

    for (double rate : { 44100.0, 48000.0 })
    {
        for (auto* clip : { &a, &b })
        {
            Timebase::getInstance()->setTempoPoint (0.0, 120.0);
            Timebase::getInstance()->setTempoRamp (32.0, 120.0, 40.0, 125.0);
            ClipRender r (*clip->item, rate, 512);
            r.renderUntilBeat (56.0);
            const bool isA = clip == &a;
            const double start = isA ? 0.0 : bStart;
            // Bypass: A before the ramp, B once it plays at its own tempo.
            const auto result = checkGrid (r, *clip, start, rate, isA ? 0.0 : 42.0, isA ? 31.0 : 1000.0);
            EXPECT_GT (result.kicks, 25);
            EXPECT_LT (result.worstMs, 5.0) << (isA ? "A" : "B") << " at " << rate;
            EXPECT_LE (result.worstBypassFrames, 1.0) << (isA ? "A" : "B");
            EXPECT_EQ (r.player.getStretcher().getShortfall(), 0);
            Timebase::deleteInstance();
        }
    }
}

TEST_F (ClipPlayback, ToneKeepsItsPitchAtEveryRateAndTempo)
{
    // A 1 kHz tone song at 120 BPM, played at 120 and at 125 BPM, at 44.1 and 48 kHz.
    GeneratedClip clip = makeClip (kickRecipe (120.0, 12.0), folder, "grid");
    const auto toneFile = makeSongFile (folder, "tone.wav", 12.0, { "sine", "1000" });
    clip.item->pointAtFile (toneFile);

    for (double rate : { 44100.0, 48000.0 })
        for (double mixBpm : { 120.0, 125.0 })
        {
            Timebase::getInstance()->setTempoPoint (0.0, mixBpm);
            ClipRender r (*clip.item, rate, 512);
            r.render ((int) (rate * 3 / 512));
            const double hz = zeroCrossingFrequency (r.left, (int) rate, (int) rate * 3 - 512, rate);
            EXPECT_NEAR (hz, 1000.0, 1.0) << rate << " Hz at " << mixBpm << " BPM";
            Timebase::deleteInstance();
        }
}

TEST_F (ClipPlayback, NoStepLargerThanTheMusicAcrossRampsAndSyncs)
{
    auto recipe = makeRecipe (120.0, DrumStyle::fourOnTheFloor, 3, 11, 20.0);
    auto clip = makeClip (recipe, folder, "music");
    const auto& dry = clip.song.audio;
    float ownStep = 0.0f;
    for (int i = 1; i < dry.getNumSamples(); ++i)
        ownStep = std::max (ownStep, std::abs (dry.getSample (0, i) - dry.getSample (0, i - 1)));

    Timebase::getInstance()->setTempoPoint (0.0, 120.0);
    Timebase::getInstance()->setTempoRamp (8.0, 120.0, 12.0, 126.0);
    Timebase::getInstance()->setTempoRamp (16.0, 126.0, 18.0, 120.0);
    ClipRender r (*clip.item, 44100.0, 512);
    r.renderUntilBeat (10.0);
    r.player.syncToPlayHead();
    r.renderUntilBeat (24.0);

    EXPECT_LE (largestStep (r.left), ownStep * AudioFilePlaybackProcessor::peakHeadroom * 1.2f);
}

TEST_F (ClipPlayback, ScrubbingPlaysTheConsumedStretchForwardOnly)
{
    auto clip = makeClip (kickRecipe (120.0, 12.0), folder, "scrub");
    Timebase::getInstance()->setTempoPoint (0.0, 120.0);
    ClipRender r (*clip.item, 44100.0, 512);
    auto* timebase = r.timebase;
    timebase->setExporting (false);
    timebase->setPlaying (true);
    timebase->setPosition (timebase->beatToTime (4.0), false, false);
    r.player.syncToPlayHead();
    timebase->setScrubbing (true);

    struct Case
    {
        double toBeat;
        bool sounds;
    };
    // Forward by 0.2 beat (4410 frames, within ten blocks) sounds; back, or
    // forward by more than ten blocks' worth, is silent.
    for (auto c : { Case { 4.2, true }, Case { 4.1, false }, Case { 9.0, false } })
    {
        timebase->setPosition (timebase->beatToTime (c.toBeat), false, false);
        r.left.clear();
        r.render (1);
        const float peak = *std::max_element (r.left.begin() + 256, r.left.end(), [] (float x, float y) { return std::abs (x) < std::abs (y); });
        EXPECT_EQ (std::abs (peak) > 0.0f, c.sounds) << c.toBeat;
    }
}

TEST_F (ClipPlayback, FadeOutEndingBeforeItsStartSilencesFromItsEnd)
{
    // A negative mix length: the fade-out window runs from beat 8 back to beat 6.
    auto clip = makeClip (kickRecipe (120.0, 12.0), folder, "negative");
    Timebase::getInstance()->setTempoPoint (0.0, 120.0);
    ClipRender r (*clip.item, 44100.0, 512);
    r.player.setFadeOutCurve (8.0, 6.0, 1);
    r.renderUntilBeat (5.9);
    EXPECT_GT (largestStep (std::vector<float> (r.left.end() - 4096, r.left.end())), 0.0f);
    // The block in which the play head passes beat 6 still sounds; from the
    // next one on the clip is silent (its last sample fades out first).
    r.renderUntilBeat (6.0);
    r.left.clear();
    r.render (4);
    EXPECT_EQ (largestStep (std::vector<float> (r.left.begin() + AudioFilePlaybackProcessor::TailFade::length, r.left.end())), 0.0f);
}
