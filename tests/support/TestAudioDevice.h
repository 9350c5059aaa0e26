#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <vector>

namespace testing_support
{
// One output device of the test device type.
struct TestDeviceSpec
{
    juce::String name;
    juce::Array<double> sampleRates { 44100.0, 48000.0 };
    juce::Array<int> bufferSizes { 256, 512, 1024 };
    int defaultBufferSize = 512;
    // open() waits until releaseBlockedOpens(), as ALSA does while another
    // program holds the device, then fails.
    bool openNeverReturns = false;
};

// The device type "Test": stereo output devices whose callback runs on a
// thread of their own at the pace of real time.
class TestAudioDeviceType : public juce::AudioIODeviceType
{
public:
    static constexpr const char* typeName = "Test";

    explicit TestAudioDeviceType (std::vector<TestDeviceSpec>);

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice*, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override;

    // Lets every open that waits for ever return (with an error).
    static void releaseBlockedOpens();

private:
    std::vector<TestDeviceSpec> specs;
};

// Receives every block the open test device plays (on its thread).
using OutputTap = std::function<void (const float* const* channels, int numChannels, int numSamples)>;
void setAudioOutputTap (OutputTap);

// The test device types are what startAudioDevice opens while this lives; at
// its end the device is stopped and blocked opens are let go.
class ScopedTestAudioDevices
{
public:
    explicit ScopedTestAudioDevices (std::vector<TestDeviceSpec>);
    ~ScopedTestAudioDevices();
};

} // namespace testing_support
