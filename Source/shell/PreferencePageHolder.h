#pragma once

#include "common/PreferencesPage.h"

#include <memory>

// Holds the preference pages, each made the first time it is shown, and the
// "OK" and "Cancel" buttons that end the dialog.
class PreferencePageHolder : public juce::Component,
                             public juce::Button::Listener
{
public:
    PreferencePageHolder();
    ~PreferencePageHolder() override;

    void showPage (const juce::String& pageName);
    // A new page for the name, none for an unknown name.
    static std::unique_ptr<PreferencesPage> createPage (const juce::String& pageName);
    void applyAllPages();
    void closeDialog (int result);

    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumPages() const;
    PreferencesPage* getPage (int index) const;
    juce::TextButton& getOkButton() { return *okButton; }
    juce::TextButton& getCancelButton() { return *cancelButton; }

private:
    juce::OwnedArray<PreferencesPage, juce::CriticalSection> pages;
    std::unique_ptr<juce::TextButton> okButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencePageHolder)
};
