#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A thin line that holds a time in seconds and a label text as observable values.
class TimeMarker : public juce::Component, public juce::SettableTooltipClient
{
public:
    TimeMarker();

    void setTime (double seconds) { time = seconds; }
    double getTime() const { return (double) time.getValue(); }
    juce::Value& getLabelValue() noexcept { return label; }

    // Sets the time and describes it as a first-bar start or end.
    void setFirstBarTime (double seconds, bool isStart);
    static juce::String describeFirstBarTime (double seconds, bool isStart);

    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    juce::Value time { juce::var (0.0) };
    juce::Value label { juce::var ("0") };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeMarker)
};

// The timeline's play-head line.
class PlaybackMarker : public TimeMarker
{
public:
    PlaybackMarker();

    static juce::Colour getColour() { return juce::Colour (232, 124, 47).withAlpha ((juce::uint8) 156); }

    void setPlaying (bool p) { playing = p; }
    bool isPlaying() const noexcept { return playing; }

    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    bool playing = false;
};

// The triangular handle at the top of the play-head line.
class DragAreaThumb : public juce::Component
{
public:
    DragAreaThumb();

    // True when the flag changed.
    bool setHighlighted (bool h);
    bool isHighlighted() const noexcept { return highlighted; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    bool highlighted = false;
    juce::Path triangle;
};

// The line that shows the zoom anchor while the zoom ruler is dragged.
class ZoomDragMarker : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 128)); }
};
