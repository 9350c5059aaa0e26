/*
 * A dialog for choosing a mix's scratch sound, technique, length and volume, with a preview. It
 * changes no mix: the caller reads the choice through the getters after the dialog has closed with
 * result 1. The controls themselves hold the state, and the scratch id is looked up from the two
 * combo texts whenever it is needed. Changes of sound, technique or length stop a running preview,
 * while a volume change is applied to it as it plays.
 */
#include "editor/ScratchFXOptions.h"

#include "TorvoArt.h"
#include "common/ExceptionReporting.h"
#include "editor/TransitionRules.h"
#include "library/LibraryManager.h"
#include "mix/ArrangementManager.h"
#include "mix/Mix.h"
#include "mix/MixTiming.h"

namespace
{
constexpr const char* source = "ScratchFXOptions";
// These texts are used as lookup keys in Mix::findScratchId as well as labels, so changing one
// changes which scratch is found.
constexpr const char* sounds[] = { "None", "Bass", "Fresh", "Tone" };
constexpr const char* techniques[] = { "Combo-1", "Combo-2", "Chirp", "Slow-Chirp", "Military", "Transform" };
constexpr float playOverOpacity = 0.9473f;

juce::Image art (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }
} // namespace

ScratchFXOptions::ScratchFXOptions (int mix, int scratchId, double scratchBars) : mixIndex (mix)
{
    auto setUpCombo = [this] (juce::ComboBox& combo, const auto& items) {
        addAndMakeVisible (combo);
        combo.setTooltip ("Select Scratch Effect");
        combo.setEditableText (false);
        combo.setJustificationType (juce::Justification::centredLeft);
        combo.setTextWhenNothingSelected ("None");
        combo.setTextWhenNoChoicesAvailable ("(no choices)");
        int id = 1;
        for (const char* text : items)
            combo.addItem (text, id++);
        combo.addListener (this);
    };
    setUpCombo (soundCombo, sounds);
    setUpCombo (techniqueCombo, techniques);

    auto setUpLabel = [this] (juce::Label& label, const char* text, float height, juce::Justification justification) {
        addAndMakeVisible (label);
        if (label.getName().isEmpty())
            label.setName ("new label");
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (height, juce::Font::bold));
        label.setJustificationType (justification);
        label.setEditable (false, false, false);
        label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    };
    setUpLabel (soundCaption, "Sound:", 14.0f, juce::Justification::centredRight);
    setUpLabel (techniqueCaption, "Technique:", 14.0f, juce::Justification::centredRight);
    setUpLabel (lengthCaption, "Length:", 14.0f, juce::Justification::centredRight);
    setUpLabel (volumeCaption, "Volume:", 14.0f, juce::Justification::centredRight);
    setUpLabel (previewCaption, "Preview:", 14.0f, juce::Justification::centredRight);
    setUpLabel (lengthLabel, "1 Beat", 15.0f, juce::Justification::centred);
    setUpLabel (volumeValueLabel, "0 dB", 15.0f, juce::Justification::centred);

    auto setUpSlider = [this] (juce::Slider& slider, const char* tooltip, double low, double high, double step) {
        addAndMakeVisible (slider);
        slider.setTooltip (tooltip);
        slider.setRange (low, high, step);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.addListener (this);
    };
    // The length is in bars: a quarter bar is one beat, so the slider runs from 1 to 16 beats in
    // steps of a beat.
    setUpSlider (lengthSlider, "Adjust the Length the Scratch will play before the Mix", 0.25, 4.0, 0.25);
    // The volume is a gain factor: 1.0 leaves the sample unchanged, 0 is silence and 2.0 is about
    // 6 dB louder. A step of 0 lets the slider move continuously.
    setUpSlider (volumeSlider, "Adjust the Volume of the Scratch Effect", 0.0, 2.0, 0.0);

    addAndMakeVisible (playButton);
    playButton.setTooltip ("Preview the Scratch Effect Sound");
    const auto play = art (TorvoArt::scratch_play_normal_png, TorvoArt::scratch_play_normal_pngSize);
    const auto none = juce::Colours::transparentBlack;
    playButton.setImages (false, true, true, play, 1.0f, none, play, playOverOpacity, none,
                          art (TorvoArt::scratch_play_down_png, TorvoArt::scratch_play_down_pngSize), 1.0f, none);
    playButton.addListener (this);

    addAndMakeVisible (speakerImage);
    const auto speaker = art (TorvoArt::speaker_png, TorvoArt::speaker_pngSize);
    speakerImage.setImages (false, true, true, speaker, 1.0f, none, speaker, 1.0f, none, speaker, 1.0f, none);

    addAndMakeVisible (okButton);
    okButton.setButtonText ("OK");
    okButton.addListener (this);

    // Must exist before the starting values are set: the synchronous change of lengthSlider below
    // calls sliderValueChanged at once, and that uses the preview.
    preview = std::make_unique<AudioFilePlayer>();
    preview->getTransportSource().addChangeListener (this);

    soundCombo.setText (Mix::getScratchSoundName (scratchId), juce::sendNotificationAsync);
    const auto technique = Mix::getScratchPatternName (scratchId);
    // A mix without a scratch has no technique to show, so "Combo-1" is preselected and choosing a
    // sound is enough to make a complete pair.
    techniqueCombo.setText (technique == "None" ? "Combo-1" : technique, juce::sendNotificationAsync);
    lengthSlider.setValue (scratchBars, juce::sendNotificationSync);
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    // Without an arrangement manager the volume starts at 1.0, which leaves the sample at its own
    // level.
    volumeSlider.setValue (arrangement != nullptr ? arrangement->getScratchVolume (mixIndex) : 1.0, juce::sendNotificationAsync);
    // A starting value equal to the slider's default reports no change: the readouts are set here too.
    showLength();
    showVolume();
    // The combo's text is already set although its notification is still pending, so the controls
    // are right before the dialog is first seen.
    updateEnablement();
    setSize (325, 210);
}

