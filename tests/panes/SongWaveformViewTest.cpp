// The song waveform view inside the tempo editor, in a real window: the grid
// drawn where the song's record puts it, the first-bar marker's drag and
// control-click, the preview's play position, zoom and scrolling.
#include "common/Settings.h"
#include "common/TextBridge.h"
#include "editor/ArrangementViewTopContainer.h"
#include "editor/MiniTransport.h"
#include "editor/ThumbnailCache.h"
#include "editor/TimeMarker.h"
#include "engine/AudioFilePlayer.h"
#include "library/LibraryManager.h"
#include "panes/SongInfoArrangementView.h"
#include "panes/SongInfoThumbClip.h"
#include "panes/SongMixInfoEditor.h"
#include "support/FakeMixGraph.h"
#include "support/GeneratedMix.h"
#include "support/GuiDriver.h"
#include "support/SongEditorFixture.h"
#include "support/CommandFixtures.h"
#include "support/TestEnvironment.h"
#include "timebase/Timebase.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace
{
const juce::Colour grey { 211, 211, 211 };
const juce::Colour red { 255, 0, 0 };

// The slider value that gives a number of seconds per pixel.
double zoomFor (double secondsPerPixel) { return 1.0 - 2.0 * secondsPerPixel; }

class SongWaveformViewTest : public SongEditorTest
{
protected:
    // A generated song at 120 BPM (a bar every 2 s) whose record puts the first
    // bar `skippedBars` bars into the music, shown in the editor at `zoom`.
    ReferenceCountedSongItem::Ptr show (double seconds, int skippedBars, double secondsPerPixel, int state = 0,
                                        bool showBeats = false)
    {
        Settings::setSongInfoZoomFactor (zoomFor (secondsPerPixel));
        Settings::setSongInfoShowBars (true);
        Settings::setSongInfoShowBeats (showBeats);
        auto recipe = makeRecipe (120.0, DrumStyle::fourOnTheFloor, 3, 5, seconds);
        auto item = generatedSongItem (recipe, folder.file ("song" + juce::String (seconds) + ".wav"));
        auto bars = item->getBarVector();
        bars.erase (bars.begin(), bars.begin() + skippedBars);
        std::vector<int32_t> beats (item->getBeatVector().begin() + 4 * skippedBars, item->getBeatVector().end());
        std::vector<float> tempos (beats.size(), 120.0f);
        item->setBarVector (bars);
        item->setBeatOffset (bars.front());
        item->setBeatGrid (beats, tempos, 0, (int32_t) ((beats.size() - 1) / 4 * 4));
        item->setAnalysisState (state);
        auto song = showInEditor (std::move (item), true);
        if (state == 0)
        {
            EXPECT_TRUE (runMessageLoopUntil ([&] { return clip().isThumbnailLoaded(); }, 15000));
        }
        drainMessages (50);
        return song;
    }

    SongInfoThumbClip& clip() { return *editor->getClip(); }
    TimeMarker& marker() { return *editor->getFirstBarMarker(); }
    double spp() { return clip().getSecondsPerPixel(); }
    int xOf (double seconds) { return (int) (seconds / spp()); }
    // A point of the clip in the editor, where events are sent.
    juce::Point<int> inEditor (juce::Point<int> inClip) { return editor->getLocalPoint (&clip(), inClip); }
    juce::Point<int> markerCentre() { return editor->getLocalPoint (&marker(), marker().getLocalBounds().getCentre()); }

    juce::Image snapshot() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    // How many pixels of a clip column have the colour, over the clip's inner height.
    int countInColumn (const juce::Image& image, int clipX, juce::Colour colour, int tolerance = 0)
    {
        int n = 0;
        for (int y = 4; y < clip().getHeight() - 4; ++y)
        {
            const auto p = inEditor ({ clipX, y });
            if (colourDistance (image.getPixelAt (p.x, p.y), colour) <= tolerance)
                ++n;
        }
        return n;
    }
    // A column carries the clip's own colours (blue) somewhere.
    int countColoured (const juce::Image& image, int clipX)
    {
        int n = 0;
        for (int y = 4; y < clip().getHeight() - 4; ++y)
        {
            const auto p = inEditor ({ clipX, y });
            const auto c = image.getPixelAt (p.x, p.y);
            if (c.getBlue() > c.getRed() + 40)
                ++n;
        }
        return n;
    }
    // The commit took the marker's time in whole microseconds, truncated; the
    // re-analysis then puts the bar line on the grid frame at or before it.
    void expectFirstBarPlacedAt (const SongItem& song, int x)
    {
        const auto placed = (int64_t) (x * spp() * 1.0e6);
        const int64_t onFrame = placed * 44100 / 1000000 * 1000000 / 44100;
        EXPECT_NEAR ((double) song.getBeatOffset(), (double) onFrame, 1.0);
        EXPECT_LE (song.getBeatOffset(), placed);
        EXPECT_EQ (song.getBeatOffset(), (int64_t) song.getBarVector().front());
        EXPECT_EQ (marker().getX(), xOf (song.getBeatOffset() / 1.0e6));
    }
    bool isLine (const juce::Image& image, int clipX) { return countInColumn (image, clipX, red) >= clip().getHeight() - 10; }

};
} // namespace

