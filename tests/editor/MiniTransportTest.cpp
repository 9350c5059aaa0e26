/*
 * Checks the preview transport in two layers: first the text that turns a position into a bar and
 * a beat, as a plain function of the bar grid, then the whole component with a real song file. The
 * fixture builds the application services, an arrangement and a library holding one song, and
 * takes them down again after each test. Loading is asynchronous, so a test calls setSong, runs
 * the message loop until the player has finished, and only then reads positions and texts. Clicks
 * on the buttons also arrive through the message loop, so their effects are waited for as well.
 */
#include "common/Settings.h"
#include "common/TextBridge.h"
#include "editor/MiniTransport.h"
#include "editor/VolumeSliderComponent.h"
#include "engine/AudioFilePlayer.h"
#include "library/LibraryManager.h"
#include "mix/ArrangementManager.h"
#include "support/CommandFixtures.h"
#include "support/FakeMixGraph.h"
#include "support/GuiDriver.h"
#include "support/LibraryFixtures.h"
#include "support/SongFileFixtures.h"
#include "support/TestEnvironment.h"
#include "timebase/Timebase.h"

#include <gtest/gtest.h>

using namespace testing_support;

// Bars count from 1 after the first bar line, and beats restart in each bar. At 3.1 s the position
// is 0.6 s past the line at 2.5 s, which is one whole beat of 0.5 s, so the text shows beat 2 of
// bar 1.
TEST (MiniTransportText, BarAndBeatFromTheSongsOwnGrid)
{
    // First bar line at 2.5 s, bars of 2 s (beats of 0.5 s).
    const std::vector<int32_t> bars { 2500000, 4500000, 6500000, 8500000 };
    const struct
    {
        // Position in seconds; the loop multiplies it by 1000000 because the bar lines and the
        // beat time are in microseconds.
        double seconds;
        // Length of one beat in microseconds. With zero or a negative length the bar is still
        // found, but the beat stays at 0.
        double beatTime;
        const char* text;
    } cases[] = {
        { 0.0, 500000.0, "Bar: 0 | Beat: 0" },
        { 2.5, 500000.0, "Bar: 0 | Beat: 0" },  // on the first bar line
        { 2.6, 500000.0, "Bar: 1 | Beat: 1" },
        { 3.1, 500000.0, "Bar: 1 | Beat: 2" },
        { 4.4, 500000.0, "Bar: 1 | Beat: 4" },
        { 4.5, 500000.0, "Bar: 1 | Beat: 1" },  // on a bar line: still the bar that ends there
        { 4.6, 500000.0, "Bar: 2 | Beat: 1" },
        { 8.6, 500000.0, "Bar: 3 | Beat: 1" },  // past the last bar line: counting on from the one before
        { 9.1, 500000.0, "Bar: 3 | Beat: 2" },
        { 3.1, 0.0, "Bar: 1 | Beat: 0" },       // a damaged record without a beat time
        { 3.1, -500000.0, "Bar: 1 | Beat: 0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MiniTransport::barAndBeatText (bars, 2500000, c.beatTime, (int64_t) (c.seconds * 1000000.0)), c.text)
            << c.seconds << " " << c.beatTime;
    // An empty bar list has no line to count from and must give zeros, even with a valid beat
    // time.
    EXPECT_EQ (MiniTransport::barAndBeatText ({}, 0, 500000.0, 1000000), "Bar: 0 | Beat: 0");
}

namespace
{
// Holds one analysed song with a known grid, so that the expected texts can be worked out by hand.
class MiniTransportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Settings::initSettings();
        createWxAppInstance();
        Timebase::create();
        arrangement = std::make_unique<FakeArrangement>();
        const auto file = makeSongFile (folder.getFolder(), "song.wav", 12.0);
        auto info = analysedSongRecord (1, file);
        info.length = 12000000;
        info.beatoffset = 2500000;
        info.beattime = 500000.0;
        info.barVector = { 2500000, 4500000, 6500000, 8500000, 10500000 };
        juce::OwnedArray<SongItem> items;
        items.add (new SongItem (-1, info));
        // The item goes in with id -1, and the id to use from here on is the one addSongs returns.
        songId = LibraryManager::getInstance()->addSongs (items)[0];
        song = new ReferenceCountedSongItem (*LibraryManager::getInstance()->getSongCopy (songId));
    }
    // Drops the song and the arrangement before the library and the timebase they were set up
    // with, then undoes the rest of SetUp in reverse.
    void TearDown() override
    {
        song = nullptr;
        arrangement.reset();
        LibraryManager::deleteInstance();
        Timebase::deleteInstance();
        deleteWxAppInstance();
        Settings::shutdownSettings();
    }

    // Keeps the message loop running until the player stops loading. The result is false when the
    // time limit passes first, so callers assert it before they look at positions.
    bool loaded (MiniTransport& mini)
    {
        return runMessageLoopUntil ([&] { return ! mini.getAudioFilePlayer()->isLoading(); }, 5000);
    }

    // Declared first and therefore destroyed last of these members, so the folder with the song
    // file outlives the song and the arrangement.
    FixtureFolder folder;
    std::unique_ptr<FakeArrangement> arrangement;
    int songId = -1;
    ReferenceCountedSongItem::Ptr song;
};
} // namespace

