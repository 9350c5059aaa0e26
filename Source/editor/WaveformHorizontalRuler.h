#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class ArrangementView;

// A time ruler in minutes and seconds, drawn only over the visible part of the
// timeline: major ticks (labelled when `showLabels`) and ten minor steps between.
class WaveformHorizontalRuler : public juce::Component, public juce::SettableTooltipClient
{
public:
    WaveformHorizontalRuler (ArrangementView* view, bool showLabels, bool ticksAtTop, double minorTickDivisor);

    // Whole seconds as "m:ss", from one hour on "h:mm:ss".
    static juce::String formatTime (int seconds);
    // Seconds between labelled ticks at that scale.
    static int getMajorStep (double secondsPerPixel);

    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    void resized() override {}

    // The drawing itself, for any first column and width (the view gives its visible area).
    void paintTicks (juce::Graphics&, int firstColumn, int numColumns, double secondsPerPixel) const;

protected:
    ArrangementView* const view;

private:
    const bool showLabels;
    const bool ticksAtTop;
    const double minorTickDivisor;

    // The labels' glyphs, laid out once and drawn at each tick's column, so that a
    // paint lays out no text and allocates nothing once the visible labels are in.
    struct Label
    {
        int seconds = -1, height = 0;
        juce::GlyphArrangement glyphs;
    };
    const juce::GlyphArrangement& getLabel (int seconds) const;
    // Room for every label of a wide screen at the densest scale.
    mutable std::array<Label, 48> labels;
    mutable size_t nextLabel = 0;
    const juce::Font labelFont { 11.0f };
    // The label's box as drawText was given it, and the width a label can cover.
    static constexpr int labelBoxWidth = 1000, labelWidth = 80;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformHorizontalRuler)
};

// The timeline's playback-position ruler: no labels, ticks standing on the bottom edge.
class DragAreaComponent : public WaveformHorizontalRuler
{
public:
    explicit DragAreaComponent (ArrangementView* view);
    juce::MouseCursor getMouseCursor() override { return juce::MouseCursor::NormalCursor; }
};
