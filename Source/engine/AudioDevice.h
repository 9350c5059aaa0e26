#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>
#include <vector>

// The one audio output of the application: a process-wide device manager and
// source player (the preview), guarded by one audio lock, and the master gain
// that both the preview and the mix graph apply. All functions run on the
// message thread except getMasterGain, which the audio thread reads.

// Opens the device from the stored set-up (the default device when that cannot
// be used). The blocking open runs on a worker thread: this returns at once and
// the device starts when the open completes; without a device the application
// runs silent and the log says so.
void startAudioDevice();

// Closes the device and stores the master gain. A device whose open has not
// returned yet is left to its worker (and never deleted).
void stopAudioDevice();

// The device manager, or none before startAudioDevice / after stopAudioDevice.
juce::AudioDeviceManager* getAudioDeviceManager();

// Waits (running nothing) until the open started by startAudioDevice has
// finished; true when it finished within the time. For tests and tools.
bool waitForAudioDeviceOpen (int timeoutMs);

float getMasterGain() noexcept;
void setMasterGain (float);

// The preview's transport source is played by the source player while set.
void setPreviewSource (juce::AudioTransportSource*);
// Only when `source` is the current preview source: the player plays nothing.
void clearPreviewSource (juce::AudioTransportSource*);
juce::AudioTransportSource* getPreviewSource();

// The largest buffer size the device offers that is <= limit, scanning its
// sizes from the last to the first; 0 when none qualifies.
int largestBufferSizeAtMost (juce::AudioIODevice&, int limit);

// The device types a new device manager gets; without a factory, the
// platform's own (ALSA). Tests install their own types here.
using AudioDeviceTypesFactory = std::function<std::vector<std::unique_ptr<juce::AudioIODeviceType>>()>;
void setAudioDeviceTypesFactory (AudioDeviceTypesFactory);
