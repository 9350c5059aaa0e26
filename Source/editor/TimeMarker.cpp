/*
 * Paints the timeline's vertical markers and the triangular handle of the play head, and words a
 * first-bar time for its label. setFirstBarTime stores the seconds and the text made from them
 * together, so the two agree.
 */
#include "editor/TimeMarker.h"

TimeMarker::TimeMarker()
{
    setSize (3, 300);
}

juce::String TimeMarker::describeFirstBarTime (double t, bool isStart)
{
    // Each unit is what remains after the larger ones: 3725.5 gives 1 hour, 2 minutes, 5 seconds
    // and 500 milliseconds. Fractions are cut off, not rounded.
    const int hours = (int) (t / 3600.0);
    const int minutes = (int) (t / 60.0 - 60.0 * hours);
    const int seconds = (int) (t - 3600.0 * hours - 60.0 * minutes);
    const int milliseconds = (int) ((t - (double) (juce::int64) t) * 1000.0);

    juce::String text (isStart ? "First bar start: " : "First bar end: ");
    if (t == 0.0)
        text << " 0 msecs";
    if (hours > 0)
        text << hours << " hours, ";
    if (minutes > 0)
        text << minutes << " mins, ";
    if (seconds > 0)
        text << seconds << " secs, ";
    if (milliseconds > 0)
        text << milliseconds << " msecs";
    // Units that are zero are left out, so a time of 60 ends in "1 mins, " until the separator is
    // trimmed here.
    return text.trimCharactersAtEnd (", ");
}

void TimeMarker::setFirstBarTime (double seconds, bool isStart)
{
    setTime (seconds);
    label = describeFirstBarTime (seconds, isStart);
}

void TimeMarker::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0, 255, 95));
}

PlaybackMarker::PlaybackMarker()
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setSize (2, 232);
}

void PlaybackMarker::paint (juce::Graphics& g)
{
    g.fillAll (getColour());
}

DragAreaThumb::DragAreaThumb()
{
    setSize (16, 9);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

bool DragAreaThumb::setHighlighted (bool h)
{
    // An unchanged flag costs no repaint, and the result tells the caller so.
    if (h == highlighted)
        return false;
    highlighted = h;
    repaint();
    return true;
}

void DragAreaThumb::resized()
{
    // Made once per size rather than on every paint.
    triangle.clear();
    // The constructor's setSize leads here too, giving corners (0, 0), (8, 9) and (16, 0), a
    // triangle pointing down.
    triangle.addTriangle (0.0f, 0.0f, (float) (getWidth() / 2), (float) getHeight(), (float) getWidth(), 0.0f);
}

void DragAreaThumb::paint (juce::Graphics& g)
{
    g.setColour (highlighted ? juce::Colours::white.darker (0.15f) : juce::Colours::white);
    g.fillPath (triangle);
    g.setColour (juce::Colours::black);
    g.strokePath (triangle, juce::PathStrokeType (0.8f, juce::PathStrokeType::beveled, juce::PathStrokeType::rounded));
}
