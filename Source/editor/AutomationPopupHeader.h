#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The title row of an envelope's pop-up menu: its name and a swatch of its colour.
// Clicking it leaves the menu open.
class AutomationPopupHeader : public juce::PopupMenu::CustomComponent
{
public:
    AutomationPopupHeader (int songIndex, int controlType);

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics&) override;

private:
    juce::Colour colour;
    int swatchWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationPopupHeader)
};
