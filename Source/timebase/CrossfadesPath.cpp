/*
 * Draws a clip's fade gain as a line across its lane and tells whether the mouse is on that line
 * or inside a fade window. The gain comes from the clip's player, fetched anew through getSource
 * on each call; without one nothing is drawn or hit. draw stores the scale, origin and lane
 * geometry that clipBeatAtX and the hit tests read, so they answer for the last paint.
 */
#include "timebase/CrossfadesPath.h"

#include "timebase/Crossfader.h"
#include "timebase/Timebase.h"

#include <cmath>

namespace
{
constexpr float laneScale = 0.8f;
constexpr float editingAlpha = 1.0f, idleAlpha = 0.6f;
constexpr float laneHitDistance = 5.0f;
} // namespace

CrossfadesPath::CrossfadesPath (CrossfadeLaneClip* c, double lastBeat, bool isVisible)
    : AutomationPath (AutomationType::crossfades, 0.0, 1.0, 0.0, lastBeat), clip (c)
{
    setPointsQuietly ({});
    visible = isVisible;
}

CrossfadesPath::CrossfadesPath (double first, double last, CrossfadeLaneClip* c)
    : AutomationPath (AutomationType::crossfades, 0.0, 1.0, first, last), clip (c)
{
    setPointsQuietly ({});
    visible = true;
}

CrossfadesPath::~CrossfadesPath() = default;

const CrossfadeGainSource* CrossfadesPath::getSource() const
{
    return clip != nullptr ? clip->getCrossfadeGainSource() : nullptr;
}

double CrossfadesPath::clipBeatAtX (float x) const
{
    // The pixel distance becomes seconds first and only then a beat, because beats are not evenly
    // spaced in pixels where the tempo changes.
    return Timebase::getInstance()->timeToBeat ((x - xOrigin) * secondsPerPixel) - clipOffset;
}

void CrossfadesPath::draw (juce::Graphics& g, juce::Rectangle<int> bounds, double spp, double clipStart, int x0)
{
    const auto* source = getSource();
    if (source == nullptr)
        return;

    secondsPerPixel = spp > 0.0 ? spp : 1.0;
    clipStartBeat = clipStart;
    xOrigin = x0;
    // The first song plays from its start, every later one from its first bar line.
    clipOffset = clipStart != 0.0 ? clipStart + clip->getFirstBarBeat() : 0.0;

    const float h = (float) bounds.getHeight();
    // With bounds at y = 0 and 100 high the bottom is 90 and the lane 80 high, so gain 0 lies at y
    // = 90 and gain 1 at y = 10.
    laneBottom = std::trunc ((float) bounds.getY() + h / 2.0f + (h / 2.0f) * laneScale);
    const float top = h - laneBottom;
    laneHeight = laneBottom - top;

    g.setColour (getTypeColour (AutomationType::crossfades).withAlpha (editing ? editingAlpha : idleAlpha));
    float previousY = 0.0f;
    for (int x = bounds.getX(); x < bounds.getRight(); ++x)
    {
        const float y = laneBottom - laneHeight * source->crossfadeGainAt (clipBeatAtX ((float) x));
        // The first column has no predecessor, so its line starts and ends at its own point rather
        // than at previousY's initial 0.
        const bool first = x == bounds.getX();
        g.drawLine (first ? (float) x : (float) (x - 1), first ? y : previousY, (float) x, y);
        previousY = y;
    }
}

bool CrossfadesPath::hitTest (juce::Point<float> mouse, juce::Point<float>& pointOut) const
{
    const auto* source = getSource();
    if (source == nullptr)
        return false;
    // pointOut is written even when the mouse turns out to be too far away; only a missing source
    // leaves it untouched.
    pointOut = { mouse.x, laneBottom - laneHeight * source->crossfadeGainAt (clipBeatAtX (mouse.x)) };
    return std::abs (mouse.y - pointOut.y) <= laneHitDistance;
}

bool CrossfadesPath::hitTestFade (juce::Point<float> mouse, bool& fadeOut) const
{
    const auto* source = getSource();
    if (source == nullptr)
        return false;
    const double beat = clipBeatAtX (mouse.x);
    // Where the windows overlap the fade-in wins, in line with ClipFades::crossfadeGainAt. fadeOut
    // is set only when true is returned.
    if (source->isInFadeIn (beat))
    {
        fadeOut = false;
        return true;
    }
    if (source->isInFadeOut (beat))
    {
        fadeOut = true;
        return true;
    }
    return false;
}