TEST_F (SongWaveformViewTest, TheGridIsDrawnWhereTheRecordPutsItAndGreyBeforeTheFirstBar)
{
    auto song = show (40.0, 2, 0.02); // first bar at 4 s, 200 px; a bar every 100 px
    EXPECT_TRUE (marker().isVisible());
    EXPECT_EQ (marker().getX(), xOf (4.0));
    EXPECT_EQ (mini->getDisplayText().contains ("Loading"), false);
    auto image = snapshot();

    // Before the first bar the music is grey; after it, in the clip's colours.
    for (int x : { 20, 100, 180 })
    {
        SCOPED_TRACE (x);
        EXPECT_GT (countInColumn (image, x, grey), 3);
        EXPECT_EQ (countColoured (image, x), 0);
    }
    for (int x : { 240, 330, 430 })
    {
        SCOPED_TRACE (x);
        EXPECT_EQ (countInColumn (image, x, grey), 0);
        EXPECT_GT (countColoured (image, x), 3);
    }

    // Bars only: one pixel wide, on each bar line of the record, nothing on the beats.
    for (int bar = 1; bar <= 5; ++bar)
    {
        const int x = xOf (song->getBarVector()[(size_t) bar] / 1.0e6);
        SCOPED_TRACE (x);
        EXPECT_TRUE (isLine (image, x));
        EXPECT_FALSE (isLine (image, x + 1));
        EXPECT_FALSE (isLine (image, x - 1));
        EXPECT_FALSE (isLine (image, xOf (song->getBarVector()[(size_t) bar] / 1.0e6 + 0.5)));
    }

    // Beats too (they are 25 px apart here): bars two pixels wide, beats one.
    editor->getShowBeatsToggle().setToggleState (true, juce::sendNotificationSync);
    image = snapshot();
    for (int bar = 1; bar <= 5; ++bar)
    {
        const double t = song->getBarVector()[(size_t) bar] / 1.0e6;
        SCOPED_TRACE (t);
        EXPECT_TRUE (isLine (image, xOf (t)));
        EXPECT_TRUE (isLine (image, xOf (t) + 1));
        EXPECT_FALSE (isLine (image, xOf (t) + 2));
        const int beat = (int) (song->getBeatVector()[(size_t) bar * 4 + 1] / SongItem::gridSampleRate / spp());
        EXPECT_TRUE (isLine (image, beat));
        EXPECT_FALSE (isLine (image, beat + 1));
    }

    // Zoomed out to the minimum the beats would be 2 px apart: they go, the bars stay.
    editor->getZoomSlider().setValue (0.5, juce::sendNotificationSync);
    drainMessages (20);
    EXPECT_DOUBLE_EQ (spp(), 0.25);
    EXPECT_FALSE (editor->getShowBeatsToggle().isEnabled());
    EXPECT_FALSE (clip().isShowingBeats());
    EXPECT_TRUE (clip().isShowingBars());
    image = snapshot();
    const int bar2 = xOf (song->getBarVector()[2] / 1.0e6);
    EXPECT_TRUE (isLine (image, bar2));
    EXPECT_FALSE (isLine (image, bar2 + 1));
}

