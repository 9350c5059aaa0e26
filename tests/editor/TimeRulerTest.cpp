#include "editor/TimeMarker.h"
#include "editor/WaveformHorizontalRuler.h"
#include "support/GuiDriver.h"

#include <gtest/gtest.h>

TEST (TimeRuler, FormatTime)
{
    const std::pair<int, const char*> cases[] = {
        { 0, "0:00" }, { 59, "0:59" }, { 75, "1:15" }, { 3600, "1:00:00" }, { 3725, "1:02:05" }, { 86399, "23:59:59" },
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ (WaveformHorizontalRuler::formatTime (seconds), text) << seconds;
}

TEST (TimeRuler, MajorStep)
{
    const std::pair<double, int> cases[] = {
        { 0.0025, 1 }, { 0.05, 5 }, { 0.1, 10 }, { 0.2, 20 }, { 0.5, 60 }, { 1.5, 120 }, { 10.0, 120 },
    };
    for (const auto& [spp, step] : cases)
        EXPECT_EQ (WaveformHorizontalRuler::getMajorStep (spp), step) << spp;
}

TEST (TimeRuler, FirstBarTimeTexts)
{
    const struct
    {
        double t;
        bool start;
        const char* text;
    } cases[] = {
        { 65.25, true, "First bar start: 1 mins, 5 secs, 250 msecs" },
        { 65.0, true, "First bar start: 1 mins, 5 secs" },
        { 0.0, true, "First bar start:  0 msecs" },
        { 3600.0, true, "First bar start: 1 hours" },
        { 0.5, false, "First bar end: 500 msecs" },
    };
    for (const auto& c : cases)
    {
        TimeMarker marker;
        marker.setFirstBarTime (c.t, c.start);
        EXPECT_EQ (marker.getLabelValue().toString(), c.text) << c.t;
        EXPECT_DOUBLE_EQ (marker.getTime(), c.t);
    }
}

namespace
{
// The ticks a ruler draws over a range of columns, found by probing a white
// picture for dark pixels in the ruler's bottom row.
juce::Array<int> tickColumns (bool withLabels, int firstColumn, int numColumns, double spp)
{
    WaveformHorizontalRuler ruler (nullptr, withLabels, false, 2.5);
    ruler.setSize (numColumns + 2, 30);
    juce::Image image (juce::Image::RGB, numColumns + 2, 30, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        g.setOrigin (-firstColumn + 1, 0); // column c lands on pixel c - firstColumn + 1
        ruler.paintTicks (g, firstColumn, numColumns, spp);
    }
    juce::Array<int> columns;
    for (int px = 0; px < image.getWidth(); ++px)
        if (image.getPixelAt (px, 29).getBrightness() < 0.5f)
            columns.add (px + firstColumn - 1);
    return columns;
}
} // namespace

TEST (TimeRuler, TicksLandInTheColumnHoldingTheirTime)
{
    // 0.125 s per pixel: major every 10 s (80 columns), minor every 1 s (8 columns).
    // From column 0 the tick at 0 s is drawn in column -1; the one at 1 s in
    // column 8, the first column whose start passes it being 9.
    auto columns = tickColumns (false, 0, 25, 0.125);
    EXPECT_EQ (columns, juce::Array<int> ({ -1, 8, 16 }));

    // A first column exactly on a major step (column 80 is 10 s) draws it one column left.
    columns = tickColumns (false, 80, 15, 0.125);
    EXPECT_EQ (columns, juce::Array<int> ({ 79, 88 }));
}

TEST (TimeRuler, TicksFarAlongTheTimelineStillLandOnTheirColumns)
{
    // Column 800000 at 0.125 s per pixel is 100000 s, a major step: drawn one column left.
    EXPECT_EQ (tickColumns (false, 800000, 15, 0.125), juce::Array<int> ({ 799999, 800008 }));
    // 0.0025 s per pixel far out (the fully zoomed-in timeline of a long mix): a
    // minor tick every 40 columns, give or take the one that a time's rounding moves.
    const auto columns = tickColumns (false, 3000000, 200, 0.0025);
    ASSERT_GE (columns.size(), 4);
    for (int i = 1; i < columns.size(); ++i)
        EXPECT_NEAR (columns[i] - columns[i - 1], 40, 1);
}

TEST (TimeRuler, ARepaintOfPartOfTheRulerDrawsWhatTheWholeOneDrawsThere)
{
    // A labelled ruler; the part begins just right of a labelled tick, so the
    // label reaches into it from outside.
    const int width = 400, height = 30, firstColumn = 1000;
    const double spp = 0.125; // a labelled tick every 80 columns: at columns 1039, 1119, ...
    WaveformHorizontalRuler ruler (nullptr, true, true, 5.0);
    ruler.setSize (width, height);
    auto draw = [&] (juce::Rectangle<int> part) {
        juce::Image image (juce::Image::RGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        g.reduceClipRegion (part);
        g.setOrigin (-firstColumn, 0);
        ruler.paintTicks (g, firstColumn, width, spp);
        return image;
    };
    const auto whole = draw ({ 0, 0, width, height });
    const juce::Rectangle<int> part (1041 - firstColumn, 0, 30, height);
    const auto partOnly = draw (part);
    int inked = 0;
    for (int y = 0; y < height; ++y)
        for (int x = part.getX(); x < part.getRight(); ++x)
        {
            ASSERT_EQ (whole.getPixelAt (x, y), partOnly.getPixelAt (x, y)) << x << "," << y;
            inked += whole.getPixelAt (x, y).getBrightness() < 0.5f ? 1 : 0;
        }
    EXPECT_GT (inked, 0); // the label's text is there
}
