/*
 * Checks a level meter that rises at once and falls in steps, and the light that a full-scale
 * value turns on. Most tests drive a lone meter through setLevel and call fall by hand, so they
 * need no timer. The last one feeds both channels of a LevelMeterPanel and runs the message loop,
 * since the light goes out by itself after real time has passed.
 */
#include "editor/LevelMeter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

TEST (LevelMeter, AttackClipAndFall)
{
    struct Case
    {
        float start;   // level before the value, reached by an earlier value
        float value;
        float shown;
        bool clipLit;
    };
    const Case cases[] = {
        { 0.0f, 1.5f, 1.0f, true },    // above full scale: shown as 1.0, lights
        { 0.0f, 1.0f, 1.0f, true },
        { 0.0f, 0.999f, 0.999f, false },
        { 1.0f, 1.0f, 1.0f, true },    // lights even when already at the top
        { 0.8f, 0.3f, 0.8f, false },   // lower than the level: nothing changes
    };
    for (const auto& c : cases)
    {
        PeakHold light;
        LevelMeter meter;
        meter.setPeakHold (&light);
        if (c.start > 0.0f)
            meter.setLevel (c.start);
        const bool litBefore = light.isLit();
        // The first light takes whatever the starting level sets off. This one is attached
        // afterwards, so its state comes from c.value alone.
        PeakHold fresh;
        meter.setPeakHold (&fresh);
        meter.setLevel (c.value);
        EXPECT_FLOAT_EQ (meter.getLevel(), c.shown) << c.start << " then " << c.value;
        EXPECT_EQ (fresh.isLit(), c.clipLit) << c.start << " then " << c.value << " (lit before: " << litBefore << ")";
        // fresh is destroyed before meter, so the meter must let go of it first.
        meter.setPeakHold (nullptr);
    }
}

TEST (LevelMeter, FullScaleFallsToZeroOnTheTenthTickInSinglePrecision)
{
    LevelMeter meter;
    meter.setLevel (1.0f);
    ASSERT_TRUE (meter.isFalling());
    for (int tick = 1; tick <= 9; ++tick)
    {
        meter.fall();
        EXPECT_GT (meter.getLevel(), 0.0f) << tick;
        EXPECT_TRUE (meter.isFalling()) << tick;
    }
    // A step is about 0.1, which float cannot hold exactly, so ten of them need not land on 0. The
    // level must still be exactly 0 here, with no tiny remainder that keeps the meter falling for
    // an eleventh tick.
    meter.fall();
    EXPECT_EQ (meter.getLevel(), 0.0f);
    EXPECT_FALSE (meter.isFalling());
}

TEST (LevelMeter, ALowerValueNeitherStopsNorRestartsTheFall)
{
    LevelMeter meter;
    meter.setLevel (0.9f);
    meter.fall();
    // The level is at about 0.8 after one step, so 0.5 is below it and must change neither the
    // level nor the falling.
    meter.setLevel (0.5f);
    EXPECT_NEAR (meter.getLevel(), 0.8f, 1e-6);
    EXPECT_TRUE (meter.isFalling());
}

TEST (LevelMeter, WithoutAClipLightFullScaleLightsNothing)
{
    LevelMeter meter;
    meter.setLevel (1.0f); // must not crash
    EXPECT_EQ (meter.getLevel(), 1.0f);
}

TEST (LevelMeter, FortyPixelMeterAtHalfDrawsFiveSegments)
{
    LevelMeter meter;
    meter.setBounds (0, 0, 12, 40);
    meter.setLevel (0.5f);
    const auto image = meter.createComponentSnapshot (meter.getLocalBounds(), true, 1.0f);
    // One character for each pixel row down the middle column. Half of 40 rows is 20, and a
    // segment is 3 rows plus a gap of 1, which makes five. Row 37 lies in the lowest segment and
    // row 21 in the highest lit one.
    juce::String rows;
    for (int y = 0; y < 40; ++y)
        rows << (image.getPixelAt (6, y).getAlpha() > 0 ? "#" : ".");
    //        0         1         2         3
    //        0123456789012345678901234567890123456789
    EXPECT_EQ (rows, "....................###.###.###.###.###.");
    // Darker at the bottom, lighter towards the top.
    EXPECT_LT (image.getPixelAt (6, 37).getBrightness(), image.getPixelAt (6, 21).getBrightness());
}

TEST (PeakHold, RedUntilOneSecondAfterTheLastFullScaleValue)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";
    LevelMeterPanel panel;
    panel.setBounds (0, 0, 28, 46);
    EXPECT_EQ (panel.getLeftMeter().getBounds(), juce::Rectangle<int> (0, 6, 12, 40));
    EXPECT_EQ (panel.getRightPeak().getBounds(), juce::Rectangle<int> (16, 0, 12, 4));

    panel.setLevels (1.0f, 0.5f);
    // Read after the level is set, so the measured hold can only come out shorter than the real
    // one.
    const auto lit = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (panel.getLeftPeak().isLit());
    EXPECT_FALSE (panel.getRightPeak().isLit());
    const auto snapshot = panel.getLeftPeak().createComponentSnapshot ({ 0, 0, 12, 4 }, true, 1.0f);
    EXPECT_EQ (snapshot.getPixelAt (5, 2), juce::Colour (0xFFFF0000));

    testing_support::drainMessages (500);
    panel.setLevels (1.0f, 0.0f); // a second full-scale value restarts the hold
    const auto relit = juce::Time::getMillisecondCounterHiRes();
    // Had the second value not restarted the hold, the light would go out about 500 ms after relit
    // and miss the 900 below. The 1400 is the 500 ms already waited plus that same 900.
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return ! panel.getLeftPeak().isLit(); }, 5000));
    const auto off = juce::Time::getMillisecondCounterHiRes();
    EXPECT_GE (off - relit, 900.0); // the framework's timers may fire a little early
    EXPECT_GE (off - lit, 1400.0);
}
