#pragma once

#include "engine/AudioFilePlayer.h"
#include "quicktypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The content of the modal "Scratch FX Options" dialog: the scratch sound, the
// technique, how many bars of the sample play before the mix, its volume, and
// a preview of the sample on a player of its own. It changes nothing in the
// arrangement; the caller reads the choice back after OK.
class ScratchFXOptions : public juce::Component,
                         public juce::ChangeListener,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener,
                         public juce::Slider::Listener
{
public:
    ScratchFXOptions (int mixIndex, int scratchId, double scratchBars);
    ~ScratchFXOptions() override;

    int getScratchId() const;
    double getLengthBars() const { return lengthSlider.getValue(); }
    double getVolume() const { return volumeSlider.getValue(); }
    juce::String getSoundName() const { return soundCombo.getText(); }

    // Where the last preview started in the sample, in seconds.
    double getPreviewStartSeconds() const noexcept { return previewStartSeconds; }
    AudioFilePlayer& getPreviewPlayer() noexcept { return *preview; }

    juce::ComboBox& getSoundCombo() noexcept { return soundCombo; }
    juce::ComboBox& getTechniqueCombo() noexcept { return techniqueCombo; }
    juce::Slider& getLengthSlider() noexcept { return lengthSlider; }
    juce::Slider& getVolumeSlider() noexcept { return volumeSlider; }
    juce::Label& getLengthLabel() noexcept { return lengthLabel; }
    juce::Label& getVolumeLabel() noexcept { return volumeValueLabel; }
    juce::ImageButton& getPlayButton() noexcept { return playButton; }
    juce::TextButton& getOkButton() noexcept { return okButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override;

private:
    void updateEnablement();
    void showLength();
    void showVolume();

    std::unique_ptr<AudioFilePlayer> preview;
    songinfo_t sampleInfo;
    double previewStartSeconds = 0.0;
    const int mixIndex;
    juce::Label lengthLabel { "lengthLabel", "1 Beat" };
    juce::Label volumeValueLabel { "volumeValueLabel", "0 dB" };
    juce::TextButton okButton { "okButton" };
    juce::ComboBox soundCombo { "set scratch fx" };
    juce::Label soundCaption;
    juce::Label lengthCaption;
    juce::ImageButton playButton { "playButton" };
    juce::Label previewCaption;
    juce::ComboBox techniqueCombo { "set scratch fx" };
    juce::Label techniqueCaption;
    juce::Label volumeCaption { "volume label" };
    juce::ImageButton speakerImage;
    juce::Slider lengthSlider { "lengthSlider" };
    juce::Slider volumeSlider { "volumeSlider" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScratchFXOptions)
};
