#pragma once

#include "common/PreferencesPage.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

// The "Audio Setup" preferences page: output device, sample rate and buffer
// size. The selector changes the live device at once; the page's end keeps and
// stores the change when it was applied, else returns to the set-up it found.
class AudioDeviceSetup : public PreferencesPage
{
public:
    static constexpr const char* pageName = "Audio Setup";

    AudioDeviceSetup();
    ~AudioDeviceSetup() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    juce::String getPageName() const override { return pageName; }
    int applyChanges() override;

private:
    bool applied = false;
    juce::AudioDeviceManager::AudioDeviceSetup setupAtOpen;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> selector;
    std::unique_ptr<juce::Label> label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSetup)
};
