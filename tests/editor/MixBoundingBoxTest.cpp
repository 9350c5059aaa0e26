/*
 * Drives the box drawn around a transition with a simulated pointer and checks what each gesture
 * does to the mix settings, the undo history and the scroll position. A test shows three songs,
 * selects a mix and scrolls its box into view, then presses, drags and releases at points given in
 * the holder's coordinates. Dragging the left edge changes the mix point, or the cue when zoomed
 * in, and dragging the right edge changes the length. The arrangement follows the pointer during a
 * drag, while the undo entry appears only at the release. Expected positions are computed from
 * beats through the timebase and the current zoom.
 */
#include "editor/ArrangementThumbnailClip.h"
#include "editor/ArrangementViewTopContainer.h"
#include "editor/MixBoundingBox.h"
#include "mix/MixTiming.h"
#include "support/TimelineFixture.h"

using testing_support::GuiDriver;
using testing_support::TimelineTest;

namespace
{
// Adds to the timeline fixture the helpers that convert between beats, timeline pixels and holder
// points. The holder is the component the pointer driver works on, so each point must be converted
// before use.
class TransitionBoxTest : public TimelineTest
{
protected:
    MixBoundingBox& box() { return *view->getMixBoundingBox(); }

    // Three songs at the zoom, mix m selected and its box in the middle of the viewport.
    void showMix (int m, double zoom)
    {
        slider.setValue (zoom);
        addSongs (3);
        box().selectMix (m);
        deliver();
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_EQ (box().getMixIndex(), m);
        ASSERT_TRUE (box().isVisible());
        placeInViewport (box().getX(), 250);
    }

    // Scrolls so that timeline x lies at holder x.
    void placeInViewport (int timelineX, int holderX)
    {
        // The view cannot scroll to a negative position, so a timeline x smaller than the holder x
        // ends up left of the place asked for.
        viewport.setViewPosition (juce::jmax (0, timelineX - holderX), 0);
        testing_support::drainMessages (20);
    }

    double spp() const { return view->getSecondsPerPixel(); }
    // Rounds down to the pixel column that contains the beat, so the result depends on the zoom in
    // force at the call.
    int xOfBeat (double beat) const { return (int) std::floor (timebase->beatToTime (beat) / spp()); }
    // Converted from the box's present position on each call. A point taken before a drag or a
    // scroll does not follow the box.
    juce::Point<int> onBox (int x, int y) { return inHolder (box(), { x, y }); }
    juce::Point<int> onView (int x, int y) { return inHolder (*view, { x, y }); }
    // The lower half belongs to the incoming song and the upper half to the outgoing one. The two
    // helpers aim at the middle of each half, well away from the border between them.
    int lowerHalf() { return box().getHeight() * 3 / 4; }
    int upperHalf() { return box().getHeight() / 4; }
    int clipX (int i) { return view->getTopContainer()->getClip (i)->getX(); }

    // Writes the settings straight into the arrangement, then points the box at the mix again and
    // scrolls it back to holder x 250, because a new mix point or length moves it.
    void setMix (int m, double point, double length, int cue)
    {
        auto s = arrangement->getMixSettings (m);
        s.mixPoint = point;
        s.mixLength = length;
        s.cueAdjust = cue;
        arrangement->setMixSettings (m, s, true);
        box().setMixIndex (m);
        deliver();
        placeInViewport (box().getX(), 250);
    }

    // Holder x of the pointer that stands `bars` before the incoming song's
    // present start, half a beat into the bar so truncation keeps it there.
    juce::Point<int> pointBarsEarlier (int bars, int y)
    {
        // The incoming song of mix m is song m + 1. Bars are four beats long, so two bars earlier
        // means 8 beats less.
        const double start = arrangement->getSongStartBeat (box().getMixIndex() + 1);
        return onView (xOfBeat (start - 4.0 * bars + 0.5), 0).withY (onBox (0, y).y);
    }
};
} // namespace

