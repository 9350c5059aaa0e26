#include "common/VerticalGradient.h"

namespace
{
// The framework's fixed-point step in its gradient look-up.
constexpr int scaleBits = 12;
} // namespace

VerticalGradient::VerticalGradient (juce::Colour top, float y0, juce::Colour bottom, float y1) noexcept
    : from (top.getPixelARGB()), to (bottom.getPixelARGB())
{
    // The framework's look-up table: up to 256 entries, three per pixel of the
    // gradient's length, and a row's entry picked from its top edge (the filler
    // places the gradient's points half a pixel up).
    const float p1 = y0 - 0.5f, p2 = y1 - 0.5f;
    numEntries = juce::jlimit (1, 256, 3 * (int) std::abs (p2 - p1));
    // The filler spreads the rows over the table's last index, not its size.
    if (p2 != p1)
    {
        scale = juce::roundToInt ((double) ((juce::int64) (numEntries - 1) << scaleBits) / (double) (p2 - p1));
        start = juce::roundToInt (p1 * (float) scale);
    }
}

juce::Colour VerticalGradient::getRowColour (int y) const noexcept
{
    const int last = numEntries - 1;
    const int index = juce::jlimit (0, last, (y * scale - start) >> scaleBits);
    auto pixel = to;
    if (index < last)
    {
        pixel = from;
        pixel.tween (to, (juce::uint32) ((index << 8) / last));
    }
    pixel.unpremultiply();
    return juce::Colour (pixel);
}

void VerticalGradient::fill (juce::Graphics& g, juce::Rectangle<int> area) const
{
    area = area.getIntersection (g.getClipBounds());
    if (area.isEmpty())
        return;
    int runStart = area.getY();
    auto runColour = getRowColour (runStart);
    for (int y = runStart + 1; y <= area.getBottom(); ++y)
    {
        const auto colour = y < area.getBottom() ? getRowColour (y) : juce::Colour();
        if (y < area.getBottom() && colour == runColour)
            continue;
        g.setColour (runColour);
        g.fillRect (area.getX(), runStart, area.getWidth(), y - runStart);
        runStart = y;
        runColour = colour;
    }
}
