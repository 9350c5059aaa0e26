/*
 * Exercises starting, stopping and playing through the audio device, from the choice of buffer
 * size to an open that blocks. Most fixture tests install simulated cards with useDevices, call
 * start, which begins the open and waits for it, and then inspect the device manager. Stored setup
 * and master volume travel through Settings, which is how a later start picks up what an earlier
 * one left. The manager, preview source and output tap belong to the whole process, so they have
 * to be released before a test's locals go. The last test runs the complete application against a
 * blocked device.
 */
#include "common/AppFolders.h"
#include "common/Settings.h"
#include "engine/AudioDevice.h"
#include "shell/BrevandApplication.h"
#include "support/ApplicationProcess.h"
#include "support/TestAudioDevice.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace testing_support;

namespace
{
class AudioDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override { Settings::initSettings(); }
    void TearDown() override
    {
        devices.reset();
        Settings::shutdownSettings();
    }

    // The new set is constructed before the old one is destroyed, so a test that swaps devices
    // must call devices.reset() first.
    void useDevices (std::vector<TestDeviceSpec> specs) { devices = std::make_unique<ScopedTestAudioDevices> (std::move (specs)); }

    // Starts the device and waits for the open to finish.
    juce::AudioIODevice* start()
    {
        startAudioDevice();
        // An ASSERT cannot be used in a function that returns a value, so a failed open carries on
        // and may return null. Callers that use the device check it first.
        EXPECT_TRUE (waitForAudioDeviceOpen (5000));
        return getAudioDeviceManager()->getCurrentAudioDevice();
    }

    std::unique_ptr<ScopedTestAudioDevices> devices;
};

// The default size need not be among `sizes`: { 256, 4096, 8192 } keeps the default of 512, which
// that card does not offer.
TestDeviceSpec spec (const juce::String& name, juce::Array<int> sizes, int defaultSize = 512)
{
    TestDeviceSpec s;
    s.name = name;
    s.bufferSizes = sizes;
    s.defaultBufferSize = defaultSize;
    return s;
}
} // namespace

TEST_F (AudioDeviceTest, LargestBufferSizeAtMost)
{
    struct Case
    {
        juce::Array<int> sizes;
        int limit, expected;
    };
    // The limit is inclusive, as 2048 and 128 show. With { 256, 4096, 8192 } the next size up is
    // over the limit, so 256 wins; when nothing fits or the list is empty the answer is 0.
    const Case cases[] = {
        { { 64, 128, 512, 1024, 2048, 4096 }, 2048, 2048 },
        { { 256, 4096, 8192 }, 2048, 256 },
        { { 4096, 8192 }, 2048, 0 },
        { {}, 2048, 0 },
        { { 64, 128, 512 }, 128, 128 },
    };
    for (auto& c : cases)
    {
        TestAudioDeviceType type ({ spec ("D", c.sizes) });
        // The device is made straight from its type and never opened, so the function is tested
        // without a device manager. The caller owns the returned object.
        std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("D", {}));
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (largestBufferSizeAtMost (*device, c.limit), c.expected) << c.sizes.size() << " sizes, limit " << c.limit;
    }
}

TEST_F (AudioDeviceTest, FirstStartTakesTheLargestBufferUpTo2048)
{
    // Both cards report a default of 512, so neither expected value can come from simply taking
    // the device's default.
    const std::pair<juce::Array<int>, int> cases[] = {
        { { 64, 128, 512, 1024, 2048, 4096 }, 2048 },
        { { 256, 4096, 8192 }, 256 },
    };
    for (auto& [sizes, expected] : cases)
    {
        useDevices ({ spec ("Card", sizes) });
        auto* device = start();
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getCurrentBufferSizeSamples(), expected);
        EXPECT_TRUE (device->isPlaying());
        // Takes the device manager down as well, so the next round is a true first start.
        devices.reset();
        EXPECT_EQ (getAudioDeviceManager(), nullptr);
    }
}

TEST_F (AudioDeviceTest, StoredSetupIsReopenedAndAVanishedDeviceFallsBackToTheDefault)
{
    useDevices ({ spec ("First", { 256, 512, 1024 }), spec ("Second", { 256, 512, 1024 }) });
    auto* device = start();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), "First");

    auto setup = getAudioDeviceManager()->getAudioDeviceSetup();
    setup.outputDeviceName = "Second";
    setup.bufferSize = 256;
    // Passing true marks the setup as an explicit choice. JUCE's createStateXml returns a state
    // for such choices and null otherwise, so with false there would be nothing to store.
    ASSERT_TRUE (getAudioDeviceManager()->setAudioDeviceSetup (setup, true).isEmpty());
    Settings::setAudioSetupOptions (getAudioDeviceManager()->createStateXml().get());
    devices.reset();

    useDevices ({ spec ("First", { 256, 512, 1024 }), spec ("Second", { 256, 512, 1024 }) });
    device = start();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), "Second");
    // A first start on this card would choose 1024, the largest size up to 2048, so 256 can only
    // come from the stored setup.
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 256);
    devices.reset();

    // "Second" is gone: the default device opens.
    useDevices ({ spec ("First", { 256, 512, 1024 }), spec ("Third", { 256, 512, 1024 }) });
    device = start();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), "First");
}

TEST_F (AudioDeviceTest, MasterGainSurvivesStopAndStart)
{
    useDevices ({ spec ("Card", { 512 }) });
    start();
    EXPECT_FLOAT_EQ (getMasterGain(), 1.0f);
    setMasterGain (0.37f);
    stopAudioDevice();
    EXPECT_FLOAT_EQ (Settings::getMasterVolume(), 0.37f);
    // Changes the live gain while stopped, so that the 0.37 seen after the next start must have
    // been read back from Settings.
    setMasterGain (1.0f);
    start();
    EXPECT_FLOAT_EQ (getMasterGain(), 0.37f);

    // A stop without a start stores nothing.
    stopAudioDevice();
    // The stop above stored the live 0.37. If the second stop wrote again, it would replace this
    // 0.5.
    Settings::setMasterVolume (0.5f);
    stopAudioDevice();
    EXPECT_FLOAT_EQ (Settings::getMasterVolume(), 0.5f);
}

