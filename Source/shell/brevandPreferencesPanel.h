#pragma once

#include "shell/PreferencePageHolder.h"

#include <memory>

// The preferences dialog's content: a toolbar of page icons over the pages.
class brevandPreferencesPanel : public juce::Component,
                                public juce::ToolbarItemFactory,
                                public juce::Button::Listener
{
public:
    brevandPreferencesPanel();
    ~brevandPreferencesPanel() override;

    void buttonClicked (juce::Button*) override;
    void getAllToolbarItemIds (juce::Array<int>& ids) override;
    void getDefaultItemSet (juce::Array<int>& ids) override;
    juce::ToolbarItemComponent* createItem (int itemId) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    PreferencePageHolder& getPageHolder() { return *pageHolder; }
    juce::Toolbar& getToolbar() { return *toolbar; }

    // Shows the panel in the modal "Preferences" dialog centred over `centreAround`.
    static int showDialog (juce::Component* centreAround);

private:
    std::unique_ptr<PreferencePageHolder> pageHolder;
    std::unique_ptr<juce::Toolbar> toolbar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (brevandPreferencesPanel)
};
