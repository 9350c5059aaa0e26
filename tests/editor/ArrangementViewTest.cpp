/*
 * Drives the timeline with pointer and wheel events and with arrangement and playlist messages,
 * then checks clips, play marker, scrolling, zoom and master track. Seconds per pixel tie columns
 * to times and follow from the zoom slider, which is set before the songs are added where a test
 * depends on the scale. Mouse points are given in a child's own coordinates and converted by
 * inHolder. Model changes are mostly answered from the message loop, so it has to run before the
 * view's state is read.
 */
#include "editor/ArrangementResizerBar.h"
#include "editor/ArrangementViewBottomContainer.h"
#include "editor/ArrangementViewTopContainer.h"
#include "editor/ArrangementThumbnailClip.h"
#include "editor/MixBoundingBox.h"
#include "editor/TimeMarker.h"
#include "editor/WaveformHorizontalRuler.h"
#include "mix/MixTiming.h"
#include "support/TimelineFixture.h"

using testing_support::GuiDriver;
using testing_support::TimelineTest;

namespace
{
// Keeps the source id of each visibility change, which tells who made it and how many there were.
struct ViewChanges : public AppViewChangeListener
{
    void masterTrackVisibilityChanged (int source) override { sources.add (source); }
    juce::Array<int> sources;
};
} // namespace

TEST_F (TimelineTest, ClipsFollowTheArrangementInTwoLanes)
{
    addSongs (3);
    auto* top = view->getTopContainer();
    ASSERT_EQ (top->getNumClips(), 3);
    EXPECT_EQ (top->getClipIds(), arrangementIds());
    const double spp = view->getSecondsPerPixel();
    for (int i = 0; i < 3; ++i)
    {
        auto* clip = top->getClip (i);
        // The arrangement keeps starts in beats; the timebase turns them into seconds and the
        // scale into pixels. One pixel of tolerance covers the rounding to a whole column.
        EXPECT_NEAR (clip->getX(), timebase->beatToTime (arrangement->getSongStartBeat (i)) / spp, 1.0);
        EXPECT_EQ (clip->getClipIndex(), i);
    }
    EXPECT_NE (top->getClip (0)->getY(), top->getClip (1)->getY());
    // Lanes alternate, so songs 0 and 2 share one and song 1 lies in the other.
    EXPECT_EQ (top->getClip (0)->getY(), top->getClip (2)->getY());
    EXPECT_TRUE (view->getPlaybackMarker()->isVisible());
    EXPECT_GE (view->getWidth(), top->getClip (2)->getRight() + 50);
}

TEST_F (TimelineTest, AClickOnTheDragRulerSetsThePlayPosition)
{
    addSongs (3);
    GuiDriver driver (holder);
    auto* ruler = view->getTopContainer()->getDragArea();
    driver.click (inHolder (*ruler, { 321, 7 }));
    // The time comes straight from the clicked column, 321 times the seconds per pixel, hence the
    // tiny tolerance.
    EXPECT_NEAR (timebase->getTime(), 321 * view->getSecondsPerPixel(), 1.0e-9);
    EXPECT_EQ (view->getPlaybackMarker()->getX(), 321);
    EXPECT_FALSE (view->isDraggingPosition());
}

TEST_F (TimelineTest, DraggingTheMarkerPastTheRightEdgeHoldsItOnThe95PercentLine)
{
    slider.setValue (0.9); // 0.05 s per pixel: the mix is wider than the viewport
    addSongs (3);
    ASSERT_GT (view->getWidth(), viewport.getWidth() * 2);
    GuiDriver driver (holder);
    auto* ruler = view->getTopContainer()->getDragArea();
    driver.click (inHolder (*ruler, { 100, 7 }));
    const int x95 = (int) (viewport.getWidth() * 0.95f);
    driver.drag (inHolder (*ruler, { 100, 7 }), { 690, 7 }, 6);
    // The marker's x counts from the start of the content; less the scroll offset it is the column
    // on screen.
    const int onScreen = view->getPlaybackMarker()->getX() - viewport.getViewPositionX();
    EXPECT_GT (viewport.getViewPositionX(), 0);
    EXPECT_EQ (onScreen, x95);
}

