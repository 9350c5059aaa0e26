/*
 * Shows two channel levels as segmented bars that jump up and decay, with a clip light above each.
 * Levels enter through the panel, which hands each one to its meter; a meter runs its own fall
 * timer and, at full scale, lights the PeakHold it points to. Each timer stops itself when its
 * animation ends, so an idle panel asks for no repaints. The panel owns both meters and lights,
 * while a meter holds only a plain pointer to its light.
 */
#include "editor/LevelMeter.h"

namespace
{
const juce::Colour meterLight { 0xFF7DEBF8 };
const juce::Colour meterDark { 0xFF286DA0 };
const juce::Colour clipRed { 0xFFFF0000 };
} // namespace

void PeakHold::light()
{
    lit = true;
    // Starting a running timer restarts its countdown, so the hold is measured from the last clip,
    // not the first.
    startTimer (holdMs);
    repaint();
}

void PeakHold::timerCallback()
{
    lit = false;
    stopTimer();
    repaint();
}

void PeakHold::paint (juce::Graphics& g)
{
    g.fillAll (lit ? clipRed : juce::Colours::transparentBlack);
}

void LevelMeter::setLevel (float v)
{
    // A lower value is ignored, since only the timer brings the bar down.
    if (v > level)
    {
        level = juce::jmin (v, 1.0f);
        startTimer (fallMs);
        repaint();
    }
    // Without a light, a full-scale value lights nothing.
    if (v >= 1.0f && peakHold != nullptr)
        peakHold->light();
}

void LevelMeter::fall()
{
    // Single precision on purpose: from 1.0 the tenth step reaches 0.
    level -= fallStep;
    if (level <= 0.0f)
    {
        level = 0.0f;
        stopTimer();
    }
    repaint();
}

void LevelMeter::resized()
{
    // The end points have no effect here: paint asks for colours by proportion from 0 to 1.
    gradient = std::make_unique<juce::ColourGradient> (meterLight, 184.0f, 232.0f, meterDark, 184.0f, 248.0f, false);
}

void LevelMeter::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // At height 44 and level 0.5 this is 22, so segments start at y 43, 39, 35, 31, 27 and 23.
    const int top = (int) ((1.0f - level) * (float) h);
    g.fillAll (juce::Colours::transparentBlack);
    if (gradient == nullptr || h <= 0)
        return;
    for (int y = h - 1; y > top; y -= 4)
    {
        g.setColour (gradient->getColourAtPosition ((double) ((float) y / (float) h)));
        g.fillRect (0, y - 3, w, 3);
    }
}

LevelMeterPanel::LevelMeterPanel()
    : rightMeter (std::make_unique<LevelMeter>()), rightPeak (std::make_unique<PeakHold>()),
      leftMeter (std::make_unique<LevelMeter>()), leftPeak (std::make_unique<PeakHold>())
{
    rightMeter->setName ("right level meter");
    rightPeak->setName ("right peak");
    leftMeter->setName ("left level meter");
    leftPeak->setName ("left peak");
    for (juce::Component* c : { (juce::Component*) rightMeter.get(), (juce::Component*) rightPeak.get(),
                                (juce::Component*) leftMeter.get(), (juce::Component*) leftPeak.get() })
        addAndMakeVisible (c);
    leftMeter->setPeakHold (leftPeak.get());
    rightMeter->setPeakHold (rightPeak.get());
    // Comes last because it triggers resized(), which uses all four children.
    setSize (36, 50);
}

LevelMeterPanel::~LevelMeterPanel()
{
    // Each meter goes before the light it points to.
    rightMeter.reset();
    rightPeak.reset();
    leftMeter.reset();
    leftPeak.reset();
}

void LevelMeterPanel::setLevels (float left, float right)
{
    leftMeter->setLevel (left);
    rightMeter->setLevel (right);
}

void LevelMeterPanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At 36 by 50 the bars are 16 by 44 and the lights 16 by 4, leaving a gap of 2 pixels between
    // them.
    const int pw = juce::roundToInt (0.4444 * w);
    const int ph = juce::roundToInt (0.88 * h);
    const int pk = juce::roundToInt (0.08 * h);
    rightMeter->setBounds (w - pw, h - ph, pw, ph);
    rightPeak->setBounds (w - pw, 0, pw, pk);
    leftMeter->setBounds (0, h - ph, pw, ph);
    leftPeak->setBounds (0, 0, pw, pk);
}
