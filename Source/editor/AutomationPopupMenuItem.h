#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A track menu's row that shows or hides one envelope: its name (with "*" when
// it differs from its default), a tick while it is shown, and its colour.
// Clicking it closes the menu with the item's id.
class AutomationPopupMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    AutomationPopupMenuItem (int songIndex, int controlType, bool ticked, bool isDefault);

    const juce::String& getText() const noexcept { return text; }
    bool isTicked() const noexcept { return ticked; }
    int getControlType() const noexcept { return controlType; }

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics&) override;

private:
    int songIndex, controlType;
    juce::String text;
    juce::Colour colour;
    bool ticked, isDefault;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationPopupMenuItem)
};
