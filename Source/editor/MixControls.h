#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "mix/ArrangementManagerListener.h"
#include "mix/MixControlMessageBroadcaster.h"
#include "shell/CrossfadeLinkButton.h"
#include "shell/brevandComboBox.h"

// The transition panel: shows the selected mix as the arrangement stores it
// (following every step of a box drag through immediate delivery) and posts
// what the user edits as mix-control messages; it never changes the
// arrangement itself. Every programmatic change of a control is made without
// notification, so nothing the panel shows comes back as a second edit.
class MixControls : public juce::Component,
                    public MixControlMessageBroadcaster,
                    public ArrangementManagerListener,
                    public juce::ComboBox::Listener,
                    public juce::Button::Listener,
                    public juce::Slider::Listener,
                    public juce::Value::Listener
{
public:
    MixControls();
    ~MixControls() override;

    // Runs the scratch effect options of any transition; OK posts the choice.
    void showScratchFxOptions (int mixIndex);

    // The mix shown (mix selector item = mix + 1), -1 when none is.
    int getShownMix() const noexcept { return currentMixItem - 1; }

    brevandComboBox& getMixPointCombo() noexcept { return mixPointCombo; }
    brevandComboBox& getMixLengthCombo() noexcept { return mixLengthCombo; }
    juce::ComboBox& getScratchCombo() noexcept { return scratchCombo; }
    juce::ComboBox& getMixSelector() noexcept { return mixSelector; }
    juce::ComboBox& getFadeInCombo() noexcept { return fadeInCombo; }
    juce::ComboBox& getFadeOutCombo() noexcept { return fadeOutCombo; }
    juce::Slider& getCueSlider() noexcept { return cueSlider; }
    juce::ImageButton& getCueMinusButton() noexcept { return cueMinusButton; }
    juce::ImageButton& getCuePlusButton() noexcept { return cuePlusButton; }
    juce::Label& getCueValueLabel() noexcept { return cueValueLabel; }
    CrossfadeLinkButton& getLinkButton() noexcept { return linkButton; }

    // Item ids of the bar combos and the scratch combo's command item.
    static constexpr int lastBarId = -1, dropId = -1, endOfSongId = 32767;
    static constexpr int customizeScratchId = 5;

    void paint (juce::Graphics&) override;
    void resized() override;

    void songsAdded (int firstIndex, const juce::Array<int>& clipIds) override;
    void songsRemoved (const juce::Array<int>& indices) override;
    void songsMoved (const juce::Array<int>& permutation) override;
    void songChanged (int songIndex) override;
    void mixChanged (int fromMixIndex) override;
    void selectedMixChanged (int senderId) override;
    void cueAdjustChanged (int cueAdjust) override;
    void arrangementReloaded() override;

    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void valueChanged (juce::Value&) override;

private:
    void fillComboBoxes();
    void refillMixSelector();
    void showSelectedMix();
    void showMix (int itemId);
    void limitBarItems (int mixIndex);
    void postPanelEdit();
    // Fixes the length at its present value while "End of Song" is shown.
    void freezeEndOfSongLength (int mixIndex);
    bool showsEndOfSong() const { return mixLengthCombo.getSelectedId() == endOfSongId; }

    int currentMixItem = 0;
    brevandComboBox mixPointCombo { "set mix point" };
    brevandComboBox mixLengthCombo { "set mix length" };
    juce::ComboBox scratchCombo { "set scratch fx" };
    juce::ComboBox mixSelector { "mix selector" };
    juce::Label mixPointLabel, mixLengthLabel, scratchLabel, cueLabel;
    juce::ImageButton cueMinusButton { "cue minus button" }, cuePlusButton { "cue plus button" };
    juce::Label cueValueLabel { "cue adjust value label", "0" };
    juce::Slider cueSlider { "cue adjust slider" };
    juce::Label mixNumberLabel;
    juce::ComboBox fadeInCombo { "set fade in type" };
    juce::Label fadeInLabel;
    juce::ComboBox fadeOutCombo { "set fade out type" };
    juce::Label fadeOutLabel;
    CrossfadeLinkButton linkButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixControls)
};