TEST_F (SongWaveformViewTest, PressingTheMarkerHidesTheLinesUntilTheEditIsIn)
{
    auto song = show (40.0, 2, 0.02, 0, true);
    const int bar = xOf (song->getBarVector()[2] / 1.0e6);
    ASSERT_TRUE (isLine (snapshot(), bar));

    GuiDriver driver (*editor);
    const GuiDriver::PointerTurn turn; // no other test's pointer move ends the press
    const auto at = markerCentre();
    driver.move (at);
    driver.press (at);
    EXPECT_FALSE (isLine (snapshot(), bar));
    EXPECT_TRUE (clip().getFirstBarLabel()->isVisible());
    driver.release (at);
    driver.move (inEditor ({ 600, clip().getHeight() / 2 })); // the label goes with the pointer
    drainMessages (50);
    EXPECT_FALSE (clip().getFirstBarLabel()->isVisible());
    // The release commits the same first bar; the lines come back with the song data.
    EXPECT_TRUE (isLine (snapshot(), xOf (song->getBarVector()[2] / 1.0e6)));
    EXPECT_TRUE (clip().isShowingBeats());
    EXPECT_NEAR ((double) song->getBeatOffset(), 4.0e6, 0.02e6);
}

TEST_F (SongWaveformViewTest, AFirstBarAtZeroLeavesNoGreyAndASongInAnalysisIsGreyWithoutMarkerOrLines)
{
    show (40.0, 0, 0.02);
    auto image = snapshot();
    for (int x : { 3, 50, 150 })
        EXPECT_EQ (countInColumn (image, x, grey), 0) << x;

    show (30.0, 1, 0.02, 1);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return clip().isThumbnailLoaded(); }, 15000));
    drainMessages (50);
    image = snapshot();
    EXPECT_FALSE (marker().isVisible());
    EXPECT_EQ (mini->getDisplayText(), "Loading...");
    for (int x : { 20, 150, 250, 500 })
    {
        SCOPED_TRACE (x);
        EXPECT_GT (countInColumn (image, x, grey), 3);
        EXPECT_EQ (countColoured (image, x), 0);
        EXPECT_EQ (countInColumn (image, x, red), 0);
    }
}

TEST_F (SongWaveformViewTest, TheMarkerDragStopsAtTheBarLeavingEightBarsAndTheLabelFollows)
{
    ScopedScriptedDialogs dialogs;
    auto song = show (40.0, 0, 0.06); // 40 s in 666 px: all in sight
    const double beatTime = song->getBeatTime();
    const auto bars = song->getBarVector();
    const double lastFirstBar = bars[bars.size() - 9] / 1.0e6; // 8 bars after it
    const int limit = xOf (lastFirstBar);
    EXPECT_EQ (editor->getLastFirstBarX(), limit);

    GuiDriver driver (*editor);
    const GuiDriver::PointerTurn turn; // no other test's pointer move ends the drag
    const auto from = markerCentre();
    driver.beginDrag (from, from + juce::Point<int> (limit / 2, 0));
    EXPECT_EQ (marker().getX(), limit / 2);
    EXPECT_TRUE (clip().getFirstBarLabel()->isVisible());
    EXPECT_EQ (clip().getFirstBarLabel()->getText(), TimeMarker::describeFirstBarTime (marker().getTime(), true));
    EXPECT_NE (clip().getFirstBarLabel()->getText(), TimeMarker::describeFirstBarTime (0.0, true));
    const auto far = from + juce::Point<int> (limit + 200, 0);
    driver.dragOn (from + juce::Point<int> (limit / 2, 0), far, 4);
    EXPECT_EQ (marker().getX(), limit);
    // The label sits left of a marker in the clip's right half, ending at it.
    EXPECT_EQ (clip().getFirstBarLabel()->getRight(), limit);
    EXPECT_EQ (clip().getFirstBarLabel()->getText(), TimeMarker::describeFirstBarTime (limit * spp(), true));
    EXPECT_EQ (song->getBeatOffset(), bars.front()); // nothing changes before the release
    driver.endDrag (far);
    drainMessages (50);

    EXPECT_TRUE (dialogs->alerts.empty());
    expectFirstBarPlacedAt (*song, limit);
    EXPECT_DOUBLE_EQ (song->getBeatTime(), beatTime);
    EXPECT_GE (song->getNumBars (true), SongMixInfoEditor::minimumBars);
}