// A larger mix point brings the incoming song in earlier, so pulling the edge two bars to the left
// takes the mix point from 8 to 10.
TEST_F (TransitionBoxTest, DraggingTheLeftEdgeByBarsSetsTheMixPointKeepsTheCueAndIsOneUndoStep)
{
    showMix (0, 0.9); // 0.05 s per pixel: 1/32 beat is narrower than a pixel
    // The cue starts at 5 rather than 0, so a drag that reset it would be noticed.
    setMix (0, 8.0, 4.0, 5);
    const auto before = edit_testing::dumpModel (false);
    const auto undoBefore = undoText();
    const int clipBefore = clipX (1);

    GuiDriver driver (holder);
    const GuiDriver::PointerTurn turn;
    driver.move (onBox (1, lowerHalf()));
    driver.press (onBox (1, lowerHalf()));
    // Worked out before the first step, because the song's start moves during the drag and would
    // shift the target.
    const auto to = pointBarsEarlier (2, lowerHalf());
    // The box moves under the pointer, so the start point is read anew in each pass. The fourth
    // step still lands exactly on the target, since the whole difference is then added.
    for (int i = 1; i <= 4; ++i)
        driver.press (onBox (1, lowerHalf()) + (to - onBox (1, lowerHalf())) * i / 4); // button held: drag steps
    // The arrangement took every step at once: the clips moved with the mouse.
    EXPECT_LT (clipX (1), clipBefore - 60);
    // Nothing may enter the undo history while the button is held.
    EXPECT_EQ (undoText(), undoBefore);
    driver.release (to);
    deliver();

    const auto s = arrangement->getMixSettings (0);
    EXPECT_EQ (s.mixPoint, 10.0);
    EXPECT_EQ (s.cueAdjust, 5);
    EXPECT_EQ (undoText(), "Undo Mix Drag");
    ASSERT_TRUE (undo());
    deliver();
    // A single undo must bring back the whole model, which shows that the drag steps were recorded
    // as one.
    EXPECT_EQ (edit_testing::dumpModel (false), before);
    EXPECT_EQ (undoText(), undoBefore);
}

TEST_F (TransitionBoxTest, ZoomedInTheCueAdjustMovesIn32ndBeats)
{
    showMix (0, 0.995); // 0.0025 s per pixel
    ASSERT_GT (box().getWidth(), 600);
    GuiDriver driver (holder);
    // Read before the drag, which moves this start.
    const double start = arrangement->getSongStartBeat (1);
    // 3/32 beat plus a little earlier than the present start.
    const int target = xOfBeat (start - 3.5 * 0.03125);
    driver.drag (onBox (1, lowerHalf()), onView (target, 0).withY (onBox (0, lowerHalf()).y), 4);
    deliver();
    const auto s = arrangement->getMixSettings (0);
    EXPECT_EQ (s.mixPoint, 8.0);
    // The target lies 3.5 steps of 1/32 beat earlier. Only whole steps count, so the cue becomes
    // 3, and the spare half step absorbs the rounding to pixels.
    EXPECT_EQ (s.cueAdjust, 3);
    EXPECT_EQ (undoText(), "Undo Mix Drag");
}

// The grab is in the middle of the box, so the song must move by the distance dragged and not jump
// to the pointer.
TEST_F (TransitionBoxTest, AGrabOverTheIncomingHalfKeepsItsOffset)
{
    showMix (0, 0.9);
    const int grabX = box().getWidth() / 2;
    const int boxX = box().getX();
    const int barPixels = xOfBeat (arrangement->getSongStartBeat (1)) - xOfBeat (arrangement->getSongStartBeat (1) - 4.0);
    GuiDriver driver (holder);
    const auto from = onBox (grabX, lowerHalf());
    // Two bars and an eighth to the left: the eighth is not enough for another bar, so the mix
    // point goes from 8 to 10.
    driver.drag (from, from.translated (-2 * barPixels - barPixels / 8, 0), 5);
    deliver();
    EXPECT_EQ (arrangement->getMixSettings (0).mixPoint, 10.0);
    // The box moved with the pointer: the grabbed spot stays under it.
    EXPECT_NEAR (box().getX(), boxX - 2 * barPixels, 3);
}