TEST_F (TimelineTest, ADoubleClickInTheClipsAreaMovesTheHeadAndStartsPlayback)
{
    addSongs (3);
    auto* top = view->getTopContainer();
    // Lane 2 over song 0, before song 1 starts: the clips area itself.
    auto* second = top->getClip (1);
    const juce::Point<int> spot (second->getX() / 2, second->getY() + second->getHeight() / 2);
    // Without this the double-click could land on a clip and test something else.
    ASSERT_EQ (top->getComponentAt (spot), top->getClipsArea());

    GuiDriver driver (holder);
    driver.doubleClick (inHolder (*top, spot));
    EXPECT_EQ (view->getPlaybackMarker()->getX(), spot.x);
    EXPECT_NEAR (timebase->getTime(), spot.x * view->getSecondsPerPixel(), 1.0e-9);
    // The command is performed some time after the click, from the message loop, hence the wait of
    // up to three seconds.
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return commands.performed.size() > 0; }, 3000));
    EXPECT_EQ (commands.performed, juce::Array<juce::CommandID> ({ AppCommands::startMixPlayback }));
}

TEST_F (TimelineTest, AZoomDragUpwardsZoomsInAroundTheAnchor)
{
    slider.setValue (0.5);
    addSongs (3);
    viewport.setViewPosition (200, 0);
    testing_support::drainMessages (50);
    auto* ruler = view->getBottomContainer()->getZoomRuler();
    // The ruler spans the whole content, so with the view scrolled by 200, x 500 of the ruler
    // shows at column 300.
    const auto from = inHolder (*ruler, { 200 + 300, 10 });

    GuiDriver driver (holder);
    const GuiDriver::PointerTurn turn; // no neighbour's pointer ends the drag
    testing_support::drainMessages (50);
    driver.move (from);
    driver.press (from);
    ASSERT_TRUE (view->isZoomDragging());
    EXPECT_TRUE (view->getZoomDragMarker()->isVisible());
    // Time and screen column of the anchor are both taken before the first drag step, because the
    // zoom changes the scale, the marker's x and the scroll offset together.
    const double anchorTime = view->getZoomDragMarker()->getX() * view->getSecondsPerPixel();
    const int anchorColumn = view->getZoomDragMarker()->getX() - viewport.getViewPositionX();
    for (int i = 1; i <= 10; ++i)
        driver.press (from.translated (0, -5 * i)); // with the button held: drag steps
    driver.release (from.translated (0, -50));

    // Ten steps of 5 pixels, 50 in all, raise the slider by 0.3.
    EXPECT_NEAR (slider.getValue(), 0.8, 1.0e-9);
    // The anchor's time at the new scale, less the new scroll offset, has to give the old screen
    // column. Both are whole pixels, so they may differ by one.
    const int anchorNow = (int) (anchorTime / view->getSecondsPerPixel()) - viewport.getViewPositionX();
    EXPECT_NEAR (anchorNow, anchorColumn, 1);
    EXPECT_FALSE (view->isZoomDragging());
    EXPECT_FALSE (view->getZoomDragMarker()->isVisible());
    EXPECT_FALSE (view->isFollowingPlayback());
}

TEST_F (TimelineTest, AHorizontalWheelScrollsAndStopsFollowingAVerticalOneGoesUp)
{
    slider.setValue (0.9);
    addSongs (3);
    // Following is switched on first so that the wheel has something to switch off.
    view->setFollowPlayback (true);
    GuiDriver driver (holder);
    const auto spot = inHolder (*view->getTopContainer()->getClipsArea(), { 50, 60 });

    driver.wheel (spot, 0.0f, -0.5f);
    // The view does not use a vertical wheel itself: the movement arrives unchanged at the holder
    // around it, and neither scroll position nor following is touched.
    EXPECT_EQ (holder.wheels, juce::Array<float> ({ -0.5f }));
    EXPECT_EQ (viewport.getViewPositionX(), 0);
    EXPECT_TRUE (view->isFollowingPlayback());

    driver.wheel (spot, -0.5f, 0.0f);
    EXPECT_GT (viewport.getViewPositionX(), 0);
    EXPECT_FALSE (view->isFollowingPlayback());
    // Still one entry: the horizontal wheel was used by the view and not passed on as well.
    EXPECT_EQ (holder.wheels.size(), 1);
}

