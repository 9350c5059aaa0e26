// Loading the clips' thumbnails: cache read-ins and readers opened on workers
// are handed over a few per turn of the message loop, clips on screen first,
// never to a clip that is gone; a thumbnail the cache holds opens no file.
#include "library/audio/AudioFormatRegistry.h"
#include "support/ClipTimelineFixture.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
// Counts the turns of the message loop that run timers.
struct TurnCounter : public juce::Timer
{
    TurnCounter() { startTimer (1); }
    ~TurnCounter() override { stopTimer(); }
    void timerCallback() override { ++turns; }
    int turns = 0;
};

juce::File writeTone (const juce::String& name)
{
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name + ".wav");
    juce::AudioBuffer<float> audio (1, 44100);
    for (int n = 0; n < audio.getNumSamples(); ++n)
        audio.setSample (0, n, 0.5f * (float) std::sin (0.05 * n));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> out (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), 44100.0, 1, 16, {}, 0));
    if (writer != nullptr)
    {
        out.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    return file;
}

// A clip that shows no song: the steps' owner.
struct BareClip : public AudioThumbnailClip
{
    BareClip() : AudioThumbnailClip (true, false) {}
    std::unique_ptr<SongItem> getSong() const override { return nullptr; }
    void setSongId (int) override {}
    double getSecondsPerPixel() const override { return 1.0; }
    void drawWaveform (juce::Graphics&, const ClipPaintSong&, int, int, int, int, double, double, int, float) override {}
};

class ThumbnailReaderTest : public ::testing::Test
{
protected:
    void SetUp() override { createThumbnailCache(); }
    void TearDown() override { deleteThumbnailCache(); }
};

class ThumbnailLoadingTest : public ClipTimelineTest
{
protected:
    bool allClipsReady() const
    {
        for (int i = 0; i < view->getNumClips(); ++i)
            if (! clip (i)->isThumbnailReady())
                return false;
        return true;
    }
};
} // namespace

TEST_F (ThumbnailReaderTest, FinishedReadersAreHandedOverAFewPerTurnOfTheLoop)
{
    const auto file = writeTone ("tone");
    constexpr int count = 24, handOverMs = 2;
    TurnCounter counter;
    juce::Array<int> turnOfHandOver;
    int opened = 0;
    for (int i = 0; i < count; ++i)
        openThumbnailReaderAsync (file, nullptr, [&] (std::unique_ptr<juce::AudioFormatReader> reader) {
            opened += reader != nullptr ? 1 : 0;
            turnOfHandOver.add (counter.turns);
            juce::Thread::sleep (handOverMs); // a costly hand-over
        });
    EXPECT_EQ (getNumPendingThumbnailLoads(), count);
    // Every reader is ready before the loop runs again, as when the workers outpace it.
    juce::Thread::sleep (300);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return turnOfHandOver.size() == count; }, 10000));

    EXPECT_EQ (opened, count);
    EXPECT_EQ (getNumPendingThumbnailLoads(), 0);
    // A turn stops handing over once its budget is spent, so the loop turns in between.
    int longest = 0;
    for (int i = 0, run = 0; i < count; ++i)
    {
        run = i > 0 && turnOfHandOver[i] == turnOfHandOver[i - 1] ? run + 1 : 1;
        longest = juce::jmax (longest, run);
    }
    EXPECT_LE (longest, 2 * (int) std::ceil (thumbnailHandOverBudgetMs / handOverMs));
}

TEST_F (ThumbnailReaderTest, DeletingTheCacheDropsReadersNotHandedOver)
{
    const auto file = writeTone ("tone");
    int calls = 0;
    for (int i = 0; i < 3; ++i)
        openThumbnailReaderAsync (file, nullptr, [&] (std::unique_ptr<juce::AudioFormatReader>) { ++calls; });
    juce::Thread::sleep (100);
    deleteThumbnailCache();
    EXPECT_EQ (getNumPendingThumbnailLoads(), 0);
    drainMessages (50);
    EXPECT_EQ (calls, 0);
    createThumbnailCache();
}

TEST_F (ThumbnailReaderTest, AClipGoneBeforeItsReaderArrivesGetsNothing)
{
    const auto file = writeTone ("tone");
    auto clip = std::make_unique<BareClip>();
    int calls = 0;
    openThumbnailReaderAsync (file, clip.get(), [&] (std::unique_ptr<juce::AudioFormatReader>) { ++calls; });
    clip.reset();
    juce::Thread::sleep (100); // the reader is open and waits
    EXPECT_TRUE (runMessageLoopUntil ([] { return getNumPendingThumbnailLoads() == 0; }));
    drainMessages (20);
    EXPECT_EQ (calls, 0);
}

TEST_F (ThumbnailReaderTest, StepsOfClipsOnScreenGoFirst)
{
    juce::Component window;
    window.setSize (100, 40);
    BareClip scrolledAway, onScreen;
    window.addAndMakeVisible (scrolledAway);
    window.addAndMakeVisible (onScreen);
    scrolledAway.setBounds (300, 0, 50, 40);
    onScreen.setBounds (10, 0, 50, 40);
    GuiDriver::show (window);

    juce::StringArray order;
    queueThumbnailStep (scrolledAway, [&] { order.add ("away"); });
    queueThumbnailStep (onScreen, [&] { order.add ("on screen"); });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return order.size() == 2; }));
    EXPECT_EQ (order.joinIntoString (", "), "on screen, away");
    window.removeFromDesktop();
}

TEST_F (ThumbnailLoadingTest, ClipsGoneBeforeTheirReadersArriveAreSkippedAndTheRestGetTheirs)
{
    addAudioSongsToMix (6, 120.0, 20, 4);
    ASSERT_EQ (view->getNumClips(), 6);

    // Nothing cached: every clip asks for a reader; the second reload deletes the
    // first one's clips while their readers are on their way.
    getThumbnailCache()->clear();
    view->arrangementReloaded();
    view->arrangementReloaded();
    EXPECT_EQ (getNumPendingThumbnailLoads(), 12);
    EXPECT_FALSE (allClipsReady());

    // Two songs leave the mix while their readers may still be on their way.
    document->songsRemovedFromList (playlistListType, { 1, 4 });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return arrangement->getNumSongs() == 4; }, 20000));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return view->getNumClips() == 4 && allClipsReady(); }, 15000));
    EXPECT_TRUE (runMessageLoopUntil ([] { return getNumPendingThumbnailLoads() == 0; }, 5000));
    for (int i = 0; i < 4; ++i)
        EXPECT_GT (clip (i)->getThumbnailLength(), 10.0) << i;
}

TEST_F (ThumbnailLoadingTest, AThumbnailTheCacheHoldsOpensNoFile)
{
    addAudioSongsToMix (3, 120.0, 20, 4);
    // Files that no longer decode, with their old dates: only the cache can draw them.
    for (int i = 0; i < 3; ++i)
    {
        const auto file = arrangement->copySongAt (i)->getFile();
        const auto date = file.getLastModificationTime();
        file.replaceWithText ("not audio");
        file.setLastModificationTime (date);
    }
    view->arrangementReloaded();
    EXPECT_EQ (getNumPendingThumbnailLoads(), 3);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return allClipsReady(); }, 2000));
    EXPECT_EQ (getNumPendingThumbnailLoads(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_GT (clip (i)->getThumbnailLength(), 10.0) << i;
}