// The same horizontal spot in the upper half is no handle. The press still turns off following,
// but the settings and the undo history stay as they were.
TEST_F (TransitionBoxTest, TheMiddleOverTheOutgoingHalfStartsNothingButStopsFollowing)
{
    showMix (0, 0.9);
    view->setFollowPlayback (true);
    const auto before = arrangement->getMixSettings (0);
    const auto undoBefore = undoText();
    GuiDriver driver (holder);
    const auto from = onBox (box().getWidth() / 2, upperHalf());
    driver.drag (from, from.translated (-90, 0), 4);
    deliver();
    EXPECT_FALSE (view->isFollowingPlayback());
    EXPECT_EQ (arrangement->getMixSettings (0), before);
    EXPECT_EQ (undoText(), undoBefore);
}

// Clicks both edges without moving. Grabbing an edge must not leave an empty undo entry behind.
TEST_F (TransitionBoxTest, APressAndReleaseWithoutAChangeRecordsNothing)
{
    showMix (0, 0.9);
    const auto undoBefore = undoText();
    GuiDriver driver (holder);
    driver.click (onBox (1, lowerHalf()));
    driver.click (onBox (box().getWidth() - 2, lowerHalf()));
    deliver();
    EXPECT_EQ (undoText(), undoBefore);
}

TEST_F (TransitionBoxTest, ASixPixelBoxHasThreePixelEdges)
{
    showMix (0, 0.9);
    // A mix length of zero would leave nothing to grab, yet the box keeps a width of 6 pixels.
    setMix (0, 8.0, 0.0, 0);
    ASSERT_EQ (box().getWidth(), 6);
    GuiDriver driver (holder);
    // x 4 lies in the right edge only when the edges are 3 pixels wide.
    const auto from = onBox (4, upperHalf());
    driver.drag (from, from.translated (100, 0), 4);
    deliver();
    const auto s = arrangement->getMixSettings (0);
    EXPECT_EQ (s.mixPoint, 8.0);
    // The pull to the right has lengthened the transition from zero while the mix point stayed at
    // 8, so the right edge was the one grabbed.
    EXPECT_GT (s.mixLength, 0.0);
}