TEST_F (TimelineTest, TheResizerTogglesTheMasterTrackAndIgnoresItsOwnChange)
{
    ViewChanges changes;
    auto* appView = ApplicationView::getInstance();
    appView->addListener (&changes);
    ASSERT_TRUE (view->isMasterTrackCollapsed());
    const int bottomBefore = view->getBottomContainer()->getHeight();

    GuiDriver driver (holder);
    auto* bar = view->getResizerBar();
    driver.doubleClick (inHolder (*bar, { 40, 2 }));
    testing_support::drainMessages (50);
    EXPECT_FALSE (view->isMasterTrackCollapsed());
    EXPECT_TRUE (appView->isMasterTrackVisible());
    // Exactly one change, signed with the view's own id. Had the view answered its own
    // notification with another change, a second entry would stand here.
    EXPECT_EQ (changes.sources, juce::Array<int> ({ view->getSourceId() }));
    EXPECT_GT (view->getBottomContainer()->getHeight(), bottomBefore);

    // Another view's change is followed.
    appView->setMasterTrackVisible (false, -77);
    testing_support::drainMessages (50);
    EXPECT_TRUE (view->isMasterTrackCollapsed());
    // The listener is a local object and must be taken off the application view before it dies.
    appView->removeListener (&changes);
}

TEST_F (TimelineTest, FollowingPutsTheHeadOnTheFivePercentLine)
{
    slider.setValue (0.9);
    addSongs (3);
    view->setFollowPlayback (true);
    const double spp = view->getSecondsPerPixel();
    const double t = 1500 * spp; // far right of the first screen
    timebase->setPosition (t, true, false);
    // The marker moves to the new position from the message loop, so the test waits for it to
    // reach the column before it looks at the scrolling.
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return view->getPlaybackMarker()->getX() == 1500; }));
    // Column 1500 less the scroll offset is where the head stands on screen; the product is
    // truncated to a whole pixel, as a position is.
    EXPECT_EQ (1500 - viewport.getViewPositionX(), (int) (viewport.getWidth() * 0.05f));
}

TEST_F (TimelineTest, RemovingSongsPastTheHeadMovesItBeforeTheNewEnd)
{
    addSongs (3);
    const double end = mixDurationSeconds();
    // One second before the end the head stands in the last song, so removing that song leaves it
    // beyond the mix.
    timebase->setPosition (end - 1.0, true, false);
    testing_support::drainMessages (50);

    playlist.sendSongsRemoved (playlistListType, juce::Array<int> ({ 2 }));
    deliver();
    ASSERT_EQ (view->getNumClips(), 2);
    // The head goes to ten seconds before the new end, or to zero if the mix is shorter than that.
    EXPECT_NEAR (timebase->getTime(), juce::jmax (0.0, mixDurationSeconds() - 10.0), 1.0e-6);

    playlist.sendSongsRemoved (playlistListType, juce::Array<int> ({ 0, 1 }));
    deliver();
    EXPECT_EQ (view->getNumClips(), 0);
    // An empty mix has no length, so the same rule ends at zero, and the marker is hidden because
    // there is nothing to play.
    EXPECT_NEAR (timebase->getTime(), 0.0, 1.0e-9);
    EXPECT_FALSE (view->getPlaybackMarker()->isVisible());
}

