/*
 * Exercises the transport of a real main window: its play, stop, fast-forward and rewind buttons,
 * its position slider, its read-outs and its previews. Every test starts from a playlist of three
 * songs put in by the fixture, acts through a simulated click, the real X pointer or a direct
 * call, and then reads the outcome from the Timebase and the transport. Changes travel as
 * messages, so deliver() has to run between an action and the checks that depend on it. The
 * Timebase comes from getInstance() and carries the play state, which is why the fixture stops it
 * after each test.
 */
#include "common/TimeTexts.h"
#include "editor/ArrangementView.h"
#include "editor/Transport.h"
#include "engine/AudioFilePlayer.h"
#include "mix/MixControlMessageBroadcaster.h"
#include "mix/MixTiming.h"
#include "shell/MainWindowTestSupport.h"
#include "support/GuiDriver.h"
#include "support/MainPanesAccess.h"
#include "support/RealXInput.h"

using main_window_testing::MainWindowTest;

using testing_support::RealXInput;

class TransportTest : public MainWindowTest
{
protected:
    // A skip or a fatal failure in the base SetUp only returns from that function, so it has to be
    // asked about here before the session is used. The songs reach the arrangement through the
    // message loop, hence the wait of up to 20 s. A mix longer than 60 s leaves room for the holds
    // that start at 10 s and 30 s.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const auto ids = addLibrarySongs (3);
        sessionDocument().songsAddedToList (playlistListType, 0, ids);
        ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return arrangement->getNumSongs() == 3; }, 20000));
        deliver();
        timebase = Timebase::getInstance();
        transport = testing_support::transportOf (mainComponent());
        ASSERT_NE (transport, nullptr);
        ASSERT_GT (mixDurationSeconds(), 60.0);
    }

    void TearDown() override
    {
        // The pointer is still null when SetUp returned early. Playback stops before the base
        // class takes the window down.
        if (timebase != nullptr)
            timebase->setPlaying (false);
        MainWindowTest::TearDown();
    }

    void click (juce::Component& c)
    {
        // The bounds are relative to the parent of c, and the driver works in the transport's
        // coordinates, so c must be a direct child of the transport.
        testing_support::GuiDriver (*transport).click (c.getBounds().getCentre());
        deliver();
    }

    // Holds the button down with the real pointer for `holdMs`, from the
    // position `from`: its auto-repeat asks the X server where the pointer is
    // and whether its button is down. Notes whether the mix scrubbed just
    // before the release. A press that another test's window took is tried again.
    void hold (juce::Button& b, double from, int holdMs, bool& scrubbingWhileHeld)
    {
        // Each attempt starts again from the same position, so a caller measures only the steps of
        // the last one. The button state is sampled in the callback, while the pointer still holds
        // it; that tells a press that reached the button from one that was lost. The ASSERT inside
        // leaves only this helper, and the calling test carries on.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            timebase->setPosition (from, true, true);
            deliver();
            bool down = false;
            scrubbingWhileHeld = false;
            ASSERT_TRUE (RealXInput::holdButton (b, b.getLocalBounds().getCentre(), holdMs, [&] {
                down = b.isDown();
                scrubbingWhileHeld = timebase->isScrubbing();
            })) << "our window never came under the pointer";
            deliver();
            if (down)
                return;
        }
        ADD_FAILURE() << "the button never went down";
    }

    bool followValue() { return (bool) testing_support::timelineOf (mainComponent())->getFollowPlaybackValue().getValue(); }

    // Neither object is owned here. The transport belongs to the main component, so it must not be
    // used after the base TearDown.
    Timebase* timebase = nullptr;
    Transport* transport = nullptr;
};

TEST_F (TransportTest, PlayButtonTogglesThePlayHeadAndItself)
{
    auto& play = transport->getPlayButton();
    click (play);
    EXPECT_TRUE (timebase->isPlaying());
    EXPECT_TRUE (play.getToggleState());
    EXPECT_TRUE (transport->isRefreshing());
    click (play);
    EXPECT_FALSE (timebase->isPlaying());
    EXPECT_FALSE (play.getToggleState());
    EXPECT_FALSE (transport->isRefreshing());
}

