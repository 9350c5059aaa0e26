#include "engine/AudioDevice.h"

#include "common/Settings.h"

#include <atomic>
#include <thread>

namespace
{
// First start: the buffer size asked for is the device's largest up to this.
constexpr int firstStartBufferLimit = 2048;

// One open of the device, run by a worker thread.
struct Opening
{
    juce::WaitableEvent done { true };
    bool finished = false; // under the audio lock
};

struct DeviceState
{
    juce::CriticalSection lock; // the audio lock
    std::shared_ptr<juce::AudioDeviceManager> manager;
    std::unique_ptr<juce::AudioSourcePlayer> sourcePlayer;
    juce::AudioTransportSource* previewSource = nullptr;
    std::shared_ptr<Opening> opening;
    // Managers whose open never returned: the worker may still finish and start
    // the device, so they are kept (never deleted) for callers to detach from.
    std::vector<std::shared_ptr<juce::AudioDeviceManager>> abandoned;
    AudioDeviceTypesFactory typesFactory;
};

// Never destroyed: a worker blocked in an open may outlive static destruction.
DeviceState& state()
{
    static auto* s = new DeviceState();
    return *s;
}

std::atomic<float> masterGain { 1.0f };

// Under the audio lock: detaches the preview and the source player and lets the
// manager go (kept alive when its open is still running).
void closeDevice (DeviceState& s)
{
    if (s.previewSource != nullptr)
    {
        s.previewSource->stop();
        if (s.sourcePlayer != nullptr)
            s.sourcePlayer->setSource (nullptr);
        s.previewSource = nullptr;
    }
    if (s.manager != nullptr && s.sourcePlayer != nullptr)
        s.manager->removeAudioCallback (s.sourcePlayer.get());
    s.sourcePlayer.reset();

    if (s.manager != nullptr && s.opening != nullptr && ! s.opening->finished)
    {
        juce::Logger::writeToLog ("The audio device did not finish opening; it is left open-ended");
        s.abandoned.push_back (s.manager);
    }
    s.manager.reset();
    s.opening.reset();
}

void logOpenResult (juce::AudioDeviceManager& manager, const juce::String& error)
{
    if (auto* device = manager.getCurrentAudioDevice())
        juce::Logger::writeToLog ("Audio device: " + device->getTypeName() + " \"" + device->getName() + "\", "
                                  + juce::String (device->getCurrentSampleRate()) + " Hz, "
                                  + juce::String (device->getCurrentBufferSizeSamples()) + " samples");
    else
        juce::Logger::writeToLog ("No audio output device, playing silent"
                                  + (error.isNotEmpty() ? " (" + error.replaceCharacters ("\r\n", "  ") + ")" : juce::String()));
}

// Steps 3 and 4 of the start, on the worker: ALSA opens in blocking mode and
// waits while another program holds the device.
void openOnWorker (std::shared_ptr<juce::AudioDeviceManager> manager, std::shared_ptr<Opening> opening,
                   std::unique_ptr<juce::XmlElement> stored)
{
    juce::Thread::setCurrentThreadName ("Audio device open");
    auto error = manager->initialise (0, 2, stored.get(), true, "*", nullptr);

    if (stored == nullptr)
        if (auto* device = manager->getCurrentAudioDevice()) // none without a sound card
        {
            auto setup = manager->getAudioDeviceSetup();
            setup.bufferSize = largestBufferSizeAtMost (*device, firstStartBufferLimit);
            const auto e = manager->setAudioDeviceSetup (setup, false);
            if (e.isNotEmpty())
                error = e;
        }

    auto& s = state();
    const juce::ScopedLock sl (s.lock);
    // A device given up at shutdown stays quiet: the log may be gone by now.
    if (s.manager == manager)
        logOpenResult (*manager, error);
    opening->finished = true;
    manager.reset(); // never the last reference here: see closeDevice
    opening->done.signal();
}
} // namespace

void startAudioDevice()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& s = state();
    const juce::ScopedLock sl (s.lock);
    closeDevice (s);

    s.manager = std::make_shared<juce::AudioDeviceManager>();
    if (s.typesFactory)
        for (auto& type : s.typesFactory())
            s.manager->addAudioDeviceType (std::move (type));
    // Made here so that the device selector never sees the list change; the
    // scan opens nothing in blocking mode.
    s.manager->getAvailableDeviceTypes();
    s.sourcePlayer = std::make_unique<juce::AudioSourcePlayer>();
    s.opening = std::make_shared<Opening>();

    std::thread (openOnWorker, s.manager, s.opening, Settings::getAudioSetupOptions()).detach();

    s.manager->addAudioCallback (s.sourcePlayer.get());
    setMasterGain (Settings::getMasterVolume());
}

void stopAudioDevice()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& s = state();
    bool wasStarted = false;
    {
        const juce::ScopedLock sl (s.lock);
        wasStarted = s.manager != nullptr;
        closeDevice (s);
    }
    // Before any start the gain is only the default, not the user's.
    if (wasStarted)
        Settings::setMasterVolume (getMasterGain());
}

juce::AudioDeviceManager* getAudioDeviceManager()
{
    auto& s = state();
    const juce::ScopedLock sl (s.lock);
    if (s.manager != nullptr)
        return s.manager.get();
    // Still reachable so that late callbacks can be detached from it.
    return s.abandoned.empty() ? nullptr : s.abandoned.back().get();
}

bool waitForAudioDeviceOpen (int timeoutMs)
{
    std::shared_ptr<Opening> opening;
    {
        auto& s = state();
        const juce::ScopedLock sl (s.lock);
        opening = s.opening;
    }
    return opening == nullptr || opening->done.wait ((double) timeoutMs);
}

float getMasterGain() noexcept
{
    return masterGain.load (std::memory_order_relaxed);
}

void setMasterGain (float gain)
{
    masterGain.store (gain, std::memory_order_relaxed);
    auto& s = state();
    const juce::ScopedLock sl (s.lock);
    if (s.sourcePlayer != nullptr)
        s.sourcePlayer->setGain (gain);
}

void setPreviewSource (juce::AudioTransportSource* source)
{
    auto& s = state();
    const juce::ScopedLock sl (s.lock);
    if (s.sourcePlayer != nullptr)
        s.sourcePlayer->setSource (source);
    s.previewSource = source;
}

void clearPreviewSource (juce::AudioTransportSource* source)
{
    auto& s = state();
    const juce::ScopedLock sl (s.lock);
    if (source == nullptr || source != s.previewSource)
        return;
    if (s.sourcePlayer != nullptr)
        s.sourcePlayer->setSource (nullptr);
    s.previewSource = nullptr;
}

juce::AudioTransportSource* getPreviewSource()
{
    auto& s = state();
    const juce::ScopedLock sl (s.lock);
    return s.previewSource;
}

int largestBufferSizeAtMost (juce::AudioIODevice& device, int limit)
{
    const auto sizes = device.getAvailableBufferSizes();
    for (int i = sizes.size(); --i >= 0;)
        if (sizes[i] <= limit)
            return sizes[i];
    return 0;
}

void setAudioDeviceTypesFactory (AudioDeviceTypesFactory factory)
{
    auto& s = state();
    const juce::ScopedLock sl (s.lock);
    s.typesFactory = std::move (factory);
}