TEST_F (TransitionBoxTest, KeysAreSwallowedDuringADrag)
{
    showMix (0, 0.9);
    GuiDriver driver (holder);
    const GuiDriver::PointerTurn turn;
    const auto from = onBox (1, lowerHalf());
    driver.move (from);
    driver.press (from);
    driver.press (from.translated (-50, 0));
    EXPECT_TRUE (box().isDragging());
    // While the drag lasts the box reports keys as handled, so that delete or undo cannot change
    // the model underneath it. After the release it lets them through again.
    EXPECT_TRUE (box().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_TRUE (driver.key (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    driver.release (from.translated (-50, 0));
    EXPECT_FALSE (box().isDragging());
    EXPECT_FALSE (box().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
}

TEST_F (TransitionBoxTest, ReleasingALengthDragScrollsToTheTransitionsEnd)
{
    showMix (0, 0.9);
    const double start = arrangement->getSongStartBeat (1);
    const int hi = (int) (viewport.getWidth() * 0.95f);
    // The pointer stops 0.6 bar into the sixth bar, which rounds to six bars:
    // the pointer stays left of the 95 % line, the transition's end lies past it.
    const int pointerX = xOfBeat (start + 4.0 * 5.6), endX = xOfBeat (start + 4.0 * 6.0);
    // Puts the transition's future end 8 pixels past the 95 % line, so that the release has a
    // reason to scroll.
    placeInViewport (endX, hi + 8);
    // Guards the setup: the pointer has to stay clear of the line, otherwise the drag itself might
    // scroll and the check at the release would prove nothing.
    ASSERT_LT (pointerX - viewport.getViewPositionX(), hi - 2);
    const int viewBefore = viewport.getViewPositionX();

    GuiDriver driver (holder);
    const GuiDriver::PointerTurn turn;
    const auto from = onBox (box().getWidth() - 2, lowerHalf());
    // Converted after the scroll above, since holder points depend on the view position.
    const auto to = onView (pointerX, 0).withY (from.y);
    driver.move (from);
    driver.press (from);
    for (int i = 1; i <= 4; ++i)
        driver.press (from + (to - from) * i / 4);
    EXPECT_EQ (viewport.getViewPositionX(), viewBefore);
    driver.release (to);
    deliver();
    EXPECT_EQ (arrangement->getMixSettings (0).mixLength, 6.0);
    EXPECT_GT (viewport.getViewPositionX(), viewBefore);
    // After the release the end has come back to the 95 % line or to the left of it.
    EXPECT_LE (endX - viewport.getViewPositionX(), hi);
    EXPECT_EQ (undoText(), "Undo Mix Drag");
}

// Counterpart to the length drag: moving the mix point by one bar, from 8 to 9, leaves the view
// where it was.
TEST_F (TransitionBoxTest, ThePointDragDoesNotScrollAtTheRelease)
{
    showMix (0, 0.9);
    GuiDriver driver (holder);
    const int viewBefore = viewport.getViewPositionX();
    driver.drag (onBox (1, lowerHalf()), pointBarsEarlier (1, lowerHalf()), 3);
    deliver();
    EXPECT_EQ (arrangement->getMixSettings (0).mixPoint, 9.0);
    EXPECT_EQ (viewport.getViewPositionX(), viewBefore);
}

TEST_F (TransitionBoxTest, TheOutlineIsThreePixelsWideAndOneInAutomationMode)
{
    showMix (0, 0.9);
    const auto red = juce::Colour (0xffff0000);
    // Takes a new snapshot on each call, so a change of mode shows up, and reads a pixel at half
    // height, away from the top and bottom lines of the outline.
    auto probe = [&] (int x) {
        const auto image = box().createComponentSnapshot (box().getLocalBounds());
        return image.getPixelAt (x, box().getHeight() / 2);
    };
    EXPECT_EQ (probe (0), red);
    EXPECT_EQ (probe (2), red);
    EXPECT_NE (probe (3), red);
    box().setAutomationEditing (true);
    EXPECT_EQ (probe (0), red);
    EXPECT_NE (probe (1), red);
}

TEST_F (TransitionBoxTest, APopupClickOpensTheMenuOfTheClipUnderneathAndChangesNothing)
{
    testing_support::ScopedScriptedDialogs dialogs;
    showMix (0, 0.9);
    juce::StringArray headers;
    // Notes the first section header of each menu, which names the track it belongs to, and
    // returns 0 so that no command is chosen.
    dialogs->menuScript = [&] (juce::PopupMenu& menu) {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isSectionHeader)
            {
                headers.add (it.getItem().text);
                break;
            }
        return 0;
    };
    const auto before = arrangement->getMixSettings (0);
    const auto undoBefore = undoText();
    auto rightClick = [&] (juce::Point<int> at) {
        GuiDriver (holder).rightClick (at);
        deliver();
    };
    // The outgoing song lies in the upper lane, the incoming one in the lower.
    rightClick (onBox (box().getWidth() / 2, upperHalf()));
    rightClick (onBox (box().getWidth() / 2, lowerHalf()));
    // Both clicks must have opened a menu before the headers are compared by position.
    ASSERT_EQ (dialogs->menusShown, 2);
    ASSERT_EQ (headers.size(), 2);
    EXPECT_TRUE (headers[0].startsWith ("Track 1 - ")) << headers[0];
    EXPECT_TRUE (headers[1].startsWith ("Track 2 - ")) << headers[1];
    EXPECT_EQ (arrangement->getMixSettings (0), before);
    EXPECT_EQ (undoText(), undoBefore);
}