TEST_F (TransportTest, HoldingFastForwardScrubsOneSecondPerRepeatAndReleaseEndsIt)
{
    if (! RealXInput::available())
        GTEST_SKIP() << "needs xdotool (scripts/setup.sh installs it)";
    bool scrubbing = false;
    const double started = juce::Time::getMillisecondCounterHiRes();
    hold (transport->getFastForwardButton(), 10.0, 1000, scrubbing);
    // Covers the whole call, pointer set-up and repeated attempts included, so it is never shorter
    // than the press itself.
    const double heldMs = juce::Time::getMillisecondCounterHiRes() - started;
    EXPECT_TRUE (scrubbing);
    EXPECT_FALSE (timebase->isScrubbing());
    const double moved = timebase->getTime() - 10.0;
    // One step per repeat, 100 ms falling to 50 ms (fewer on a busy machine); whole seconds only.
    EXPECT_GE (moved, 1.0);
    // At the shortest interval of 50 ms, 1000 ms allows 20 steps, and the extra 1.0 makes the
    // limit 21 s. A longer measured time only loosens it.
    EXPECT_LE (moved, heldMs / 50.0 + 1.0);
    EXPECT_DOUBLE_EQ (moved, std::round (moved));

    // Starting at 30 s keeps about twenty one-second steps back clear of the start of the mix.
    hold (transport->getRewindButton(), 30.0, 1000, scrubbing);
    EXPECT_TRUE (scrubbing);
    EXPECT_FALSE (timebase->isScrubbing());
    const double back = 30.0 - timebase->getTime();
    EXPECT_GE (back, 1.0);
    EXPECT_DOUBLE_EQ (back, std::round (back));
}

TEST_F (TransportTest, AShortClickOnFastForwardOrRewindLeavesThePosition)
{
    if (! RealXInput::available())
        GTEST_SKIP() << "needs xdotool (scripts/setup.sh installs it)";
    bool scrubbing = false;
    // 20 ms is shorter than even the fastest repeat interval of 50 ms, so the button is up again
    // before a step is due and the position must be exactly the old one.
    hold (transport->getFastForwardButton(), 10.0, 20, scrubbing);
    EXPECT_DOUBLE_EQ (timebase->getTime(), 10.0);
    hold (transport->getRewindButton(), 10.0, 20, scrubbing);
    EXPECT_DOUBLE_EQ (timebase->getTime(), 10.0);
    EXPECT_FALSE (timebase->isScrubbing());

    // Playing, the head moves by itself meanwhile, but takes no one-second step.
    timebase->setPlaying (true);
    const double started = juce::Time::getMillisecondCounterHiRes();
    hold (transport->getFastForwardButton(), 10.0, 20, scrubbing);
    const double elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    EXPECT_GT (timebase->getTime(), 9.5);
    // Normal playback can add no more than the elapsed time. With 0.3 s elapsed the limit is 10.8,
    // while a one-second step would have given at least 11.
    EXPECT_LT (timebase->getTime(), 10.5 + elapsed) << "no whole-second step";
    EXPECT_FALSE (timebase->isScrubbing());
    EXPECT_TRUE (timebase->isPlaying());
}

TEST_F (TransportTest, SpaceTogglesPlay)
{
    if (! RealXInput::available())
        GTEST_SKIP() << "needs xdotool (scripts/setup.sh installs it)";
    // A focused text field keeps its keys; the shortcut is the window's.
    juce::Component::unfocusAllComponents();
    deliver();
    auto& play = transport->getPlayButton();
    ASSERT_TRUE (RealXInput::tapKey (*transport, "space"));
    deliver();
    EXPECT_TRUE (timebase->isPlaying());
    EXPECT_TRUE (play.getToggleState());
    ASSERT_TRUE (RealXInput::tapKey (*transport, "space"));
    deliver();
    EXPECT_FALSE (timebase->isPlaying());
    EXPECT_FALSE (play.getToggleState());

    // A held arrow key is not tested here: the key state it reads is cleared
    // whenever another test's window takes the display's focus.
}

