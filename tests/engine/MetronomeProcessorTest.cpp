#include "engine/MetronomeProcessor.h"
#include "support/FakePlayHead.h"

#include <gtest/gtest.h>

using testing_support::FakePlayHead;

namespace
{
struct Metronome
{
    Metronome()
    {
        m.setPlayHead (&head);
        m.setRateAndBufferSizeDetails (44100.0, 512);
        m.setGain (1.0f);
    }
    // Renders one block ending at that beat.
    juce::AudioBuffer<float>& blockTo (double beat, int n = 512)
    {
        head.beat = beat;
        buffer.setSize (2, n, false, false, true);
        m.processBlock (buffer, midi);
        return buffer;
    }
    // Offsets of the click starts in channel 0.
    std::vector<std::pair<int, float>> clicks()
    {
        std::vector<std::pair<int, float>> found;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (0, i) != 0.0f && (i == 0 || buffer.getSample (0, i - 1) == 0.0f))
                found.push_back ({ i, buffer.getSample (0, i) });
        return found;
    }

    FakePlayHead head;
    MetronomeProcessor m;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

constexpr double beatsPerBlock = 512.0 / 44100.0 * 2.0; // at 120 BPM
} // namespace

TEST (MetronomeProcessor, ClicksOnWholeBeatsWithAccents)
{
    Metronome t;
    t.blockTo (7.5);
    t.blockTo (7.5 + beatsPerBlock);
    EXPECT_TRUE (t.clicks().empty());

    // Walk block by block from 7.5 to 16.5 and collect every click.
    std::vector<std::pair<double, float>> heard;
    double last = 7.5 + beatsPerBlock;
    while (last < 16.5)
    {
        const double next = last + beatsPerBlock;
        t.blockTo (next);
        for (auto [offset, value] : t.clicks())
        {
            const int expected = (int) ((std::ceil (last) - last) / 120.0 * 44100.0 * 60.0);
            EXPECT_EQ (offset, expected);
            heard.push_back ({ std::ceil (last), value });
        }
        last = next;
    }
    ASSERT_EQ (heard.size(), 9u);
    for (auto [beat, value] : heard)
        EXPECT_FLOAT_EQ (value, ((int) beat % 4 == 0) ? 1.0f : 0.5f) << beat;
}

TEST (MetronomeProcessor, JumpsAreSilentAndResynchronise)
{
    Metronome t;
    t.blockTo (3.99);
    t.blockTo (2.0); // back
    EXPECT_TRUE (t.clicks().empty());
    t.blockTo (8.0); // far forward
    EXPECT_TRUE (t.clicks().empty());
    // The jump itself was silent, so beat 8 clicks at the start of the next block.
    t.blockTo (8.0 + beatsPerBlock);
    ASSERT_EQ (t.clicks().size(), 1u);
    EXPECT_EQ (t.clicks()[0].first, 0);
    t.blockTo (8.999);
    t.blockTo (8.999 + beatsPerBlock);
    ASSERT_EQ (t.clicks().size(), 1u);
}

TEST (MetronomeProcessor, ClickAtTheBlockEndIsCut)
{
    Metronome t;
    t.blockTo (3.0 - beatsPerBlock + 4.0 / 44100.0 * 2.0);
    // The beat falls 4 samples before the end of the next block.
    t.blockTo (3.0 + 4.0 / 44100.0 * 2.0 - 0.00001);
    const auto c = t.clicks();
    ASSERT_EQ (c.size(), 1u);
    EXPECT_GT (c[0].first, 500);
    EXPECT_NE (t.buffer.getSample (0, 511), 0.0f);
    t.blockTo (3.0 + beatsPerBlock);
    EXPECT_TRUE (t.clicks().empty());
}

TEST (MetronomeProcessor, SilentWhenOffRecordingOrStopped)
{
    struct Case
    {
        float gain;
        bool playing, recording;
    };
    for (auto c : { Case { 0.0f, true, false }, Case { 1.0f, true, true }, Case { 1.0f, false, false } })
    {
        Metronome t;
        t.m.setGain (c.gain);
        t.head.playing = c.playing;
        t.head.recording = c.recording;
        t.blockTo (3.99);
        t.blockTo (3.99 + beatsPerBlock);
        EXPECT_EQ (t.buffer.getMagnitude (0, 512), 0.0f);
    }
    // While recording the last position is not updated: a later live block
    // starting from there counts as a jump.
    Metronome t;
    t.head.recording = true;
    t.blockTo (3.99);
    t.head.recording = false;
    t.blockTo (3.99 + beatsPerBlock);
    EXPECT_TRUE (t.clicks().empty());
}

TEST (MetronomeProcessor, GainParameter)
{
    MetronomeProcessor m;
    const auto& params = m.getParameters();
    ASSERT_EQ (params.size(), 1);
    EXPECT_EQ (params[0]->getName (100), "gain");
    EXPECT_EQ (params[0]->getValue(), 0.0f);
    params[0]->setValue (1.0f);
    EXPECT_EQ (m.getGain(), 1.0f);
    EXPECT_EQ (params[0]->getText (1.0f, 10), "1.00");
}
