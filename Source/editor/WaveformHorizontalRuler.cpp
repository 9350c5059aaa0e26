/*
 * Paints a shaded bar with time ticks for the columns the view shows. paint takes the visible area
 * and scale from the view, and paintTicks walks those columns once from left to right, comparing
 * each column's time with the next major and minor tick due. getMajorStep picks the tick spacing
 * from the scale, and getLabel supplies the time glyphs from a small cache kept between paints.
 * Without a view the bar has no ticks. DragAreaComponent reuses all of this with other tick
 * settings.
 */
#include "editor/WaveformHorizontalRuler.h"

#include "common/VerticalGradient.h"
#include "editor/ArrangementView.h"
#include "shell/ImageUtils.h"
#include "shell/brevandLookAndFeel.h"

#include <array>
#include <cmath>

namespace
{
// Ascending, because getMajorStep takes the first entry that is large enough, and whole seconds,
// so that a major tick's time converts to int exactly.
constexpr std::array<int, 10> majorSteps { 1, 2, 5, 10, 20, 40, 60, 80, 100, 120 };
}

WaveformHorizontalRuler::WaveformHorizontalRuler (ArrangementView* owner, bool labels, bool atTop, double divisor)
    : view (owner), showLabels (labels), ticksAtTop (atTop), minorTickDivisor (divisor)
{
    // Its opaque background fills all of it: what lies behind is not drawn.
    setOpaque (true);
    setSize (600, 30);
}

juce::String WaveformHorizontalRuler::formatTime (int s)
{
    // For example, 3725 s gives h 1, m 62 - 60 = 2 and r 5, so "1:02:05"; 125 s gives "2:05".
    const int h = s / 3600;
    const int m = s / 60 - 60 * h;
    const int r = s % 60;
    if (h < 1)
        return juce::String::formatted ("%d:%02d", m, r);
    return juce::String::formatted ("%d:%02d:%02d", h, m, r);
}

int WaveformHorizontalRuler::getMajorStep (double secondsPerPixel)
{
    // At 0.1 s per pixel this is 6 to the power 1.1, cut to 7, so the step is 10 s, or 100 pixels.
    // The result keeps labels at least 60 pixels apart until the list ends; from there on the step
    // stays at 120 s.
    const int n = (int) std::pow (secondsPerPixel * 60.0, 1.1);
    for (int step : majorSteps)
        if (step > n)
            return step;
    return majorSteps.back();
}

juce::MouseCursor WaveformHorizontalRuler::getMouseCursor()
{
    if (view != nullptr && view->isZoomDragging())
        return juce::MouseCursor::NoCursor;

    // Built at the first call that gets here and kept from then on: if the image is not available
    // at that moment, the up-down arrow remains the cursor for the rest of the run.
    static const juce::MouseCursor zoomCursor = [] {
        auto* images = ImageUtils::getInstance();
        if (images == nullptr || ! images->cursorImage.isValid())
            return juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor);
        return juce::MouseCursor (images->cursorImage, 16, 16);
    }();
    return zoomCursor;
}

void WaveformHorizontalRuler::paint (juce::Graphics& g)
{
    const auto& grey = getPanelGreyColour();
    VerticalGradient (grey.brighter (0.6f), 0.0f, grey.darker (0.3f), (float) getHeight()).fill (g, getLocalBounds());
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);

    if (view == nullptr)
        return;
    const auto visible = view->getVisibleArea();
    paintTicks (g, visible.getX(), visible.getWidth(), view->getSecondsPerPixel());
}

namespace
{
// The smallest multiple of step not below t (t >= 0).
double firstMultipleFrom (double t, double step)
{
    // The division can round to either side of a whole number, so both loops correct k against the
    // product itself. For t = 12 and step = 5, k is 3 and the result 15.
    double k = std::ceil (t / step);
    while (k > 0.0 && (k - 1.0) * step >= t)
        k -= 1.0;
    while (k * step < t)
        k += 1.0;
    return k * step;
}
} // namespace