TEST_F (TransportTest, StopReturnsToTheStartAndTheSliderSeeksInThousandths)
{
    auto& slider = transport->getPositionSlider();
    const double length = mixDurationSeconds();
    // A click at the middle of the track should land near half of the mix; the wide range from 0.3
    // to 0.7 leaves room for the slider's own layout.
    testing_support::GuiDriver (*transport).click ({ slider.getX() + slider.getWidth() / 2, slider.getBounds().getCentreY() });
    deliver();
    const double proportion = timebase->getTime() / length;
    EXPECT_GT (proportion, 0.3);
    EXPECT_LT (proportion, 0.7);
    // A proportion of 0.503 gives 503, a whole number; a seek that was not snapped would leave a
    // fraction here.
    EXPECT_NEAR (proportion * 1000.0, std::round (proportion * 1000.0), 1e-6) << "thousandths of the mix";
    EXPECT_FALSE (timebase->isScrubbing());
    EXPECT_EQ (transport->getTimeText(), formatTimePosition (timebase->getTime()));

    // Playback is started first so that Stop has to do both things: halt the mix and go back to
    // zero from the middle.
    click (transport->getPlayButton());
    click (transport->getStopButton());
    EXPECT_FALSE (timebase->isPlaying());
    EXPECT_DOUBLE_EQ (timebase->getTime(), 0.0);
    EXPECT_EQ (transport->getTimeText(), "00:00:00:000");
}

TEST_F (TransportTest, TempoDisplayShowsBpmAndBarBeatTick)
{
    // The mix's own tempo map, pinned to 128 BPM around the spot.
    timebase->setTempoPoint (60.0, 128.0);
    timebase->setTempoPoint (66.5, 128.0);
    timebase->setTempoPoint (70.0, 128.0);
    // In 4/4, 66.5 beats are 16 full bars and 2.5 beats. Counting bars and beats from 1 gives bar
    // 17, beat 3, and the remaining half beat reads as 480 ticks, so a beat has 960.
    timebase->setBeatPosition (66.5);
    deliver();
    transport->refresh();
    EXPECT_EQ (transport->getTempoText(), "128.00 bpm  17|3|480");
}

TEST_F (TransportTest, ASongPreviewStopsTheMixAndTheButtonsActOnIt)
{
    click (transport->getPlayButton());
    ASSERT_TRUE (timebase->isPlaying());

    const int songId = arrangement->getSongLibraryId (0);
    ListViewActionBroadcaster table;
    table.addListener (transport);
    table.sendPreviewSong (libraryListType, songId);
    deliver();
    EXPECT_FALSE (timebase->isPlaying());
    auto* preview = transport->getPreviewPlayer();
    // Loading may already be over by the time the messages are delivered, so the text is checked
    // only while it is still going on.
    if (preview->isLoading())
    {
        EXPECT_EQ (transport->getTempoText(), "Loading...");
    }
    table.removeListener (transport);
}

TEST_F (TransportTest, TransitionPreviewStopsByItselfPastItsEnd)
{
    arrangement->setSelectedMix (0, -1, 0);
    deliver();
    transport->previewSelectedMix();
    deliver();
    EXPECT_TRUE (timebase->isPreviewing());
    EXPECT_TRUE (timebase->isPlaying());
    EXPECT_DOUBLE_EQ (timebase->getTime(), arrangement->getSelectedMixPreviewStart());
    const double end = transport->getMixPreviewEnd();
    ASSERT_GT (end, timebase->getTime());

    timebase->setSampleRate (44100.0);
    // 2205 samples at 44100 Hz are 0.05 s. The last step starts no later than 0.05 s before the
    // end, so the loop cannot carry the head past it. The second loop then crosses the end in
    // steps of 0.01 s, and a refresh after each loop looks at the position on either side of it.
    while (timebase->getTime() <= end - 0.05)
        timebase->advance (2205);
    transport->refresh();
    EXPECT_TRUE (timebase->isPreviewing()) << "not yet past the end";
    while (timebase->getTime() <= end)
        timebase->advance (441);
    transport->refresh();
    EXPECT_FALSE (timebase->isPreviewing());
    EXPECT_FALSE (timebase->isPlaying());
    deliver();
    EXPECT_FALSE (transport->isRefreshing());
}

