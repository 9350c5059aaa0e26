/*
 * Checks that CrossfadesPath draws a clip's fade gains as a line and finds the fade under a point,
 * while holding no automation points of its own. The fixture resets the Timebase to its default
 * tempo and gives a fake clip two fades, at beats 0 to 16 and 64 to 80. Painting comes before the
 * hit tests that expect a hit, because they answer for the scale and clip start of the last draw.
 */
#include "timebase/Crossfader.h"
#include "timebase/Timebase.h"
#include "timebase/CrossfadesPath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct FakeClip : CrossfadeLaneClip
{
    ClipFades fades;
    // False makes the gain source null, which stands for a clip without a player.
    bool hasPlayer = true;
    double firstBarBeat = 4.0;
    const CrossfadeGainSource* getCrossfadeGainSource() const override { return hasPlayer ? &fades : nullptr; }
    double getFirstBarBeat() const override { return firstBarBeat; }
};

class CrossfadesPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Timebase::deleteInstance();
        clip.fades.setFadeInCurve (0.0, 16.0, CrossfadeType::constantPower);
        clip.fades.setFadeOutCurve (64.0, 80.0, CrossfadeType::constantGain);
    }
    void TearDown() override { Timebase::deleteInstance(); }

    // 120 BPM and 0.05 s a pixel: 10 pixels a beat.
    juce::Image paint (CrossfadesPath& path, double clipStart = 0.0)
    {
        // The image starts cleared, so a pixel with alpha above 0 was painted by the path.
        juce::Image image (juce::Image::ARGB, 1000, 100, true);
        juce::Graphics g (image);
        path.draw (g, { 0, 0, 1000, 100 }, 0.05, clipStart, 0);
        return image;
    }

    FakeClip clip;
};
} // namespace

TEST_F (CrossfadesPathTest, HoldsNoPoints)
{
    CrossfadesPath path (&clip, 120.0, false);
    EXPECT_EQ (path.getControlType(), AutomationType::crossfades);
    EXPECT_EQ (path.getNumPoints(), 0);
    EXPECT_EQ (path.getMaxBeat(), 120.0);
    EXPECT_FALSE (path.isVisible());
    EXPECT_TRUE (path.isDefault());
    EXPECT_EQ (path.getValueAt (10.0), 1.0);
    path.addPoint (10.0, 0.5);
    EXPECT_FALSE (path.hasSelection());

    CrossfadesPath songDefault (0.0, 120.0, &clip);
    EXPECT_TRUE (songDefault.isVisible());
    CrossfadesPath copy (songDefault);
    EXPECT_EQ (copy.getClip(), &clip);
}

TEST_F (CrossfadesPathTest, PaintsAndHitsTheFades)
{
    CrossfadesPath path (&clip, 120.0, true);
    const auto image = paint (path);
    // Lane from y 90 (silent) up 80 pixels (full gain).
    EXPECT_GT (image.getPixelAt (300, 10).getAlpha(), 0) << "full gain between the fades";
    EXPECT_EQ (image.getPixelAt (300, 50).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (900, 90).getAlpha(), 0) << "silent after the fade-out";
    EXPECT_GT (image.getPixelAt (300, 10).getRed(), 200);

    // Beat 8 is halfway through the constant-power fade-in: the gain is sin (pi / 4), about 0.707,
    // so the line lies near y 33.4. A point 3 pixels off still hits and comes back snapped to the
    // line; 8 pixels is too far.
    const float yAtBeat8 = 90.0f - 80.0f * (float) std::sin (M_PI / 4.0);
    juce::Point<float> out;
    EXPECT_TRUE (path.hitTest ({ 80.0f, yAtBeat8 + 3.0f }, out));
    EXPECT_NEAR (out.y, yAtBeat8, 1e-3f);
    EXPECT_FALSE (path.hitTest ({ 80.0f, yAtBeat8 + 8.0f }, out));

    // Starts as the opposite of the expected answer, so the check below proves that the call wrote
    // it.
    bool fadeOut = true;
    EXPECT_TRUE (path.hitTestFade ({ 80.0f, 50.0f }, fadeOut));
    EXPECT_FALSE (fadeOut);
    EXPECT_TRUE (path.hitTestFade ({ 700.0f, 50.0f }, fadeOut));
    EXPECT_TRUE (fadeOut);
    EXPECT_FALSE (path.hitTestFade ({ 300.0f, 50.0f }, fadeOut));

    // A later clip counts from its first bar line: beat 8 of the clip lies at
    // timeline beat 100 + 4 + 8.
    paint (path, 100.0);
    // x 1120 is beat 112 at 10 pixels a beat. It lies beyond the 1000 pixels painted and still
    // hits.
    EXPECT_TRUE (path.hitTestFade ({ 1120.0f, 50.0f }, fadeOut));
    EXPECT_FALSE (fadeOut);
    EXPECT_FALSE (path.hitTestFade ({ 80.0f, 50.0f }, fadeOut)) << "before the clip";
}

TEST_F (CrossfadesPathTest, WithoutAPlayerNothingIsDrawnOrHit)
{
    clip.hasPlayer = false;
    CrossfadesPath path (&clip, 120.0, true);
    const auto image = paint (path);
    for (int x = 0; x < 1000; x += 7)
        for (int y = 0; y < 100; y += 3)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
    juce::Point<float> out;
    bool fadeOut = false;
    // With a player this point would be within half a pixel of the fade-in line.
    EXPECT_FALSE (path.hitTest ({ 80.0f, 33.0f }, out));
    EXPECT_FALSE (path.hitTestFade ({ 80.0f, 50.0f }, fadeOut));

    CrossfadesPath unattached (nullptr, 120.0, true);
    EXPECT_FALSE (unattached.hitTestFade ({ 80.0f, 50.0f }, fadeOut));
}
