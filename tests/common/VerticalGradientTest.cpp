#include "common/VerticalGradient.h"

#include <gtest/gtest.h>

namespace
{
int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

// The greatest channel difference, over every pixel, between the framework's
// gradient fill and the rows, both drawn into an area of a picture.
int greatestDifference (juce::Colour top, juce::Colour bottom, float y0, float y1, juce::Rectangle<int> area, juce::Point<int> origin)
{
    const int w = 40, h = 260;
    juce::Image expected (juce::Image::ARGB, w, h, true), actual (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (expected);
        g.setOrigin (origin);
        g.reduceClipRegion (area);
        g.setGradientFill (juce::ColourGradient::vertical (top, y0, bottom, y1));
        g.fillAll();
    }
    {
        juce::Graphics g (actual);
        g.setOrigin (origin);
        VerticalGradient (top, y0, bottom, y1).fill (g, area);
    }
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            worst = juce::jmax (worst, channelDistance (expected.getPixelAt (x, y), actual.getPixelAt (x, y)));
    return worst;
}
} // namespace

TEST (VerticalGradient, RowsMatchTheFrameworksGradientFill)
{
    const auto grey = juce::Colour (152, 149, 164);
    const auto azure = juce::Colours::azure;
    const struct
    {
        juce::Colour top, bottom;
        float y0, y1;
        juce::Rectangle<int> area;
        juce::Point<int> origin;
    } cases[] = {
        { grey.brighter (0.6f), grey.darker (0.3f), 0.0f, 30.0f, { 0, 0, 30, 30 }, {} },         // a ruler
        { azure.brighter (0.6f), azure.darker (0.3f), 0.0f, 250.0f, { 0, 0, 40, 250 }, {} },    // lanes: 256 entries
        { grey.brighter (0.6f), grey.darker (0.3f), 0.0f, 1.0f, { 0, 0, 20, 1 }, {} },          // one row
        { grey.brighter (0.6f), grey.darker (0.3f), 0.0f, 29.0f, { 3, 5, 20, 20 }, { 7, 11 } }, // clipped, moved
        { juce::Colours::red, juce::Colours::blue, 10.0f, 90.0f, { 0, 0, 40, 120 }, {} },       // beyond both ends
    };
    for (const auto& c : cases)
        EXPECT_EQ (greatestDifference (c.top, c.bottom, c.y0, c.y1, c.area, c.origin), 0) << c.area.toString();

    // A translucent row colour passes through an unpremultiplied colour: a few steps of rounding.
    EXPECT_LE (greatestDifference (juce::Colours::blue.withAlpha (0.3f), juce::Colours::white.withAlpha (0.3f), 0.0f, 60.0f,
                                   { 0, 0, 40, 60 }, {}),
               4);
}
