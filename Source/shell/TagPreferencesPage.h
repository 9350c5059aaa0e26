/*
 * Declares a settings page that keeps pending choices in its own combo boxes until applyChanges()
 * copies them out. The constructor creates the controls, so the accessors can dereference their
 * pointers from then on.
 */
#pragma once

#include "common/PreferencesPage.h"
#include "shell/InfoButton.h"

#include <memory>

// The "Tags" preferences page: what the analysis writes into the tags of the
// user's song files.
class TagPreferencesPage : public PreferencesPage,
                           public juce::ComboBox::Listener
{
public:
    static constexpr const char* pageName = "Tags";

    TagPreferencesPage();
    ~TagPreferencesPage() override;

    juce::String getPageName() const override { return pageName; }
    int applyChanges() override;
    // Changes reach the settings only through "OK".
    void comboBoxChanged (juce::ComboBox*) override {}
    void paint (juce::Graphics&) override;

    // The references point into controls the page owns and must not be kept longer than the page.
    juce::ComboBox& getCommentChoice() { return *keyToComments; }
    juce::ComboBox& getInitialKeyChoice() { return *keyToInitialKey; }
    juce::ComboBox& getBpmChoice() { return *bpmToBpm; }
    InfoButton& getInitialKeyInfo() { return *initialKeyInfo; }

private:
    std::unique_ptr<juce::Label> keyHeading, bpmHeading;
    std::unique_ptr<InfoButton> initialKeyInfo;
    std::unique_ptr<juce::ComboBox> keyToComments;
    std::unique_ptr<juce::Label> commentsLabel, initKeyLabel;
    std::unique_ptr<juce::ComboBox> keyToInitialKey, bpmToBpm;
    std::unique_ptr<juce::Label> bpmLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagPreferencesPage)
};
