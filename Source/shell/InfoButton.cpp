/*
 * Draws the round button and, on each click, opens a new bubble that looks after its own deletion.
 * The button keeps only weak pointers to its bubbles, so its destructor can remove those still
 * open.
 */
#include "shell/InfoButton.h"

InfoButton::InfoButton (const juce::String& text)
    : juce::Button ("InfoButton"), infoText (text)
{
    setSize (20, 20);
}

InfoButton::~InfoButton()
{
    // A bubble that has already deleted itself reads as null here, and deleting null does nothing.
    for (auto& b : bubbles)
        delete b.getComponent();
}

void InfoButton::clicked()
{
    auto* bubble = new juce::BubbleMessageComponent (bubbleFadeOutMs);
    if (juce::Desktop::canUseSemiTransparentWindows())
    {
        bubble->setAlwaysOnTop (true);
        bubble->addToDesktop (0);
    }
    else if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
    {
        // Without a compositor a desktop bubble would show opaque corners, and
        // inside this small button it would be clipped away: the window holds it.
        top->addChildComponent (bubble);
    }
    else
    {
        bubble->addToDesktop (0);
    }

    // Entries of vanished bubbles are dropped at each click, so the array does not grow with use.
    bubbles.removeIf ([] (auto& b) { return b == nullptr; });
    bubbles.add (bubble);

    juce::AttributedString text;
    text.append (infoText, juce::Font (14.0f), juce::Colours::black);
    text.setJustification (juce::Justification::centredLeft);
    // The last two flags make a mouse click dismiss the bubble and make it delete itself
    // afterwards.
    bubble->showAt (this, text, bubbleLifetimeMs, true, true);
    bubble->toFront (false);
}

void InfoButton::paintButton (juce::Graphics& g, bool mouseOver, bool buttonDown)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (juce::Colour (mouseOver || buttonDown ? 0xff5583d5 : 0xff6495ed));
    g.fillEllipse (area);
    g.setColour (juce::Colours::white);
    g.drawEllipse (area, 0.1f);
    g.setFont (juce::Font ("Georgia", 18.0f, juce::Font::italic));
    g.drawText ("i", getLocalBounds(), juce::Justification::centred, true);
}
