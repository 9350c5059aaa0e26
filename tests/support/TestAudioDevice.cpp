/*
 * Plays audio without sound hardware: a device thread asks its callback for a block, passes the
 * result to an optional tap and sleeps until the next block is due. ScopedTestAudioDevices
 * installs a factory that makes the device type, which in turn creates a device from the spec with
 * the requested name. The tap and the event that frees blocked opens are shared by all devices, so
 * they are reached through free or static functions and not through a device.
 */
#include "support/TestAudioDevice.h"

#include "engine/AudioDevice.h"

namespace testing_support
{
namespace
{
// A manual-reset event, so one signal frees every open that is waiting and not just the first.
juce::WaitableEvent& openRelease()
{
    static juce::WaitableEvent e (true);
    return e;
}

// Held while the tap runs. When setAudioOutputTap returns on another thread, the previous tap has
// finished its last block, and whatever it refers to may be destroyed.
juce::CriticalSection tapLock;
OutputTap tap;

class TestAudioDevice : public juce::AudioIODevice, private juce::Thread
{
public:
    explicit TestAudioDevice (const TestDeviceSpec& s)
        : juce::AudioIODevice (s.name, TestAudioDeviceType::typeName), juce::Thread ("Test audio device"), spec (s)
    {
    }

    // The thread has to end while the members it reads still exist, before the base classes are
    // destroyed.
    ~TestAudioDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return spec.sampleRates; }
    juce::Array<int> getAvailableBufferSizes() override { return spec.bufferSizes; }
    int getDefaultBufferSize() override { return spec.defaultBufferSize; }

    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputChannels, double sampleRate, int bufferSize) override
    {
        if (spec.openNeverReturns)
        {
            openRelease().wait (-1.0);
            return "The device was held by another program";
        }
        // Ends the playing thread before rate and blockSize change, since run() reads both without
        // a lock.
        close();
        rate = sampleRate > 0 ? sampleRate : spec.sampleRates[0];
        blockSize = bufferSize > 0 ? bufferSize : spec.defaultBufferSize;
        activeOutputs = outputChannels;
        // Clears every channel above the first two: a request for channels 0 to 3 leaves 0 and 1
        // active.
        activeOutputs.setRange (2, activeOutputs.getHighestBit() + 1, false);
        isOpenFlag = true;
        return {};
    }

    void close() override
    {
        stop();
        isOpenFlag = false;
    }

    bool isOpen() override { return isOpenFlag; }

    void start (juce::AudioIODeviceCallback* cb) override
    {
        if (! isOpenFlag || cb == nullptr)
            return;
        stop();
        // The pointer is set and the callback prepared before the thread starts, because run()
        // uses the callback at once and never checks it for null.
        callback = cb;
        callback->audioDeviceAboutToStart (this);
        startThread (juce::Thread::Priority::high);
    }

    void stop() override
    {
        if (callback == nullptr)
            return;
        // The thread must stop before the pointer is cleared, as run() may be inside the callback.
        // With no callback set this method does nothing, so close() can be called repeatedly.
        stopThread (5000);
        auto* cb = callback;
        callback = nullptr;
        cb->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    void run() override
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        const double blockMs = 1000.0 * blockSize / rate;
        // Each block is timed from this running deadline and not from the end of the last sleep,
        // so cutting the wait to whole milliseconds doesn't add up. A block of 512 at 44100 Hz
        // lasts about 11.6 ms. After a delay, blocks follow without sleeping until the schedule is
        // met again.
        double next = juce::Time::getMillisecondCounterHiRes();
        while (! threadShouldExit())
        {
            buffer.clear();
            callback->audioDeviceIOCallbackWithContext (nullptr, 0, buffer.getArrayOfWritePointers(), 2, blockSize, {});
            {
                const juce::ScopedLock sl (tapLock);
                if (tap)
                    tap (buffer.getArrayOfReadPointers(), 2, blockSize);
            }
            next += blockMs;
            const auto wait = next - juce::Time::getMillisecondCounterHiRes();
            if (wait > 0)
                juce::Thread::sleep ((int) wait);
        }
    }

    TestDeviceSpec spec;
    double rate = 44100.0;
    int blockSize = 512;
    juce::BigInteger activeOutputs;
    bool isOpenFlag = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};
} // namespace

TestAudioDeviceType::TestAudioDeviceType (std::vector<TestDeviceSpec> s)
    : juce::AudioIODeviceType (typeName), specs (std::move (s))
{
}

juce::StringArray TestAudioDeviceType::getDeviceNames (bool wantInputNames) const
{
    juce::StringArray names;
    if (! wantInputNames)
        for (auto& s : specs)
            names.add (s.name);
    return names;
}

int TestAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    if (device == nullptr || asInput)
        return -1;
    return getDeviceNames (false).indexOf (device->getName());
}

// The caller owns the returned device. An unknown name gives null, and the input name is ignored.
juce::AudioIODevice* TestAudioDeviceType::createDevice (const juce::String& outputName, const juce::String&)
{
    for (auto& s : specs)
        if (s.name == outputName)
            return new TestAudioDevice (s);
    return nullptr;
}

void TestAudioDeviceType::releaseBlockedOpens()
{
    openRelease().signal();
}

void setAudioOutputTap (OutputTap t)
{
    const juce::ScopedLock sl (tapLock);
    tap = std::move (t);
}

ScopedTestAudioDevices::ScopedTestAudioDevices (std::vector<TestDeviceSpec> specs)
{
    setAudioDeviceTypesFactory ([specs]
    {
        std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
        types.push_back (std::make_unique<TestAudioDeviceType> (specs));
        return types;
    });
}

ScopedTestAudioDevices::~ScopedTestAudioDevices()
{
    // The tap goes first, since it may refer to objects of the test. Blocked opens are released
    // before the wait, which could otherwise run to its timeout, and the factory is reset only
    // after the device has been stopped.
    setAudioOutputTap ({});
    TestAudioDeviceType::releaseBlockedOpens();
    waitForAudioDeviceOpen (5000);
    stopAudioDevice();
    setAudioDeviceTypesFactory ({});
}
} // namespace testing_support
