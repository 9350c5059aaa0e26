#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A page of the preferences window.
class PreferencesPage : public juce::Component
{
public:
    PreferencesPage() : juce::Component (juce::String()) {}
    ~PreferencesPage() override = default;

    // The page's name, also the label of its toolbar item.
    virtual juce::String getPageName() const = 0;
    // "OK" was pressed: write the page's controls into the settings. 0 on success.
    virtual int applyChanges() = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencesPage)
};
