/*
 * Draws a menu row in two parts: the look and feel paints the tick and text on the left, and
 * paint() adds the colour swatch on the right. The text and colour are fixed at construction, so a
 * changed envelope needs a new row.
 */
#include "editor/AutomationPopupMenuItem.h"

#include "timebase/AutomationPath.h"

AutomationPopupMenuItem::AutomationPopupMenuItem (int song, int type, bool tick, bool atDefault)
    : juce::PopupMenu::CustomComponent (true),
      songIndex (song),
      controlType (type),
      text (AutomationPath::getTypeName (type, song) + (atDefault ? "" : "*")),
      colour (AutomationPath::getTypeColour (type)),
      ticked (tick),
      isDefault (atDefault)
{
    // The height set here is the standard item height that getIdealSize() passes on.
    setSize (125, 20);
}

void AutomationPopupMenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    getLookAndFeel().getIdealPopupMenuItemSize (text, false, getHeight(), idealWidth, idealHeight);
}

void AutomationPopupMenuItem::paint (juce::Graphics& g)
{
    // At a width of 200 the swatch is 44 wide and starts at 146, just past the 144 given to the
    // text.
    const int swatch = juce::roundToInt (getWidth() * 0.22);
    const int textWidth = getWidth() - swatch - 12;
    g.fillAll (juce::Colours::white);
    if (isItemHighlighted())
    {
        // The look and feel highlights just the text part, so the strip behind the swatch is
        // filled here.
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (getWidth() - swatch - 13, 1, swatch + 12, getHeight() - 2);
    }
    getLookAndFeel().drawPopupMenuItem (g, { 0, 0, textWidth, getHeight() }, false, true, isItemHighlighted(), ticked,
                                        false, text, {}, nullptr, nullptr);
    const int h = juce::roundToInt (getHeight() * 0.6);
    g.setColour (colour);
    g.fillRect (getWidth() - swatch - 10, getHeight() / 2 - h / 2, swatch, h);
}