TEST_F (SongWaveformViewTest, ControlClicksPlaceTheFirstBarAndTheCommitDecides)
{
    ScopedScriptedDialogs dialogs;
    auto song = show (40.0, 0, 0.0595);
    const double beatTime = song->getBeatTime();
    const int limit = editor->getLastFirstBarX();
    GuiDriver driver (*editor);

    // A spot whose time is a hair under a whole microsecond: stored truncated.
    int x = 40;
    for (int candidate = 40; candidate < limit; ++candidate)
    {
        const double micros = candidate * spp() * 1.0e6;
        if (micros - std::floor (micros) > 0.5)
        {
            x = candidate;
            break;
        }
    }
    const struct
    {
        const char* what;
        int x;
        bool accepted;
    } cases[] = {
        { "inside the song", x, true },
        { "past the last first bar", limit + 40, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = song->getBeatOffset();
        dialogs->alerts.clear();
        driver.clickWithKeys (inEditor ({ c.x, clip().getHeight() / 2 }), juce::ModifierKeys::ctrlModifier);
        drainMessages (50);
        if (c.accepted)
        {
            EXPECT_TRUE (dialogs->alerts.empty());
            expectFirstBarPlacedAt (*song, c.x);
        }
        else
        {
            ASSERT_EQ (dialogs->alerts.size(), 1u);
            EXPECT_EQ (dialogs->alerts[0].title, "Song Edit Failed");
            EXPECT_EQ (song->getBeatOffset(), before);
            EXPECT_EQ (marker().getX(), xOf (before / 1.0e6));
        }
        EXPECT_DOUBLE_EQ (song->getBeatTime(), beatTime);
    }
}

TEST_F (SongWaveformViewTest, APlainClickMovesThePlayPositionAndStopGoesBackToTheFirstBar)
{
    ScopedScriptedDialogs dialogs;
    auto song = show (40.0, 2, 0.02);
    const auto before = song->getSongInfo();
    GuiDriver driver (*editor);
    driver.click (inEditor ({ 400, clip().getHeight() / 2 }));
    drainMessages (50);
    auto* playhead = editor->getView()->getPlaybackMarker();
    EXPECT_TRUE (playhead->isVisible());
    EXPECT_EQ (editor->getView()->getLocalPoint (playhead, juce::Point<int>()).x, 400);
    EXPECT_NEAR (mini->getAudioFilePlayer()->getCurrentPosition(), 400 * spp(), 0.05);
    EXPECT_EQ (song->getBeatOffset(), before.beatoffset);
    EXPECT_EQ (song->getBarVector(), before.barVector);
    EXPECT_TRUE (dialogs->alerts.empty());

    mini->getStopButton()->triggerClick();
    drainMessages (50);
    EXPECT_FALSE (playhead->isVisible());
    EXPECT_EQ (playhead->getX(), marker().getX());
    EXPECT_DOUBLE_EQ (playhead->getTime(), marker().getTime());
}

TEST_F (SongWaveformViewTest, TheZoomLabelsAndAFirstBarFarRightScrollAndZoom)
{
    show (60.0, 12, 0.02); // first bar at 24 s, 1200 px: beyond the visible part
    auto& viewport = editor->getViewport();
    const int w = viewport.getViewWidth();
    const int shownAt = marker().getX() - viewport.getViewPositionX();
    EXPECT_NEAR (shownAt, 0.05 * w, 1.0);

    GuiDriver driver (*editor);
    driver.click (editor->getPlusLabel().getBounds().getCentre());
    EXPECT_DOUBLE_EQ (editor->getZoomSlider().getValue(), 0.997);
    EXPECT_NEAR (spp(), 0.0015, 1e-12);
    // The first bar stays in sight at every zoom.
    EXPECT_GE (marker().getX(), viewport.getViewPositionX());
    EXPECT_LE (marker().getX(), viewport.getViewPositionX() + w);
    driver.click (editor->getMinusLabel().getBounds().getCentre());
    EXPECT_DOUBLE_EQ (editor->getZoomSlider().getValue(), 0.5);
    EXPECT_DOUBLE_EQ (spp(), 0.25);
    EXPECT_EQ (clip().getWidth(), (int) (clip().getThumbnailLength() / 0.25));
}

TEST (SongWaveformViewRules, TheFirstBarIsKeptInSight)
{
    const struct
    {
        const char* what;
        int x0, marker;
        bool forced;
        int expected;
    } cases[] = {
        // visible width 1000, content 5000: the 5 % line is at x0 + 50, the 95 % line at x0 + 950
        { "in sight", 1000, 1500, true, 1000 },
        { "on the 5 % line", 1000, 1050, false, 1000 },
        { "on the 95 % line", 1000, 1950, false, 1000 },
        { "left of sight", 1000, 800, false, 750 },
        { "right of sight while dragging", 1000, 2500, false, 1550 },
        { "right of sight when shown", 1000, 2500, true, 2450 },
        { "near the start", 500, 20, false, 0 },
        { "near the end", 0, 4990, true, 4000 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SongMixInfoEditor::scrolledLeftEdge (c.x0, 1000, c.marker, 5000, c.forced), c.expected) << c.what;
}
