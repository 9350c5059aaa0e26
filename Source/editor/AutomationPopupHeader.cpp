/*
 * Measures and draws a menu title row from an envelope's type name and colour. getIdealSize() also
 * sets the swatch width that paint() uses, which is 0 until then.
 */
#include "editor/AutomationPopupHeader.h"

#include "timebase/AutomationPath.h"

AutomationPopupHeader::AutomationPopupHeader (int songIndex, int controlType)
    : juce::PopupMenu::CustomComponent (false), colour (AutomationPath::getTypeColour (controlType))
{
    setName (AutomationPath::getTypeName (controlType, songIndex));
}

void AutomationPopupHeader::getIdealSize (int& idealWidth, int& idealHeight)
{
    getLookAndFeel().getIdealPopupMenuItemSize (getName(), false, -1, idealWidth, idealHeight);
    // A text size of 90 x 20 gives a row 30 high, a swatch 38 wide and a total width of 138.
    idealHeight += idealHeight / 2;
    swatchWidth = idealWidth / 3 + 8;
    idealWidth += swatchWidth + 10;
}

void AutomationPopupHeader::paint (juce::Graphics& g)
{
    auto& lf = getLookAndFeel();
    g.setFont (lf.getPopupMenuFont().boldened());
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    g.drawFittedText (getName(), 12, 0, getWidth() - 16, juce::roundToInt (getHeight() * 0.8),
                      juce::Justification::bottomLeft, 1, 0.7f);
    const int h = juce::roundToInt (getHeight() * 0.4);
    g.setColour (colour);
    g.fillRect (getWidth() - swatchWidth - 8, getHeight() / 2 - h / 2, swatchWidth, h);
}
