/*
 * Shows the framework's device selector on the running device manager and decides at its own end
 * what becomes of the changes. The constructor records the current set-up, applyChanges merely
 * sets a flag, and the destructor either stores the manager's state or puts the recorded set-up
 * back.
 */
#include "engine/AudioDeviceSetup.h"

#include "common/Settings.h"
#include "engine/AudioDevice.h"

namespace
{
constexpr int selectorTop = 28;
constexpr juce::uint32 ruleColour = 0xb2808080;

// A manager that always exists for the selector: the page can open before the
// device was started (or after it was stopped) without a null to guard.
juce::AudioDeviceManager& managerForPage()
{
    if (auto* m = getAudioDeviceManager())
        return *m;
    // Never destroyed: static destruction runs after the framework has shut down.
    static auto* idle = new juce::AudioDeviceManager();
    return *idle;
}
} // namespace

AudioDeviceSetup::AudioDeviceSetup()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& manager = managerForPage();

    // No inputs, exactly two outputs and no MIDI; channels are listed as stereo pairs and the
    // advanced options sit behind a button.
    selector = std::make_unique<juce::AudioDeviceSelectorComponent> (manager, 0, 0, 2, 2, false, false, true, true);
    selector->setName ("device selector");
    addAndMakeVisible (*selector);

    label = std::make_unique<juce::Label> ("new label", "Device Settings");
    label->setFont (juce::Font (16.0f, juce::Font::bold));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::white);
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (*label);

    setupAtOpen = manager.getAudioDeviceSetup();
    // Comes last because setSize calls resized, which uses both child components.
    setSize (600, 425);
}

AudioDeviceSetup::~AudioDeviceSetup()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (auto* manager = getAudioDeviceManager())
    {
        if (applied)
        {
            // Can be null when no set-up was ever chosen explicitly.
            const auto state = manager->createStateXml();
            Settings::setAudioSetupOptions (state.get());
        }
        else
        {
            manager->setAudioDeviceSetup (setupAtOpen, true);
        }
    }
    selector.reset();
    label.reset();
}

void AudioDeviceSetup::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colour (ruleColour));
    const int w = proportionOfWidth (0.9f);
    // At 600 x 425 this is a line from x 30 to 570 at y 24; the label's white background covers
    // its left end.
    g.drawRect (getWidth() / 2 - w / 2, proportionOfHeight (0.0575f), w, proportionOfHeight (0.0023f), 1);
}

void AudioDeviceSetup::resized()
{
    selector->setBounds (0, selectorTop, getWidth(), getHeight() - selectorTop);
    label->setBounds (proportionOfWidth (0.03f), proportionOfHeight (0.0282f), 125, 24);
}

int AudioDeviceSetup::applyChanges()
{
    // The device already runs with the new set-up; the destructor does the storing.
    applied = true;
    return 0;
}
