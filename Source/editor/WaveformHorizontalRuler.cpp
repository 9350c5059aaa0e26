#include "editor/WaveformHorizontalRuler.h"

#include "editor/ArrangementView.h"
#include "shell/ImageUtils.h"
#include "shell/brevandLookAndFeel.h"

#include <array>
#include <cmath>

namespace
{
constexpr std::array<int, 10> majorSteps { 1, 2, 5, 10, 20, 40, 60, 80, 100, 120 };
}

WaveformHorizontalRuler::WaveformHorizontalRuler (ArrangementView* owner, bool labels, bool atTop, double divisor)
    : view (owner), showLabels (labels), ticksAtTop (atTop), minorTickDivisor (divisor)
{
    setSize (600, 30);
}

juce::String WaveformHorizontalRuler::formatTime (int s)
{
    const int h = s / 3600;
    const int m = s / 60 - 60 * h;
    const int r = s % 60;
    if (h < 1)
        return juce::String::formatted ("%d:%02d", m, r);
    return juce::String::formatted ("%d:%02d:%02d", h, m, r);
}

int WaveformHorizontalRuler::getMajorStep (double secondsPerPixel)
{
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
    g.setGradientFill (juce::ColourGradient::vertical (grey.brighter (0.6f), 0.0f, grey.darker (0.3f), (float) getHeight()));
    g.fillAll();
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);

    if (view == nullptr)
        return;
    const auto visible = view->getVisibleArea();
    paintTicks (g, visible.getX(), visible.getWidth(), view->getSecondsPerPixel());
}

void WaveformHorizontalRuler::paintTicks (juce::Graphics& g, int firstColumn, int numColumns, double spp) const
{
    if (spp <= 0.0 || numColumns <= 0)
        return;

    g.setColour (juce::Colours::black);
    const double major = getMajorStep (spp);
    const double minor = major / 10.0;
    double t = firstColumn * spp;
    double nextMajor = 0.0;
    while (t > nextMajor)
        nextMajor += major;
    double nextMinor = 0.0;
    while (t > nextMinor)
        nextMinor += minor;

    const float h = (float) getHeight();
    const float minorLength = (float) (h / minorTickDivisor);
    bool drawnAny = false;
    g.setFont (juce::Font (11.0f));
    for (int c = firstColumn; c < firstColumn + numColumns; ++c)
    {
        t = c * spp;
        // A tick goes into the column that holds its time: the one left of the first column past it.
        const int column = c - 1;
        if (t > nextMajor || (! drawnAny && t == nextMajor))
        {
            g.drawVerticalLine (column, 0.0f, h);
            if (showLabels)
                g.drawText (formatTime ((int) nextMajor), column + 2, 1, 1000, getHeight() - 2,
                            juce::Justification::centredLeft, false);
            nextMinor = nextMajor + minor;
            nextMajor += major;
            drawnAny = true;
        }
        else if (t > nextMinor || (! drawnAny && t == nextMinor))
        {
            if (ticksAtTop)
                g.drawVerticalLine (column, 0.0f, minorLength);
            else
                g.drawVerticalLine (column, h - minorLength, h);
            nextMinor += minor;
            drawnAny = true;
        }
    }
}

DragAreaComponent::DragAreaComponent (ArrangementView* owner) : WaveformHorizontalRuler (owner, false, false, 2.5)
{
    setTooltip ("Click to set the Playback position");
}