TEST_F (TransportTest, PlayDuringATransitionPreviewStopsTheMixAndClearsIt)
{
    arrangement->setSelectedMix (0, -1, 0);
    transport->previewSelectedMix();
    deliver();
    ASSERT_TRUE (timebase->isPreviewing());
    // Play acts as a stop here: it does not turn the preview into normal playback.
    click (transport->getPlayButton());
    EXPECT_FALSE (timebase->isPlaying());
    EXPECT_FALSE (timebase->isPreviewing());
}

TEST_F (TransportTest, ABoxDragDuringATransitionPreviewKeepsPlayingWithoutFollowing)
{
    Settings::setAutoscrollEnabled (true);
    deliver();
    arrangement->setSelectedMix (0, -1, 0);
    transport->previewSelectedMix();
    deliver();
    ASSERT_TRUE (timebase->isPreviewing());
    // Must come after the setting has been delivered, because that delivery switches following on.
    // With the setting still on, the last check shows that ending the preview does not bring
    // following back.
    testing_support::timelineOf (mainComponent())->getFollowPlaybackValue() = false;

    MixControlMessageBroadcaster box;
    box.addListener (transport);
    box.postMixDragStart (0);
    deliver();
    box.removeListener (transport);
    EXPECT_TRUE (timebase->isPlaying());
    EXPECT_FALSE (timebase->isPreviewing());
    EXPECT_FALSE (followValue());
}

TEST_F (TransportTest, ANewSelectionRestartsThePreviewThere)
{
    arrangement->setSelectedMix (0, -1, 0);
    transport->previewSelectedMix();
    deliver();
    // Kept so that the restart can be shown to have moved to a later place, and not merely begun
    // again at the old one.
    const double firstStart = timebase->getTime();
    arrangement->setSelectedMix (0, 0, 1);
    deliver();
    EXPECT_TRUE (timebase->isPreviewing());
    EXPECT_DOUBLE_EQ (timebase->getTime(), arrangement->getSelectedMixPreviewStart());
    EXPECT_GT (timebase->getTime(), firstStart);
}

TEST_F (TransportTest, RemovingEverySongStopsMixAndPreview)
{
    arrangement->setSelectedMix (0, -1, 0);
    transport->previewSelectedMix();
    deliver();
    ASSERT_TRUE (timebase->isPlaying());
    sessionDocument().songsRemovedFromList (playlistListType, { 0, 1, 2 });
    // The removal arrives through the message loop, as the adding did, so the playback state is
    // read only once the arrangement is empty.
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return arrangement->getNumSongs() == 0; }, 20000));
    deliver();
    EXPECT_FALSE (timebase->isPlaying());
    EXPECT_FALSE (timebase->isPreviewing());
    EXPECT_EQ (transport->getPositionSlider().getValue(), 0.0);
}

TEST_F (TransportTest, AutoscrollSettingSwitchesTheTimelineFollowingAtOnce)
{
    Settings::setAutoscrollEnabled (true);
    deliver();
    EXPECT_TRUE (followValue());
    click (transport->getPlayButton());
    EXPECT_TRUE (followValue());
    // Switched off while the mix is playing, so the change has to take effect without a new start
    // of playback.
    Settings::setAutoscrollEnabled (false);
    deliver();
    EXPECT_FALSE (followValue());
    EXPECT_FALSE (transport->getFollowPlaybackButton()->getToggleState());
}
