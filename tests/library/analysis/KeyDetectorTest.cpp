/*
 * Checks key detection at three depths: matching a bare twelve-value profile, naming a key index,
 * and running generated songs through a detector. They share one numbering, which counts semitones
 * up from A, with 0 to 11 for major keys and 12 to 23 for minor. The song test goes through
 * detectKey, which feeds the audio block by block and asks for the key after the last one.
 */
#include "library/analysis/KeyDetector.h"
#include "support/SongGenerator.h"

#include <gtest/gtest.h>

using namespace testing_support;

TEST (KeyDetector, TemplateChoice)
{
    auto profile = [] (std::initializer_list<std::pair<int, float>> values)
    {
        std::array<float, 12> p {};
        for (auto [i, v] : values)
            p[(size_t) i] = v;
        return p;
    };
    struct Case { std::array<float, 12> profile; int key; };
    // A lone E (7) is also part of the A and C major triads, yet the answer must follow the root,
    // so 7 is expected and not 0. In the last case the 0.3 on C# lies outside the G# minor triad
    // and must not sway the result.
    const Case cases[] = {
        { profile ({ { 3, 1.0f }, { 7, 1.0f }, { 10, 1.0f } }), 3 },                  // C E G: C major
        { {}, 0 },                                                                    // nothing: A major
        { profile ({ { 0, 1.0f } }), 0 },                                             // major and minor tie: major
        { profile ({ { 7, 2.0f } }), 7 },
        { profile ({ { 0, 1.0f }, { 3, 0.8f }, { 7, 0.9f } }), 12 },                  // A C E: A minor
        { profile ({ { 9, 1.0f }, { 0, 0.8f }, { 4, 0.9f } }), 21 },                  // F# A C#: F# minor
        { profile ({ { 0, -1.0f }, { 5, -2.0f } }), 0 },                              // no score above 0
        { profile ({ { 11, 1.0f }, { 2, 0.8f }, { 6, 0.9f }, { 4, 0.3f } }), 23 },   // G# B D#: G# minor
    };
    for (const auto& c : cases)
        EXPECT_EQ (KeyDetector::matchKeyTemplates (c.profile), c.key) << KeyDetector::keyName (c.key);
}

TEST (KeyDetector, KeyNames)
{
    const std::pair<int, const char*> cases[] = { { 0, "A Maj" },  { 4, "C# Maj" }, { 11, "G# Maj" }, { 12, "A Min" },
                                                  { 15, "C Min" }, { 21, "F# Min" }, { 23, "G# Min" } };
    for (auto [k, name] : cases)
        EXPECT_EQ (KeyDetector::keyName (k), name);
}

TEST (KeyDetector, WithoutAProfilerTheBlocksAreRefused)
{
    KeyDetector detector (6);
    std::vector<float> silence (16384, 0.0f);
    const float* channels[6] = { silence.data(), silence.data(), silence.data(),
                                 silence.data(), silence.data(), silence.data() };
    EXPECT_NE (detector.process (channels, 16384), 0);
    // 0 is also the index of A major, so the result of process is what tells a refusal from a
    // detected key.
    EXPECT_EQ (detector.getKeyIndex(), 0);
}

namespace
{
int detectKey (const GeneratedSong& song)
{
    KeyDetector detector (song.audio.getNumChannels());
    const int total = song.audio.getNumSamples();
    juce::AudioBuffer<float> block (song.audio.getNumChannels(), 16384);
    for (int pos = 0; pos < total; pos += 16384)
    {
        // The last block is padded with silence: 40000 samples leave 7232 at position 32768, and
        // without clearing, the rest would repeat the previous block.
        block.clear();
        const int n = std::min (16384, total - pos);
        for (int c = 0; c < song.audio.getNumChannels(); ++c)
            block.copyFrom (c, 0, song.audio, c, pos, n);
        if (detector.process (block.getArrayOfReadPointers(), 16384) != 0)
            return -1;
    }
    return detector.getKeyIndex();
}
} // namespace

// Every major and minor key, with several progressions, timbres and drum styles.
TEST (KeyDetector, AllTwentyFourKeysOfGeneratedSongs)
{
    for (int key = 0; key < 24; ++key)
    {
        // Everything varied here follows from the key, so a failure can be repeated: key 10 gives
        // seed 73, 124 BPM, drum style 3, one intro bar and mono.
        SongRecipe r;
        r.keyIndex = key;
        r.seed = (juce::uint32) (key * 7 + 3);
        r.bpm = 84.0 + 4.0 * key;
        r.seconds = 24.0;
        r.drums = (DrumStyle) (1 + key % 4);
        r.introBars = key % 3;
        r.numChannels = key % 5 == 0 ? 1 : 2;
        EXPECT_EQ (detectKey (generateSong (r)), key) << describeRecipe (r);
    }
}