TEST_F (AudioDeviceTest, PreviewSourcePlaysAtTheMasterGainAndOnlyItsOwnerClearsIt)
{
    useDevices ({ spec ("Card", { 512 }) });
    ASSERT_NE (start(), nullptr);

    // A constant 0.5 through the transport, master gain 0.5: the device plays 0.25.
    juce::AudioBuffer<float> half (2, 4096);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (half.getWritePointer (c), 0.5f, half.getNumSamples());
    // The source refers to `half` without copying it, so the buffer must outlive it. It loops
    // because 4096 samples last only eight blocks of 512, far less than the wait allows.
    juce::MemoryAudioSource constant (half, false, true);
    juce::AudioTransportSource transport, other;
    transport.setSource (&constant);
    transport.start();

    // Atomic because the tap writes it during playback while the message loop polls it. The
    // starting value of -1 matches neither the 0.25 nor the 0.0 waited for.
    std::atomic<float> last { -1.0f };
    setAudioOutputTap ([&] (const float* const* ch, int, int n) { last = ch[1][n - 1]; });
    setMasterGain (0.5f);
    setPreviewSource (&transport);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return std::abs (last - 0.25f) < 1.0e-6f; }, 3000)) << last.load();

    // A source that is not the current one must leave the preview alone, so one player cannot
    // silence another's.
    clearPreviewSource (&other);
    EXPECT_EQ (getPreviewSource(), &transport);
    clearPreviewSource (&transport);
    EXPECT_EQ (getPreviewSource(), nullptr);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return last == 0.0f; }, 3000));
    // The tap captures `last` by reference and has to be removed before that variable goes out of
    // scope.
    setAudioOutputTap ({});
    transport.setSource (nullptr);
}

TEST_F (AudioDeviceTest, WithoutASoundCardTheApplicationRunsSilent)
{
    // No types installed: the platform's own, and this machine has no card.
    CapturingLogger log;
    // The logger above must exist before this call to catch the message about playing silent.
    startAudioDevice();
    ASSERT_TRUE (waitForAudioDeviceOpen (10000));
    ASSERT_NE (getAudioDeviceManager(), nullptr);
    EXPECT_EQ (getAudioDeviceManager()->getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("No audio output device, playing silent"));
    // The gain is kept and stored at stop even though no device ever opened.
    setMasterGain (0.8f);
    stopAudioDevice();
    EXPECT_FLOAT_EQ (Settings::getMasterVolume(), 0.8f);
}

TEST_F (AudioDeviceTest, AnOpenThatNeverReturnsDoesNotHoldUpStartOrStop)
{
    auto s = spec ("Held", { 512 });
    s.openNeverReturns = true;
    useDevices ({ s });

    const auto t0 = juce::Time::getMillisecondCounterHiRes();
    startAudioDevice();
    setMasterGain (0.6f);
    // Returns false once its 200 ms run out. That wait counts towards the 1000 ms limit below,
    // which leaves about 800 ms for start and stop together.
    EXPECT_FALSE (waitForAudioDeviceOpen (200));
    stopAudioDevice();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - t0, 1000.0);
    EXPECT_FLOAT_EQ (Settings::getMasterVolume(), 0.6f);
    // The manager is kept for whatever must still detach from it.
    EXPECT_NE (getAudioDeviceManager(), nullptr);

    // When the other program lets go at last, the given-up open ends quietly.
    CapturingLogger log;
    TestAudioDeviceType::releaseBlockedOpens();
    // Gives the released open time to finish and log, as otherwise the checks below could pass too
    // early.
    juce::Thread::sleep (200);
    EXPECT_FALSE (log.lines.joinIntoString ("\n").contains ("Audio device"));
    EXPECT_FALSE (log.lines.joinIntoString ("\n").contains ("No audio output device"));
}

TEST (ApplicationAudio, ShowsItsWindowWithin2sWhileTheDeviceOpenNeverReturns)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display (the suite runs under xvfb-run)";

    auto s = spec ("Held", { 512 });
    s.openNeverReturns = true;
    // Declared before the application so that the simulated card outlives it.
    ScopedTestAudioDevices devices ({ s });

    testing_support::startWithoutLessons();
    const auto before = juce::TopLevelWindow::getNumTopLevelWindows();
    {
        BrevandApplication app;
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        app.initialise ({});
        const bool shown = runMessageLoopUntil ([&]
        {
            for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
                if (juce::TopLevelWindow::getTopLevelWindow (i)->isVisible())
                    return true;
            return false;
        }, 5000);
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - t0;
        EXPECT_TRUE (shown);
#if defined(__SANITIZE_ADDRESS__)
        // The sanitized build starts about twice as slowly; a start that waited
        // on the device would not show the window at all.
        EXPECT_LT (elapsed, 4000.0);
#else
        EXPECT_LT (elapsed, 2000.0);
#endif
        // A timeout of zero just asks for the state: the open is still pending, so the window
        // appeared without waiting for it.
        EXPECT_FALSE (waitForAudioDeviceOpen (0));
        app.shutdown();
    }
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), before);
    // Restores the default action, so that no handler set during the application's run stays in
    // place for later tests.
    for (int sig : { SIGSEGV, SIGINT, SIGBUS, SIGFPE, SIGILL, SIGTERM })
        std::signal (sig, SIG_DFL);
}
