/*
 * Renders crossfading clips on a counting thread and checks that the rendering makes no allocation
 * and takes no blocking lock. The render thread advances the shared Timebase and then runs each
 * player, while the test thread waits for chosen beats and interferes: a re-sync, a new fade and
 * an added clip. The added clip reaches the render thread through an atomic pointer. Rendering has
 * to stop before the counts are judged and the players destroyed.
 */
#include "engine/AudioFilePlaybackProcessor.h"
#include "support/ClipFixtures.h"
#include "support/RealtimeCounters.h"
#include "support/SongFileFixtures.h"
#include "timebase/Timebase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace testing_support;

namespace
{
// Returns a player with its play head, song, sample rate and fades set and already synchronised,
// so that a caller can hand it to a running render thread at once.
std::unique_ptr<AudioFilePlaybackProcessor> makePlayer (SongItem& item, double fadeInEnd, double fadeOutStart,
                                                         double fadeOutEnd)
{
    auto p = std::make_unique<AudioFilePlaybackProcessor>();
    p->setPlayHead (Timebase::getInstance());
    p->setSongItem (item, true);
    p->prepareToPlay (44100.0, 512);
    p->setFadeInCurve (0.0, fadeInEnd, 1);
    p->setFadeOutCurve (fadeOutStart, fadeOutEnd, 4);
    p->syncToPlayHead();
    return p;
}
} // namespace

TEST (RealtimeSafety, ClipRenderingNeitherAllocatesNorWaits)
{
    if (! realtimeCountingAvailable())
        GTEST_SKIP() << "the sanitizers own the allocator";
    // Two songs crossfading through a tempo ramp (stretching starts and stops),
    // while the message thread re-synchronises, changes a fade and adds a clip.
    const auto folder = makeTestFolder ("realtime");
    auto a = makeClip (kickRecipe (120.0, 20.0), folder, "a");
    auto b = makeClip (kickRecipe (125.0, 20.0), folder, "b");
    auto c = makeClip (kickRecipe (122.0, 20.0), folder, "c");
    // b starts at 12 and its fade-in lasts 8, so it spans 12 to 20, the same stretch as a's
    // fade-out.
    b.item->setArrangementStart (12.0);
    c.item->setArrangementStart (20.0);

    auto* timebase = Timebase::getInstance();
    timebase->setSampleRate (44100.0);
    timebase->setTempoPoint (0.0, 120.0);
    timebase->setTempoRamp (8.0, 120.0, 12.0, 125.0);
    timebase->setTempoRamp (16.0, 125.0, 18.0, 120.0);
    timebase->setPosition (0.0, false, false);

    auto playerA = makePlayer (*a.item, 0.0, 12.0, 20.0);
    auto playerB = makePlayer (*b.item, 8.0, 30.0, 30.0);
    std::unique_ptr<AudioFilePlaybackProcessor> playerC;
    std::atomic<AudioFilePlaybackProcessor*> added { nullptr };
    timebase->setPlaying (true);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // The callback holds references to the buffer, the timebase and the players, so all of these
    // must outlive the rendering.
    CountingRenderThread render ([&] {
        timebase->advance (512);
        playerA->processBlock (buffer, midi);
        playerB->processBlock (buffer, midi);
        if (auto* p = added.load())
            p->processBlock (buffer, midi);
    });

    // The beat moves only as the render callback calls advance(), so these waits pace the test by
    // rendered audio and need the render thread running.
    const auto waitForBeat = [&] (double beat) {
        while (timebase->getBeat() < beat)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };
    waitForBeat (6.0);
    playerA->syncToPlayHead();
    waitForBeat (10.0);
    // Beat 10 lies inside the tempo ramp from 8 to 12, so the fade changes while the tempo is
    // moving.
    playerA->setFadeOutCurve (11.0, 19.0, 2);
    waitForBeat (14.0);
    playerC = makePlayer (*c.item, 2.0, 30.0, 30.0);
    // Published only once the player is complete: the callback sees either null or a finished
    // player. playerC keeps the ownership.
    added = playerC.get();
    waitForBeat (24.0);
    const auto counts = render.stop();

    EXPECT_GT (render.getBlocks(), 100);
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.blockingLocks, 0);
    playerA.reset();
    playerB.reset();
    playerC.reset();
    // The players use the Timebase as their play head, so they are destroyed before it.
    Timebase::deleteInstance();
}
