#pragma once

#include "timebase/AutomationPath.h"

// What the crossfade lane reads of a clip's player (which guards its curves).
class CrossfadeGainSource
{
public:
    virtual ~CrossfadeGainSource() = default;
    virtual float crossfadeGainAt (double clipBeat) const = 0;
    virtual bool isInFadeIn (double clipBeat) const = 0;
    virtual bool isInFadeOut (double clipBeat) const = 0;
};


// What a crossfade lane reads of its song clip.
class CrossfadeLaneClip
{
public:
    virtual ~CrossfadeLaneClip() = default;
    // The clip's player, looked up at each paint; null without one (missing file).
    virtual const CrossfadeGainSource* getCrossfadeGainSource() const = 0;
    // The song beat of the clip's first bar line.
    virtual double getFirstBarBeat() const = 0;
};

// The crossfade lane of one song clip (control type -2): it holds no points of
// its own but draws and hit-tests the clip's fade-in and fade-out windows as the
// clip's player evaluates them. Message thread only.
class CrossfadesPath : public AutomationPath
{
public:
    // Beats 0 to the song's last beat.
    CrossfadesPath (CrossfadeLaneClip* clip, double lastBeat, bool visible);
    // A song's default automation: visible.
    CrossfadesPath (double firstBeat, double maxBeat, CrossfadeLaneClip* clip);
    CrossfadesPath (const CrossfadesPath&) = default;

    ~CrossfadesPath() override;
    bool isDefault() const override { return true; }
    bool hasSelection() const override { return false; }
    void deselectAll() override {}
    void deleteSelectedPoints() override {}
    void draw (juce::Graphics&, juce::Rectangle<int> bounds, double secondsPerPixel, double clipStartBeat,
               int xOrigin) override;
    bool hitTest (juce::Point<float> mouse, juce::Point<float>& pointOut) const override;

    // Whether the mouse x lies in the fade-in (fadeOut = false) or the fade-out window.
    bool hitTestFade (juce::Point<float> mouse, bool& fadeOut) const;

    CrossfadeLaneClip* getClip() const { return clip; }
    void setClip (CrossfadeLaneClip* c) { clip = c; }

private:
    const CrossfadeGainSource* getSource() const;
    // Clip beat under a pixel column, in the geometry of the last paint.
    double clipBeatAtX (float x) const;

    CrossfadeLaneClip* clip;
    float laneBottom = 0.0f, laneHeight = 0.0f;
    double clipOffset = 0.0;

    JUCE_LEAK_DETECTOR (CrossfadesPath)
};