TEST_F (TimelineTest, ASelectionPostedByTheBoxNeverScrolls)
{
    slider.setValue (0.9);
    addSongs (3);
    viewport.setViewPosition (0, 0);
    // The box posts the selection with itself as the source; the view must not scroll away from
    // where the user just clicked.
    view->getMixBoundingBox()->selectMix (1);
    deliver();
    EXPECT_EQ (arrangement->getSelectedMix(), 1);
    EXPECT_EQ (viewport.getViewPositionX(), 0);

    // Anyone else's selection brings the mix into view.
    arrangement->setSelectedMix (-1, 1, 0);
    // Scrolling comes after the selection is set but before it is delivered, so any later change
    // of position is the view's answer to the message.
    viewport.setViewPosition (3000, 0);
    deliver();
    EXPECT_EQ (view->getMixBoundingBox()->getMixIndex(), 0);
    EXPECT_NE (viewport.getViewPositionX(), 3000);
}

TEST_F (TimelineTest, AMoveOvertakenByARemovalLeavesClipsMatchingTheArrangement)
{
    addSongs (4);
    // The move is posted (kind 2); the removal is delivered at once.
    arrangement->moveSongs (juce::Array<int> ({ 3, 2, 1, 0 }));
    // The message about the move of four songs is still waiting when only three are left, so by
    // the time it is handled its contents no longer describe the arrangement.
    arrangement->deleteSongs (juce::Array<int> ({ 1 }), true);
    testing_support::drainMessages (100);
    EXPECT_EQ (view->getTopContainer()->getClipIds(), arrangementIds());
    EXPECT_EQ (view->getNumClips(), 3);
}

TEST_F (TimelineTest, ThePlayHeadIsDrawnInItsColour)
{
    addSongs (2);
    timebase->setPosition (20.0, true, false);
    testing_support::drainMessages (50);
    auto* marker = view->getPlaybackMarker();
    ASSERT_TRUE (marker->isVisible());
    // A snapshot holds the marker alone on a transparent ground, so the pixel shows its own colour
    // and alpha, not a blend with the clips below.
    const auto snapshot = marker->createComponentSnapshot (marker->getLocalBounds());
    const auto expected = PlaybackMarker::getColour();
    const auto pixel = snapshot.getPixelAt (1, marker->getHeight() / 2);
    // Channels of a translucent colour lose a little when they go through premultiplied pixels,
    // hence the tolerance; alpha is stored as it is and must match.
    EXPECT_LE (testing_support::colourDistance (pixel, expected), 12) << pixel.toDisplayString (true);
    EXPECT_EQ (pixel.getAlpha(), expected.getAlpha());
}

TEST_F (TimelineTest, ZoomRulerLabelsStandRightOfTheirTicks)
{
    slider.setValue (0.75);
    addSongs (4);
    const double spp = view->getSecondsPerPixel();
    // An eighth is exact in binary, so comparing doubles for equality works, and one second is
    // exactly 8 columns.
    ASSERT_EQ (spp, 0.125) << "a scale whose columns hit the ten-second steps exactly";
    ASSERT_EQ (WaveformHorizontalRuler::getMajorStep (spp), 10);
    // Column 800 is exactly 100 s: its tick and label belong one column left.
    viewport.setViewPosition (800, 0);
    testing_support::drainMessages (30);
    ASSERT_EQ (viewport.getViewPositionX(), 800);

    auto* ruler = view->getBottomContainer()->getZoomRuler();
    const int h = ruler->getHeight();
    const juce::Rectangle<int> visible (800, 0, viewport.getWidth(), h);
    const auto snapshot = ruler->createComponentSnapshot (visible);

    // What the rule asks for: a full-height tick in the column holding each
    // ten-second time, its "m:ss" label starting two columns right of it.
    juce::Image expected (juce::Image::ARGB, visible.getWidth(), h, true);
    {
        juce::Graphics g (expected);
        // A separate ruler supplies the ground of the reference; the major ticks and labels are
        // then drawn over it by hand.
        WaveformHorizontalRuler background (nullptr, true, true, 5.0);
        background.setSize (ruler->getWidth(), h);
        // Moving the origin by -800 lets the reference be drawn in the ruler's own columns.
        g.setOrigin (-visible.getX(), 0);
        background.paintEntireComponent (g, false);
        g.setColour (juce::Colours::black);
        g.setFont (juce::Font (11.0f));
        for (int seconds = 100; seconds * 8 < visible.getRight(); seconds += 10)
        {
            // For 100 s this gives column 799, just outside the visible area, so only the label
            // shows, starting at 801. For 110 s it gives 880, and each further label follows 80
            // columns later.
            const int column = seconds * 8 - 1 + (seconds == 100 ? 0 : 1);
            g.drawVerticalLine (column, 0.0f, (float) h);
            g.drawText (WaveformHorizontalRuler::formatTime (seconds), column + 2, 1, 1000, h - 2,
                        juce::Justification::centredLeft, false);
        }
    }
    // Below the minor ticks hanging from the top edge, above the frame.
    int differing = 0;
    for (int y = h / 5 + 2; y < h - 1; ++y)
        for (int x = 0; x < visible.getWidth(); ++x)
            if (testing_support::colourDistance (snapshot.getPixelAt (x, y), expected.getPixelAt (x, y)) > 40)
                ++differing;
    EXPECT_EQ (differing, 0);
    // The label of 1:40 is there at all (a blank ruler would match a blank reference).
    int ink = 0;
    // Columns 1 to 29 hold the start of the label, and black text is darker than 0.4. More than
    // three dark pixels along one row rule out a single vertical line.
    for (int x = 1; x < 30; ++x)
        ink += snapshot.getPixelAt (x, h / 2).getBrightness() < 0.4f ? 1 : 0;
    EXPECT_GT (ink, 3);
}

