#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A combo box of bar counts (item id = whole bars) that can also hold and show
// a value that is none of its items, marked with "*".
class brevandComboBox : public juce::ComboBox
{
public:
    explicit brevandComboBox (const juce::String& componentName);

    // Bars: the selected item's id, else the custom value.
    double getValue() const;
    void setValue (double bars, bool dontNotify);

    // The text shown for a value that is no item.
    static juce::String customValueText (double bars);

private:
    double customValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (brevandComboBox)
};
