/*
 * Declares a page that owns its controls through unique_ptr and hears from them as their button
 * and combo box listener. The controls hold the user's choices while the page is open, and
 * applyChanges is the one call here for putting them into effect. The accessors lend the controls
 * out by reference, so other code can read or drive them while ownership stays with the page.
 */
#pragma once

#include "common/PreferencesPage.h"
#include "shell/CrossfadeLinkButton.h"
#include "shell/InfoButton.h"

#include <memory>

// The "General" preferences page: DJ name, playlist mix hints, key sort order,
// autoscroll and the curves of new transitions. Nothing reaches the settings
// before "OK".
class GeneralPreferencesPage : public PreferencesPage,
                               public juce::Button::Listener,
                               public juce::ComboBox::Listener
{
public:
    static constexpr const char* pageName = "General";

    GeneralPreferencesPage();
    ~GeneralPreferencesPage() override;

    juce::String getPageName() const override { return pageName; }
    int applyChanges() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void paint (juce::Graphics&) override;

    // These accessors dereference the owning pointers without a check, so the controls must exist
    // from construction on; a returned reference is good only as long as the page lives.
    juce::TextEditor& getDjNameEditor() { return *djNameEditor; }
    juce::ToggleButton& getMixHintsSwitch() { return *enableMixHints; }
    juce::ToggleButton& getAutoscrollSwitch() { return *enableAutoscroll; }
    juce::ToggleButton& getAdvancedKeyHintsSwitch() { return *advancedKeyHints; }
    juce::TextEditor& getBpmAmountEditor() { return *bpmAmountEditor; }
    juce::ComboBox& getFadeInChoice() { return *fadeInChoice; }
    juce::ComboBox& getFadeOutChoice() { return *fadeOutChoice; }
    juce::ComboBox& getKeySortChoice() { return *keySortChoice; }
    CrossfadeLinkButton& getLinkSwitch() { return *linkSwitch; }
    InfoButton& getKeyHintsInfo() { return *keyHintsInfo; }
    InfoButton& getKeySortInfo() { return *keySortInfo; }

private:
    void followLink();

    // As members these are destroyed before the base class, in reverse order of declaration, so a
    // control that leaves its parent on deletion still finds that parent intact.
    std::unique_ptr<juce::TextEditor> djNameEditor;
    std::unique_ptr<juce::ToggleButton> enableMixHints, enableAutoscroll;
    std::unique_ptr<juce::TextEditor> bpmAmountEditor;
    std::unique_ptr<juce::Label> bpmAmountLabel, djInfoHeading, mixHintsHeading;
    std::unique_ptr<juce::ToggleButton> advancedKeyHints;
    std::unique_ptr<InfoButton> keyHintsInfo;
    std::unique_ptr<juce::Label> sessionHeading;
    std::unique_ptr<juce::ComboBox> fadeInChoice;
    std::unique_ptr<juce::Label> fadeInLabel;
    std::unique_ptr<juce::ComboBox> fadeOutChoice;
    std::unique_ptr<juce::Label> fadeOutLabel;
    std::unique_ptr<CrossfadeLinkButton> linkSwitch;
    std::unique_ptr<juce::Label> djNameLabel;
    std::unique_ptr<juce::ComboBox> keySortChoice;
    std::unique_ptr<juce::Label> sortKeyByLabel;
    std::unique_ptr<InfoButton> keySortInfo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralPreferencesPage)
};
