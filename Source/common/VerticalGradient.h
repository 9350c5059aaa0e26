#pragma once

#include <juce_graphics/juce_graphics.h>

// A two-colour vertical gradient drawn as rows of solid colour. The framework's
// gradient filler blends every pixel; a solid row of an opaque colour is a plain
// fill, several times faster on the wide rulers and lane backgrounds. Each row
// gets the colour the framework's own filler gives it (drawn at an integer
// origin), so the picture is the same. Nothing is allocated.
class VerticalGradient
{
public:
    // `top` at y = y0 to `bottom` at y = y1, as juce::ColourGradient::vertical.
    VerticalGradient (juce::Colour top, float y0, juce::Colour bottom, float y1) noexcept;

    juce::Colour getRowColour (int y) const noexcept;
    // Fills the part of the area inside the clip region, a row (or a run of rows of one colour) at a time.
    void fill (juce::Graphics&, juce::Rectangle<int> area) const;

private:
    juce::PixelARGB from, to;
    int numEntries = 1;
    int scale = 0, start = 0;
};