ScratchFXOptions::~ScratchFXOptions()
{
    // The transport source is reached through the preview, so the listener is removed before the
    // preview is destroyed.
    preview->getTransportSource().removeChangeListener (this);
    preview.reset();
}

// Reads the combos at the moment of the call, so it serves the preview while the dialog is open
// and the caller after OK.
int ScratchFXOptions::getScratchId() const
{
    return Mix::findScratchId (soundCombo.getText(), techniqueCombo.getText());
}

void ScratchFXOptions::updateEnablement()
{
    // Without a sound the other settings have no meaning, so they and the preview are disabled. OK
    // stays enabled, because "None" is itself a choice that can be confirmed.
    const bool on = soundCombo.getText() != "None";
    for (juce::Component* c : { (juce::Component*) &techniqueCombo, (juce::Component*) &lengthSlider,
                                (juce::Component*) &volumeSlider, (juce::Component*) &playButton })
        c->setEnabled (on);
}

void ScratchFXOptions::showLength()
{
    lengthLabel.setText (transition::scratchLengthText (lengthSlider.getValue()), juce::dontSendNotification);
}

void ScratchFXOptions::showVolume()
{
    volumeValueLabel.setText (transition::scratchVolumeText (volumeSlider.getValue()), juce::dontSendNotification);
}

void ScratchFXOptions::comboBoxChanged (juce::ComboBox* combo)
{
    guarded (source, __LINE__, [&] {
        // Either combo changes which sample is meant, so a preview of the previous one must not
        // play on.
        preview->stop();
        if (combo == &soundCombo)
            updateEnablement();
    });
}

void ScratchFXOptions::sliderValueChanged (juce::Slider* slider)
{
    guarded (source, __LINE__, [&] {
        if (slider == &lengthSlider)
        {
            // The start position within the sample is fixed when a preview begins. A new length
            // therefore stops it, and the next press of the play button uses the new start.
            showLength();
            preview->stop();
        }
        else if (slider == &volumeSlider)
        {
            // A playing preview follows the volume at once.
            preview->setGain ((float) volumeSlider.getValue());
            showVolume();
        }
    });
}

void ScratchFXOptions::buttonClicked (juce::Button* button)
{
    guarded (source, __LINE__, [&] {
        if (button == &okButton)
        {
            // The dialog may be modal itself or sit inside a modal parent, so whichever applies is
            // closed. The 1 is what showScratchFxOptions takes as OK; with any other result it
            // drops the choice.
            if (isCurrentlyModal())
                exitModalState (1);
            else if (auto* parent = getParentComponent())
                parent->exitModalState (1);
            return;
        }
        if (button != &playButton)
            return;
        // The button stops a running preview.
        if (preview->stop())
            return;
        // Ids up to noScratch have no sample. For the rest the library counts samples from 0, so
        // the id equal to firstScratch becomes sample 0.
        const int id = getScratchId();
        if (id <= Mix::noScratch)
            return;
        const int sample = id - Mix::firstScratch;
        auto* library = LibraryManager::getInstanceWithoutCreating();
        // If there is no library or it has no information for the sample, the start cannot be
        // worked out and the press has no effect.
        if (library == nullptr || ! library->getScratchInfo (sample, sampleInfo))
            return;
        // The part of the sample the timeline plays before the mix.
        previewStartSeconds = secondsAfterBars (sampleInfo, lengthSlider.getValue());
        preview->playScratchSample (sample, previewStartSeconds);
    });
}

void ScratchFXOptions::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The button follows the player's actual state, so it also springs back when a sample ends by
    // itself. The update is silent, since it is not a click.
    playButton.setToggleState (preview->isPlaying(), juce::dontSendNotification);
}

void ScratchFXOptions::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff989da4));
    g.setColour (juce::Colours::white);
    g.drawRect (getLocalBounds(), 1);
}

void ScratchFXOptions::resized()
{
    // The positions are fixed for the 325 by 210 size set in the constructor.
    soundCaption.setBounds (41, 15, 78, 24);
    soundCombo.setBounds (121, 15, 153, 24);
    techniqueCaption.setBounds (41, 53, 78, 24);
    techniqueCombo.setBounds (121, 53, 153, 24);
    lengthLabel.setBounds (116, 84, 162, 22);
    lengthCaption.setBounds (64, 98, 55, 24);
    lengthSlider.setBounds (116, 97, 162, 24);
    volumeValueLabel.setBounds (115, 122, 162, 22);
    volumeCaption.setBounds (63, 136, 55, 24);
    volumeSlider.setBounds (115, 135, 162, 24);
    speakerImage.setBounds (274, 135, 40, 24);
    previewCaption.setBounds (57, 170, 62, 24);
    playButton.setBounds (120, 170, 30, 30);
    // Placed from the bottom right corner, which at that size puts it at 218, 174.
    okButton.setBounds (getWidth() - 107, getHeight() - 36, 95, 24);
}