TEST_F (MiniTransportTest, RegistersItsPlayerAndClearsTheRegistrationWhenDeleted)
{
    {
        // The inner scope ends the transport's life while the arrangement lives on, which lets the
        // last check see the state after deletion.
        MiniTransport mini;
        (*arrangement)->setPreviewVolume (0.5f);
        // The gain was set through the arrangement, so it can reach this player only if the
        // transport registered it on construction.
        EXPECT_FLOAT_EQ (mini.getAudioFilePlayer()->getGain(), 0.5f);
        // Before a song is set nothing happens.
        mini.returnToStart();
        mini.playFrom (1.0);
        EXPECT_FALSE (mini.getAudioFilePlayer()->isPlaying());
    }
    // No player registered: the arrangement answers its default.
    EXPECT_FLOAT_EQ ((*arrangement)->getPreviewVolume(), 1.0f);
}

TEST_F (MiniTransportTest, SetSongPositionsAtTheFirstBarAndCountsBarsAndBeats)
{
    MiniTransport mini;
    mini.setSong (true, song);
    // Read before the message loop runs, while the song is still loading.
    EXPECT_EQ (mini.getDisplayText(), "Loading...");
    ASSERT_TRUE (loaded (mini));
    EXPECT_NEAR (mini.getAudioFilePlayer()->getCurrentPosition(), 2.5, 0.01);
    EXPECT_FALSE (mini.getAudioFilePlayer()->isPlaying());
    EXPECT_EQ (mini.getDisplayText(), "Bar: 0 | Beat: 0");
    mini.setPosition (2.6);
    EXPECT_EQ (mini.getDisplayText(), "Bar: 1 | Beat: 1");
    mini.setPosition (0.0);
    EXPECT_EQ (mini.getDisplayText(), "Bar: 0 | Beat: 0");
    mini.returnToStart();
    EXPECT_NEAR (mini.getAudioFilePlayer()->getCurrentPosition(), 2.5, 0.01);
}

TEST_F (MiniTransportTest, PlainTimeModeShowsTheTimeAndStartsAtZero)
{
    MiniTransport mini;
    mini.setPlainTimeMode (true);
    EXPECT_FALSE (mini.getFollowCursorButton()->isEnabled());
    mini.setSong (true, song);
    ASSERT_TRUE (loaded (mini));
    EXPECT_NEAR (mini.getAudioFilePlayer()->getCurrentPosition(), 0.0, 0.01);
    EXPECT_EQ (mini.getDisplayText(), "00:00:00:000");
    mini.setPosition (3.25);
    EXPECT_EQ (mini.getDisplayText(), "00:00:03:250");
    mini.getStopButton()->triggerClick();
    // triggerClick only posts the click, so the text changes once the loop has run.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return mini.getDisplayText() == "00:00:00:000"; }, 2000));
    EXPECT_NEAR (mini.getAudioFilePlayer()->getCurrentPosition(), 0.0, 0.01);
    mini.setPlainTimeMode (false);
    EXPECT_TRUE (mini.getFollowCursorButton()->isEnabled());
    // The position is still 0, before the first bar line, so the bar text shows zeros.
    EXPECT_EQ (mini.getDisplayText(), "Bar: 0 | Beat: 0");
}

TEST_F (MiniTransportTest, AStatusTextHoldsWhilePlayingAndSeeking)
{
    MiniTransport mini;
    mini.setSong (true, song);
    ASSERT_TRUE (loaded (mini));
    mini.setStatusText ("Loading...");
    mini.setPosition (5.0);
    EXPECT_EQ (mini.getDisplayText(), "Loading...");
    mini.setStatusText ({});
    // Clearing the status reveals the position set while it was covered: 5.0 s is one beat past
    // the line at 4.5 s, which gives beat 2 of bar 2.
    EXPECT_EQ (mini.getDisplayText(), "Bar: 2 | Beat: 2");
}

TEST_F (MiniTransportTest, PlayAndStopStopTheMix)
{
    auto* timebase = Timebase::getInstance();
    MiniTransport mini;
    mini.setSong (true, song);
    ASSERT_TRUE (loaded (mini));
    // The mix is marked as playing by hand, and again before the second click, so each button has
    // to stop it by itself.
    timebase->setPlaying (true);
    mini.getPlayButton()->triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! timebase->isPlaying(); }, 2000));
    timebase->setPlaying (true);
    mini.getStopButton()->triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! timebase->isPlaying(); }, 2000));
    EXPECT_NEAR (mini.getAudioFilePlayer()->getCurrentPosition(), 2.5, 0.01);
}

TEST_F (MiniTransportTest, ItsVolumePopUpSetsItsOwnPlayersGain)
{
    ScopedScriptedDialogs dialogs;
    // Plays the user's part while the menu is open: it looks for the item that carries the volume
    // slider, moves it, and returns 0 so that no item counts as chosen.
    dialogs->menuScript = [] (juce::PopupMenu& menu) {
        juce::PopupMenu::MenuItemIterator it (menu);
        while (it.next())
            if (auto* slider = dynamic_cast<VolumeSliderComponent*> (it.getItem().customComponent.get()))
                slider->getSlider().setValue (0.25, juce::sendNotificationSync);
        return 0;
    };
    MiniTransport mini;
    mini.getVolumeButton()->triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialogs->menusShown == 1; }, 2000));
    EXPECT_FLOAT_EQ (mini.getAudioFilePlayer()->getGain(), 0.25f);
    // The button must not stay pressed in once its menu has closed.
    EXPECT_FALSE (mini.getVolumeButton()->getToggleState());
}
