// The preview's duck measured where the listener hears it: the mix graph's
// output through a test device, while a silent preview plays.
#include "engine/AudioDevice.h"
#include "engine/AudioFilePlayer.h"
#include "support/CommandFixtures.h"
#include "support/GeneratedMix.h"
#include "support/TestAudioDevice.h"
#include "support/TestEnvironment.h"
#include "timebase/Timebase.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace testing_support;

namespace
{
// The level of the device's output over its last 1024 frames.
class LevelMeter
{
public:
    LevelMeter() { setAudioOutputTap ([this] (const float* const* ch, int, int n) { add (ch[0], n); }); }
    ~LevelMeter() { setAudioOutputTap ({}); }
    float level()
    {
        std::lock_guard<std::mutex> l (mutex);
        double sum = 0.0;
        for (auto s : recent)
            sum += (double) s * s;
        return recent.empty() ? 0.0f : (float) std::sqrt (sum / (double) recent.size());
    }

private:
    void add (const float* s, int n)
    {
        std::lock_guard<std::mutex> l (mutex);
        for (int i = 0; i < n; ++i)
            recent.push_back (s[i]);
        while (recent.size() > 1024)
            recent.pop_front();
    }
    std::mutex mutex;
    std::deque<float> recent;
};
} // namespace

TEST (PreviewDuck, TheMixDucksWhileASongPreviewsAndComesBackAfterIt)
{
    FixtureFolder folder;
    TestDeviceSpec spec;
    spec.name = "Card";
    spec.bufferSizes = { 512 };
    spec.defaultBufferSize = 512;
    ScopedTestAudioDevices devices ({ spec });
    startAudioDevice();
    ASSERT_TRUE (waitForAudioDeviceOpen (5000));
    MixServices services; // its graph joins the device
    juce::OwnedArray<SongItem> songs;
    songs.add (generatedSongItem (makeRecipe (124.0, DrumStyle::fourOnTheFloor, 3, 1, 30.0), folder.file ("song.wav")).release());
    services.arrangement->insertSongsAt (0, songs, true, false);
    Timebase::getInstance()->setPlaying (true);

    // A silent preview: what is heard is the mix alone.
    const auto silence = folder.make ("silence.wav", { "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "%OUT%", "trim", "0", "1.5" });
    LevelMeter meter;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return meter.level() > 0.02f; }, 5000)) << "the mix plays";
    const float full = meter.level();
    {
        AudioFilePlayer player;
        player.loadFile (silence);
        player.play (0.0);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return meter.level() < full * 0.01f; }, 2000));
        EXPECT_LT (meter.level(), full * AudioFilePlayer::songDuck * 3.0f);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return player.getTransportSource().hasStreamFinished(); }, 3000));
        const auto ended = juce::Time::getMillisecondCounterHiRes();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return meter.level() > full * 0.3f; }, 3000));
        EXPECT_LE (juce::Time::getMillisecondCounterHiRes() - ended, AudioFilePlayer::songDuckCheckMs + 300);
    }
    Timebase::getInstance()->setPlaying (false);
    stopAudioDevice(); // before the graph goes, as at shutdown
}