void WaveformHorizontalRuler::paintTicks (juce::Graphics& g, int firstColumn, int numColumns, double spp) const
{
    if (spp <= 0.0 || numColumns <= 0)
        return;

    g.setColour (juce::Colours::black);
    const double major = getMajorStep (spp);
    const double minor = major / 10.0;
    // Times before 0 get no ticks, and firstMultipleFrom needs t >= 0.
    double t = juce::jmax (0.0, firstColumn * spp);
    double nextMajor = firstMultipleFrom (t, major);
    double nextMinor = firstMultipleFrom (t, minor);

    // Only what falls inside the clip region is drawn; the walk itself is cheap.
    const auto clip = g.getClipBounds();
    const int clipLeft = clip.getX(), clipRight = clip.getRight();
    const int height = getHeight();
    const float h = (float) height;
    const float minorLength = (float) (h / minorTickDivisor);
    bool drawnAny = false;
    for (int c = firstColumn; c < firstColumn + numColumns; ++c)
    {
        t = c * spp;
        // A tick goes into the column that holds its time: the one left of the first column past it.
        const int column = c - 1;
        // At 0.1 s per pixel the 10 s tick is due at c = 101, the first column past it, and is
        // drawn at column 100. The equality test in the branches lets a tick lying exactly on the
        // first column through, so a ruler starting at 0 still gets its "0:00" label.
        const bool inClip = column >= clipLeft && column < clipRight;
        if (t > nextMajor || (! drawnAny && t == nextMajor))
        {
            if (inClip)
                g.drawVerticalLine (column, 0.0f, h);
            // Tested apart from the line: a label whose tick lies left of the clip region can
            // still reach into it.
            if (showLabels && column + 2 + labelWidth > clipLeft && column + 2 < clipRight)
                getLabel ((int) nextMajor).draw (g, juce::AffineTransform::translation ((float) (column + 2), 0.0f));
            // Restarting the minor ticks from the major one skips the minor tick that would
            // coincide with it and drops the rounding error of the repeated additions.
            nextMinor = nextMajor + minor;
            nextMajor += major;
            drawnAny = true;
        }
        else if (t > nextMinor || (! drawnAny && t == nextMinor))
        {
            if (inClip)
            {
                if (ticksAtTop)
                    g.drawVerticalLine (column, 0.0f, minorLength);
                else
                    g.drawVerticalLine (column, h - minorLength, h);
            }
            nextMinor += minor;
            drawnAny = true;
        }
    }
}

const juce::GlyphArrangement& WaveformHorizontalRuler::getLabel (int seconds) const
{
    for (auto& label : labels)
        if (label.seconds == seconds && label.height == getHeight())
            return label.glyphs;

    // Laid out as the framework's drawText lays out a box at x 0: from x 2 to the
    // right of the tick, from y 1, the ruler's height less 2, centred vertically.
    auto& label = labels[nextLabel];
    // Slots are reused in turn, so the returned reference holds only until later calls come round
    // to its slot; draw it before asking for more. The height is part of the key because the
    // vertical centring depends on it.
    nextLabel = (nextLabel + 1) % labels.size();
    label.seconds = seconds;
    label.height = getHeight();
    label.glyphs.clear();
    label.glyphs.addCurtailedLineOfText (labelFont, formatTime (seconds), 0.0f, 0.0f, (float) labelBoxWidth, false);
    label.glyphs.justifyGlyphs (0, label.glyphs.getNumGlyphs(), 0.0f, 1.0f, (float) labelBoxWidth, (float) (getHeight() - 2),
                                juce::Justification::centredLeft);
    return label.glyphs;
}

// The divisor 2.5 makes the minor ticks 12 pixels long at the default height of 30.
DragAreaComponent::DragAreaComponent (ArrangementView* owner) : WaveformHorizontalRuler (owner, false, false, 2.5)
{
    setTooltip ("Click to set the Playback position");
}
