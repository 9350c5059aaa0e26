/*
 * Maps a bar count to an item id when it is close to a listed whole number, and otherwise keeps it
 * as a custom value with starred text.
 */
#include "shell/brevandComboBox.h"

#include "common/TimeTexts.h"

#include <cmath>

namespace
{
// How close to a whole number of bars a value selects that item.
constexpr double itemTolerance = 0.001;
} // namespace

brevandComboBox::brevandComboBox (const juce::String& componentName) : juce::ComboBox (componentName) {}

double brevandComboBox::getValue() const
{
    const int id = getSelectedId();
    return id != 0 ? (double) id : customValue;
}

juce::String brevandComboBox::customValueText (double bars)
{
    const double whole = std::trunc (bars);
    if (bars == whole)
        return juce::String ((juce::int64) whole) + " bars*";
    return formatBarBeatTick (bars * 4.0, 4, 4, true) + "*";
}

void brevandComboBox::setValue (double bars, bool dontNotify)
{
    // The limit also keeps the cast to int below within range.
    if (! std::isfinite (bars) || std::abs (bars) > 1.0e9)
        return; // no bar count; keep what is shown
    const auto notification = dontNotify ? juce::dontSendNotification : juce::sendNotificationAsync;
    const double whole = std::trunc (bars);
    // Id 0 means "nothing selected" in a ComboBox, so 0 bars goes the custom way.
    const int id = (int) whole;
    if (std::abs (bars - whole) <= itemTolerance && id != 0 && indexOfItemId (id) >= 0)
    {
        customValue = 0.0;
        setSelectedId (id, notification);
        return;
    }
    // The starred text matches no plain item text, so setText clears the selection and getValue
    // falls back to customValue.
    customValue = bars;
    setText (customValueText (bars), notification);
}