namespace
{
// Delivers a selection while the view inserts clips, as a message loop run
// during the insertion would.
struct SelectionDuringInsertion : public juce::ComponentListener
{
    // Called when a clip is added to the watched container, that is, in the middle of the view's
    // insertion.
    void componentChildrenChanged (juce::Component&) override
    {
        if (done || ! armed)
            return;
        // Set before the loop runs, because messages handled there may add children and lead back
        // here.
        done = true;
        auto* arrangement = ArrangementManager::getInstance();
        arrangement->setSelectedMix (-1, arrangement->getSelectedMix(), 0);
        // Setting the selection only posts it; this short loop delivers it while the insertion is
        // still unfinished.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }
    bool armed = false, done = false;
};
} // namespace

TEST_F (TimelineTest, ASelectionDuringAnInsertionIsAnsweredAfterIt)
{
    slider.setValue (0.9);
    addSongs (4);
    // Mix 2 is selected first, so that choosing mix 0 during the insertion is a real change.
    arrangement->setSelectedMix (-1, arrangement->getSelectedMix(), 2);
    testing_support::drainMessages (30);
    // The viewport limits the position to its greatest offset, so the stored value is the furthest
    // right the old content allows.
    viewport.setViewPosition (view->getWidth(), 0); // the far end
    testing_support::drainMessages (30);
    const int before = viewport.getViewPositionX();

    SelectionDuringInsertion selection;
    auto* top = view->getTopContainer();
    top->addComponentListener (&selection);
    selection.armed = true;
    addToPlaylist (4, addLibrarySongs (2));
    testing_support::drainMessages (50);
    top->removeComponentListener (&selection);
    // If the listener never ran, the checks below would say nothing about a selection during an
    // insertion.
    ASSERT_TRUE (selection.done);

    EXPECT_EQ (view->getMixBoundingBox()->getMixIndex(), 0);
    // The view went to the selected mix over the new content's width, not to the added songs.
    const int w = view->getWidth();
    // Mix 0 begins where song 1 does. That start, as a share of the content width, is applied to
    // the scroll range: a mix starting halfway along scrolls to half of the range.
    const int expected = juce::roundToInt (top->getClipX (1) / (double) w * (w - viewport.getWidth()));
    EXPECT_NEAR (viewport.getViewPositionX(), expected, 1);
    // Going to the added songs would have moved the view right of the old end; the selected mix
    // lies to the left.
    EXPECT_LT (viewport.getViewPositionX(), before);
}
