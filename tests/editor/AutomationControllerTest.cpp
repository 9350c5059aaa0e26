// Automation editing through the window: points dragged, added and deleted on a
// real clip and on the master track, with the undo steps the session document
// makes of the controller's messages.
#include "editor/ArrangementViewBottomContainer.h"
#include "editor/ArrangementViewTopContainer.h"
#include "editor/AutomationController.h"
#include "editor/AutomationPopupHeader.h"
#include "editor/AutomationPopupMenuItem.h"
#include "editor/MasterTrackView.h"
#include "editor/MixBoundingBox.h"
#include "engine/MixProcessorGraph.h"
#include "support/ClipTimelineFixture.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
// One menu entry as plain values, so that a test can look at it after the menu is gone.
struct Entry
{
    int id;
    juce::String text;
    bool ticked, enabled;
    // Belongs to the menu, so it can be followed only while the menu script runs; texts needed
    // later have to be copied there.
    juce::PopupMenu* subMenu;
};

// Lists one level of a menu in its order, leaving separators out, so indexes in the tests count
// real entries only.
juce::Array<Entry> entriesOf (juce::PopupMenu& menu)
{
    juce::Array<Entry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        juce::String text = item.text;
        bool ticked = item.isTicked;
        // Entries drawn by a custom component keep their text and tick there, so these replace the
        // values of the plain menu item. A header has a name and no tick.
        if (auto* custom = dynamic_cast<AutomationPopupMenuItem*> (item.customComponent.get()))
        {
            text = custom->getText();
            ticked = custom->isTicked();
        }
        else if (auto* header = dynamic_cast<AutomationPopupHeader*> (item.customComponent.get()))
            text = header->getName();
        entries.add ({ item.itemID, text, ticked, item.isEnabled, item.subMenu.get() });
    }
    return entries;
}

juce::StringArray textsOf (const juce::Array<Entry>& entries)
{
    juce::StringArray texts;
    for (auto& e : entries)
        texts.add (e.text);
    return texts;
}
} // namespace

// Base of the automation tests. Its helpers take points of a clip or of the master track, send
// them through the window as pointer events, and let the message loop run where the result is
// posted.
class AutomationEditingTest : public ClipTimelineTest
{
protected:
    void SetUp() override
    {
        // The factory is static, so it is set before the base fixture starts and cleared only
        // after that fixture has been torn down; otherwise the next test would inherit it.
        if (withPlayers)
            ArrangementManager::setGraphFactory ([] { return std::make_unique<MixProcessorGraph>(); });
        ClipTimelineTest::SetUp();
    }

    void TearDown() override
    {
        ClipTimelineTest::TearDown();
        ArrangementManager::setGraphFactory ({});
    }

    // The pointer through the window's peer, at points of the clip or master track.
    void press (juce::Component& c, juce::Point<int> at)
    {
        // Moving first brings the hover state up to date at the point before the button goes down.
        mouse.move (inHolder (c, at));
        mouse.press (inHolder (c, at));
    }
    void dragTo (juce::Component& c, juce::Point<int> at, juce::ModifierKeys keys = {})
    {
        // A press while the button is already down counts as a drag step.
        mouse.press (inHolder (c, at), keys);
    }
    void release (juce::Component& c, juce::Point<int> at)
    {
        mouse.release (inHolder (c, at));
        mouse.pause (600); // no double-click with the next press
        drainMessages (20);
    }
    void rightClick (juce::Component& c, juce::Point<int> at)
    {
        mouse.rightClick (inHolder (c, at));
        mouse.pause (600);
    }
    void doubleClick (juce::Component& c, juce::Point<int> at)
    {
        mouse.doubleClick (inHolder (c, at));
        drainMessages (20);
    }

    // Paints the owner so that the paths hold the geometry the mouse is tested against.
    void paint (juce::Component& c)
    {
        c.repaint();
        drainMessages (30);
        // The image is thrown away. Making it runs the paint code at once, even if the window
        // system has not asked for a repaint.
        juce::ignoreUnused (c.createComponentSnapshot (c.getLocalBounds()));
    }

    // The screen point of a path's point, in the owner's coordinates.
    static juce::Point<int> at (const AutomationPath& path, double beat, double value)
    {
        // Rounded because pointer events use whole pixels, so a beat or value read back after a
        // click is near the wanted one, not equal to it.
        return path.pointToScreen ({ beat, value }).roundToInt();
    }

    // A point of value 1.0 at x 450, nothing selected; returns its beat.
    double addUnselectedPoint (juce::Component& c, AutomationPath& path)
    {
        const double beat = path.xToBeat (450.0f);
        path.addPoint (beat, 1.0);
        // The tests start with no selection, so that one found later comes from their own press.
        path.deselectAll();
        paint (c);
        return beat;
    }

    void focus (juce::Component& c)
    {
        holder.toFront (true);
        c.grabKeyboardFocus();
        // A fatal assertion in a helper ends the helper only; the test itself goes on.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return c.hasKeyboardFocus (true); }, 3000)) << "the window must be active";
    }

    // One clip at 0.05 s/px with its volume envelope shown and edited; scrolled to where it plays alone.
    ArrangementThumbnailClip& volumeClip (int songs = 1)
    {
        // The zoom comes before the songs, as the pixel positions used below follow from it.
        setZoom (0.05);
        addAudioSongsToMix (songs, 120.0, 24, 4);
        auto& c = *clip (songs - 1);
        auto* controller = c.getAutomationController();
        controller->setPathVisible (AutomationType::volume, true);
        controller->setEditedType (AutomationType::volume, true);
        // Clip column 200 lies at the left edge of the viewport, so a point at x 450 shows 250
        // pixels in.
        viewport.setViewPosition (c.getX() + 200, 0);
        paint (c);
        return c;
    }

    // One song at 0.05 s/px with the master track opened under it.
    MasterTrackView* openMasterTrack()
    {
        setZoom (0.05);
        addAudioSongsToMix (1, 120.0, 24, 4);
        view->setMasterTrackCollapsed (false, true, false);
        drainMessages (50);
        auto* master = view->getBottomContainer()->getMasterTrack();
        // The function returns a value, which rules out an ASSERT here.
        EXPECT_GT (master->getHeight(), 20);
        paint (*master);
        return master;
    }

    GuiDriver mouse { holder };
    // Read by SetUp, so a derived fixture has to set it before it calls the base.
    bool withPlayers = false;
    // Menus are answered by menuScript: it gets the menu and returns the id of the chosen entry,
    // with 0 for no choice.
    ScopedScriptedDialogs dialogs;
};

TEST_F (AutomationEditingTest, DraggingAVolumePointIsOneUndoStepAndAClickAloneIsNone)
{
    auto& c = volumeClip();
    auto volume = arrangement->getAutomationPath (0, AutomationType::volume);
    // Only the row of value 1.0 is needed here, where the untouched envelope runs; beat 10 merely
    // completes the point. The x is 200 columns scrolled out plus 250 into the viewport.
    const int x = 200 + 250, y = at (*volume, 10.0, 1.0).y;

    // A double-click on the curve adds a point there.
    doubleClick (c, { x, y });
    drainMessages (50);
    EXPECT_EQ (undoText(), "Undo Volume Point Added");
    ASSERT_EQ (volume->getNumPoints(), 3);
    // Points are ordered by beat, and an untouched envelope has two, so the added one is the
    // second of three.
    const auto added = std::next (volume->getPoints().begin())->first;
    EXPECT_NEAR (added, volume->xToBeat ((float) x), 0.05);
    paint (c);

    // A press on the point without moving changes nothing and records nothing.
    const auto beforeClick = edit_testing::pointsText (volume.get(), false);
    const auto p = at (*volume, added, 1.0);
    press (c, p);
    EXPECT_TRUE (c.getAutomationController()->isDragging());
    release (c, p);
    EXPECT_EQ (edit_testing::pointsText (volume.get(), false), beforeClick);
    EXPECT_EQ (undoText(), "Undo Volume Point Added");

    // A drag moves it and leaves one "Volume Drag"; undo puts it back.
    press (c, p);
    for (int i = 1; i <= 5; ++i)
        dragTo (c, p + juce::Point<int> (6 * i, -3 * i));
    release (c, p + juce::Point<int> (30, -15));
    drainMessages (50);
    const auto points = volume->getPoints();
    ASSERT_EQ (points.size(), 3u);
    const auto moved = *std::next (points.begin());
    // The 30 pixels to the right are 1.5 s, or 3 beats at 120 BPM, so half a beat leaves ample
    // room for rounding.
    EXPECT_GT (moved.first, added + 0.5);
    EXPECT_GT (moved.second, 1.1);
    EXPECT_EQ (undoText(), "Undo Volume Drag");
    ASSERT_TRUE (undo());
    EXPECT_EQ (edit_testing::pointsText (volume.get(), false), beforeClick);
    // The entry below the drag is the added point again: five drag steps made one undo step, not
    // five.
    EXPECT_EQ (undoText(), "Undo Volume Point Added");
}

TEST_F (AutomationEditingTest, AShiftDragLocksOnlyOnceOneAxisLeads)
{
    auto& c = volumeClip();
    auto volume = arrangement->getAutomationPath (0, AutomationType::volume);
    auto* controller = c.getAutomationController();
    const double beat = addUnselectedPoint (c, *volume);
    const auto p = at (*volume, beat, 1.0);

    press (c, p);
    ASSERT_TRUE (controller->isDragging());
    // With one pixel each way no axis leads, so holding shift must not lock anything yet.
    dragTo (c, p + juce::Point<int> (1, 1), juce::ModifierKeys::shiftModifier);
    EXPECT_FALSE (controller->isDragLockedHorizontal());
    EXPECT_FALSE (controller->isDragLockedVertical());
    // Three pixels across against one up or down decides for the horizontal.
    dragTo (c, p + juce::Point<int> (3, 1), juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (controller->isDragLockedHorizontal());
    // The lock stays although the pointer now strays 10 and then 14 pixels vertically; without it
    // the value would change.
    dragTo (c, p + juce::Point<int> (12, 10), juce::ModifierKeys::shiftModifier);
    dragTo (c, p + juce::Point<int> (20, 14), juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (c.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    release (c, p + juce::Point<int> (20, 14));

    const auto moved = *std::next (volume->getPoints().begin());
    // Twenty pixels are 1 s at this zoom, which is 2 beats at 120 BPM.
    EXPECT_GT (moved.first, beat + 0.5) << "the beat follows the mouse";
    EXPECT_DOUBLE_EQ (moved.second, 1.0) << "the value stays";
}

TEST_F (AutomationEditingTest, DeleteRemovesTheSelectionAndTabCyclesTheVisiblePaths)
{
    auto& c = volumeClip();
    auto volume = arrangement->getAutomationPath (0, AutomationType::volume);
    auto* controller = c.getAutomationController();
    const double beat = addUnselectedPoint (c, *volume);
    const auto p = at (*volume, beat, 1.0);
    // A click without movement selects the point, which gives the delete key something to work on.
    press (c, p);
    release (c, p);
    ASSERT_TRUE (volume->hasSelection());

    focus (c);
    GuiDriver keys (holder);
    // Another test's window may take the shared display's focus between keys.
    auto key = [&] (int code) {
        if (! c.hasKeyboardFocus (true))
            focus (c);
        return keys.key (juce::KeyPress (code));
    };
    EXPECT_TRUE (key (juce::KeyPress::deleteKey));
    drainMessages (50);
    EXPECT_EQ (undoText(), "Undo Volume Selection Deleted");
    EXPECT_EQ (volume->getNumPoints(), 2);

    // Visible: crossfades (-2), volume (1) and mid gain (4); the others hidden.
    controller->setAllPathsVisible (false);
    for (int type : { -2, 1, 4 })
        controller->setPathVisible (type, true);
    controller->setEditedType (AutomationType::volume, true);
    juce::Array<int> edited;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (key (juce::KeyPress::tabKey));
        edited.add (controller->getEditedType());
    }
    // Tab takes the visible types in rising order and wraps: from 1 to 4, around to -2, and back
    // to 1.
    EXPECT_EQ (edited, juce::Array<int> ({ 4, -2, 1 }));

    // With no edited path the key is left to others.
    controller->setEditedType (-1, true);
    // Called directly, since the return value is what counts: false lets the key travel on to
    // other components.
    EXPECT_FALSE (controller->keyPressed (juce::KeyPress (juce::KeyPress::tabKey), &c));
}

TEST_F (AutomationEditingTest, AnAutomaticTempoMapStartsNoDragAndOffersOnlyManualTempoAndHide)
{
    auto* master = openMasterTrack();
    auto* controller = master->getAutomationController();
    paint (*master);
    // Index -1 stands for the master track; songs count from 0.
    auto tempo = arrangement->getAutomationPath (-1, AutomationType::masterTempo);
    ASSERT_FALSE (tempo->isEditable());
    // The tempo path holds the base-10 logarithm of the tempo, so 120 BPM is a value of about
    // 2.079.
    const auto p = at (*tempo, tempo->xToBeat (300.0f), std::log10 (120.0));

    press (*master, p);
    EXPECT_FALSE (controller->isDragging());
    release (*master, p);
    // The press still leaves the tempo map as the edited path, although no drag began.
    EXPECT_EQ (controller->getEditedType(), AutomationType::masterTempo);

    juce::Array<Entry> shown;
    // The script copies the entries and picks nothing, so opening the menu changes no state.
    dialogs->menuScript = [&] (juce::PopupMenu& menu) {
        shown = entriesOf (menu);
        return 0;
    };
    rightClick (*master, p);
    ASSERT_EQ (dialogs->menusShown, 1);
    EXPECT_EQ (textsOf (shown), juce::StringArray ({ "Master Tempo", "Use Manual Tempo", "Hide" }));
    EXPECT_EQ (shown[0].id, AutomationController::headerItem);
}

TEST_F (AutomationEditingTest, TheMasterTrackMenuFollowsTheMapAndHideAllLeavesNothingToPick)
{
    auto* master = openMasterTrack();
    auto* controller = master->getAutomationController();
    paint (*master);
    auto tempo = arrangement->getAutomationPath (-1, AutomationType::masterTempo);
    // Well below the tempo curve (120 BPM lies at mid-height of 60-180).
    const juce::Point<int> away (300, master->getHeight() - 3);

    juce::Array<Entry> shown;
    int answer = 0;
    dialogs->menuScript = [&] (juce::PopupMenu& menu) {
        shown = entriesOf (menu);
        return answer;
    };
    rightClick (*master, away);
    ASSERT_EQ (textsOf (shown), juce::StringArray ({ "Master Track", "Master Tempo", "Master Volume", "Show All", "Hide All" }));
    EXPECT_EQ (shown[1].id, -1);
    EXPECT_TRUE (shown[1].ticked);

    // A changed map is marked by an asterisk after its name the next time the menu opens.
    arrangement->getTempoMap()->setMapChanged (true);
    drainMessages (20);
    rightClick (*master, away);
    EXPECT_EQ (shown[1].text, "Master Tempo*");

    // Choosing the entry toggles it: the path was shown, so it is hidden now, and the next menu
    // lists it without a tick.
    answer = MasterTrackView::tempoItem;
    rightClick (*master, away);
    EXPECT_FALSE (tempo->isVisible());
    // Back to 0, or opening the menu to read it would toggle the path a second time.
    answer = 0;
    rightClick (*master, away);
    EXPECT_FALSE (shown[1].ticked);

    answer = AutomationController::hideAllItem;
    rightClick (*master, away);
    EXPECT_FALSE (arrangement->getAutomationPath (-1, AutomationType::volume)->isVisible());
    // Painting lets the track take in that its paths are hidden; the recorder is then emptied, so
    // that only messages caused by the following press are counted.
    paint (*master);
    recorder.kinds.clear();
    // The place of the curve can still be worked out while it is hidden, and a press exactly there
    // must neither start a drag nor post anything.
    const auto p = at (*tempo, tempo->xToBeat (300.0f), std::log10 (120.0));
    press (*master, p);
    EXPECT_FALSE (controller->isDragging());
    release (*master, p);
    drainMessages (20);
    EXPECT_TRUE (recorder.kinds.isEmpty());
}

TEST_F (AutomationEditingTest, OnTheMasterTrackAVolumePointIsAddedDraggedAndDeletedOneStepEach)
{
    auto* master = openMasterTrack();
    auto* controller = master->getAutomationController();
    // The tempo path is hidden so that it cannot take the presses meant for the volume.
    controller->setPathVisible (AutomationType::masterTempo, false);
    controller->setPathVisible (AutomationType::volume, true);
    controller->setEditedType (AutomationType::volume, true);
    paint (*master);
    auto volume = arrangement->getAutomationPath (-1, AutomationType::volume);
    // Kept for the very end, where deleting the added point has to bring back exactly these
    // points.
    const auto initial = edit_testing::pointsText (volume.get(), false);
    const int x = 300, y = at (*volume, volume->xToBeat ((float) x), 1.0).y;

    doubleClick (*master, { x, y });
    drainMessages (50);
    EXPECT_EQ (undoText(), "Undo Volume Point Added");
    ASSERT_EQ (volume->getNumPoints(), 3);
    const auto added = std::next (volume->getPoints().begin())->first;
    EXPECT_NEAR (added, volume->xToBeat ((float) x), 0.05);
    paint (*master);

    const auto beforeClick = edit_testing::pointsText (volume.get(), false);
    const auto p = at (*volume, added, 1.0);
    press (*master, p);
    EXPECT_TRUE (controller->isDragging());
    release (*master, p);
    EXPECT_EQ (edit_testing::pointsText (volume.get(), false), beforeClick);
    EXPECT_EQ (undoText(), "Undo Volume Point Added");

    press (*master, p);
    for (int i = 1; i <= 4; ++i)
        dragTo (*master, p + juce::Point<int> (8 * i, -2 * i));
    release (*master, p + juce::Point<int> (32, -8));
    drainMessages (50);
    ASSERT_EQ (volume->getNumPoints(), 3);
    const auto moved = *std::next (volume->getPoints().begin());
    // The 32 pixels to the right are 1.6 s, or 3.2 beats at 120 BPM.
    EXPECT_GT (moved.first, added + 0.5);
    EXPECT_GT (moved.second, 1.05);
    EXPECT_EQ (undoText(), "Undo Volume Drag");
    EXPECT_TRUE (arrangement->getAutomationPath (0, AutomationType::volume)->isDefault()) << "the song's own volume stays";
    ASSERT_TRUE (undo());
    EXPECT_EQ (edit_testing::pointsText (volume.get(), false), beforeClick);

    // The point is selected by the press; Delete takes it out.
    paint (*master);
    press (*master, p);
    release (*master, p);
    ASSERT_TRUE (volume->hasSelection());
    focus (*master);
    GuiDriver keys (holder);
    if (! master->hasKeyboardFocus (true))
        focus (*master);
    EXPECT_TRUE (keys.key (juce::KeyPress (juce::KeyPress::deleteKey)));
    drainMessages (50);
    EXPECT_EQ (undoText(), "Undo Volume Selection Deleted");
    EXPECT_EQ (edit_testing::pointsText (volume.get(), false), initial);
}

// The transition box lies over both clips of the selected mix; the clips' envelopes under it stay editable.
class TransitionBoxClickThroughTest : public AutomationEditingTest
{
protected:
    // Two songs, mix 0 selected and its box in view; the outgoing clip shows only its volume.
    void SetUp() override
    {
        AutomationEditingTest::SetUp();
        setZoom (0.05);
        addAudioSongsToMix (2, 120.0, 24, 4);
        box = view->getMixBoundingBox();
        box->selectMix (0);
        drainMessages (50);
        // A fatal failure in SetUp skips the test body, so the tests can rely on the box being
        // visible, wide enough and lying over both lanes.
        ASSERT_TRUE (box->isVisible());
        ASSERT_GT (box->getWidth(), 60);
        ASSERT_EQ (box->getY(), outgoing().getY());
        ASSERT_EQ (box->getBottom(), incoming().getBottom()) << "the box spans both lanes";
        // Leaves up to 250 pixels in view to the left of the box, which a test needs for a point
        // outside it; the limit of zero covers a box near the start.
        viewport.setViewPosition (juce::jmax (0, box->getX() - 250), 0);
        auto* controller = outgoing().getAutomationController();
        // With only the volume shown, no other envelope of the outgoing clip can answer a press.
        controller->setAllPathsVisible (false);
        controller->setPathVisible (AutomationType::volume, true);
        controller->setEditedType (AutomationType::volume, true);
        paint (outgoing());
        // Both clips are painted because overPath is asked about both, and it tests against
        // painted geometry.
        paint (incoming());
    }

    ArrangementThumbnailClip& outgoing() { return *clip (0); }
    ArrangementThumbnailClip& incoming() { return *clip (1); }
    ArrangementViewTopContainer& top() { return *view->getTopContainer(); }

    // The box changes this flag as the pointer moves, so the answer is meaningful only after a
    // move to the spot in question.
    bool boxTakesClicks() const
    {
        bool self = false, children = false;
        box->getInterceptsMouseClicks (self, children);
        return self;
    }

    // A volume point of the outgoing song at value 1.0 and clip x; returns where it shows.
    juce::Point<int> addVolumePoint (int x)
    {
        auto volume = arrangement->getAutomationPath (0, AutomationType::volume);
        const double beat = volume->xToBeat ((float) x);
        volume->addPoint (beat, 1.0);
        volume->deselectAll();
        paint (outgoing());
        return at (*volume, beat, 1.0);
    }

    // Asks the controller with an event made by hand. Moving the real pointer instead would change
    // whether the box takes clicks, which is what the tests measure.
    bool overPath (ArrangementThumbnailClip& c, juce::Point<int> p)
    {
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), {}, 0.0f, 0.0f, 0.0f,
                                  0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), p.toFloat(),
                                  juce::Time::getCurrentTime(), 1, false);
        return c.getAutomationController()->isOverPath (e);
    }

    // A spot of the box over the incoming song that no envelope of it is near.
    juce::Point<int> boxSpotAwayFromPaths()
    {
        // The box's bounds are in the container's coordinates and are converted to those of the
        // clip, in which the search runs.
        const auto boxInClip = incoming().getLocalArea (&top(), box->getBounds());
        // Goes up the centre column of the box from 4 pixels above the clip's bottom edge and
        // takes the first row that no envelope is near.
        for (int y = incoming().getHeight() - 4; y > 4; --y)
            if (juce::Point<int> p (boxInClip.getCentreX(), y); ! overPath (incoming(), p) && boxInClip.contains (p))
                return p;
        // A function with a result cannot use a fatal assertion; the failure is recorded and the
        // origin returned.
        ADD_FAILURE() << "no spot of the box away from the incoming song's envelopes";
        return {};
    }

    // Drags from a spot of the incoming clip 80 pixels to the left.
    void dragLeft (juce::Point<int> from)
    {
        press (incoming(), from);
        // Four steps of 20 pixels, ending where the button is released.
        for (int i = 1; i <= 4; ++i)
            dragTo (incoming(), from - juce::Point<int> (20 * i, 0));
        release (incoming(), from - juce::Point<int> (80, 0));
        drainMessages (50);
    }

    MixBoundingBox* box = nullptr;
};

TEST_F (TransitionBoxClickThroughTest, AVolumePointUnderTheBoxIsDraggedAndAwayFromItTheBoxTakesTheClick)
{
    const auto boxInClip = outgoing().getLocalArea (&top(), box->getBounds());
    // The centre column of the box puts the point under the box, where box and envelope compete
    // for the press.
    const auto p = addVolumePoint (boxInClip.getCentreX());
    ASSERT_TRUE (boxInClip.contains (p));
    EXPECT_EQ (top().getClipUnderTransitionBox (top().getLocalPoint (&outgoing(), p)), &outgoing());
    auto volume = arrangement->getAutomationPath (0, AutomationType::volume);
    const auto before = edit_testing::pointsText (volume.get(), false);
    const auto mixBefore = arrangement->getMixSettings (0);
    const auto undoBefore = undoText();
    // Held to the end of the test, because another pointer between a move and a press would change
    // who gets the click.
    const GuiDriver::PointerTurn turn;

    // Over the outgoing clip away from its envelope, then over the incoming one: the box takes the drag.
    const juce::Point<int> away (p.x, p.y < outgoing().getHeight() / 2 ? outgoing().getHeight() - 4 : 14);
    // The spot lies in the other half from the point: 4 pixels above the bottom edge if the point
    // is in the upper half, otherwise at row 14.
    ASSERT_FALSE (overPath (outgoing(), away));
    mouse.move (inHolder (outgoing(), away));
    EXPECT_TRUE (boxTakesClicks());
    mouse.move (inHolder (outgoing(), p));
    EXPECT_FALSE (boxTakesClicks()) << "an envelope lies under the pointer";
    const auto spot = boxSpotAwayFromPaths();
    EXPECT_EQ (top().getClipUnderTransitionBox (top().getLocalPoint (&incoming(), spot)), &incoming());
    mouse.move (inHolder (incoming(), spot));
    EXPECT_TRUE (boxTakesClicks());
    dragLeft (spot);
    // The drag has to change the mix and nothing else; the volume points are compared right after.
    EXPECT_NE (arrangement->getMixSettings (0), mixBefore) << "the box dragged the mix";
    EXPECT_EQ (undoText(), "Undo Mix Drag");
    EXPECT_EQ (edit_testing::pointsText (volume.get(), false), before);
    ASSERT_TRUE (undo());
    drainMessages (50);
    ASSERT_EQ (arrangement->getMixSettings (0), mixBefore);
    // The point's pixel position was worked out before the drag, so it can be used again only if
    // undo put the box back exactly there.
    ASSERT_EQ (outgoing().getLocalArea (&top(), box->getBounds()), boxInClip);
    paint (outgoing());

    // On the point under the box the clip takes the drag.
    mouse.move (inHolder (outgoing(), p));
    EXPECT_FALSE (boxTakesClicks());
    press (outgoing(), p);
    // Four steps of 4 pixels straight up raise the value and leave the beat alone.
    for (int i = 1; i <= 4; ++i)
        dragTo (outgoing(), p - juce::Point<int> (0, 4 * i));
    release (outgoing(), p - juce::Point<int> (0, 16));
    drainMessages (50);
    EXPECT_GT (std::next (volume->getPoints().begin())->second, 1.05);
    EXPECT_EQ (undoText(), "Undo Volume Drag");
    EXPECT_EQ (arrangement->getMixSettings (0), mixBefore);
    EXPECT_TRUE (top().isAutomationMode()) << "the press went to the envelope";
    ASSERT_TRUE (undo());
    EXPECT_EQ (edit_testing::pointsText (volume.get(), false), before);
    // Two drags and two undos lead back to the entry from before both, so each drag was one step.
    EXPECT_EQ (undoText(), undoBefore);
}

TEST_F (TransitionBoxClickThroughTest, WhileEditingAutomationTheBoxLetsEveryClickThroughUntilAClickSelectsTheMix)
{
    const auto boxInClip = outgoing().getLocalArea (&top(), box->getBounds());
    // Eighty pixels left of the box the clip gets the press directly, whatever the box does with
    // clicks.
    const auto left = addVolumePoint (boxInClip.getX() - 80);
    ASSERT_FALSE (boxInClip.contains (left));
    const auto mixBefore = arrangement->getMixSettings (0);
    const auto spot = boxSpotAwayFromPaths();
    const GuiDriver::PointerTurn turn;

    // Pressing a point switches the container to automation mode, and the release leaves it on.
    press (outgoing(), left);
    release (outgoing(), left);
    ASSERT_TRUE (top().isAutomationMode());
    mouse.move (inHolder (incoming(), spot));
    // The spot is away from all the incoming song's envelopes, so the mode alone explains why the
    // box lets the click through.
    EXPECT_FALSE (boxTakesClicks()) << "no envelope there, but automation is being edited";

    // The press reaches the clip: it selects the mix under it and ends automation editing, moving nothing.
    dragLeft (spot);
    EXPECT_EQ (arrangement->getMixSettings (0), mixBefore);
    EXPECT_FALSE (top().isAutomationMode());

    mouse.move (inHolder (incoming(), spot + juce::Point<int> (1, 0)));
    EXPECT_TRUE (boxTakesClicks());
    // The same drag from the same spot now moves the mix, as automation mode has ended.
    dragLeft (spot);
    EXPECT_NE (arrangement->getMixSettings (0), mixBefore);
    EXPECT_EQ (undoText(), "Undo Mix Drag");
}

// Uses the real processor graph and records the fade choices sent to mix control listeners, in
// place of the changes they would lead to.
class CrossfadeMenuTest : public AutomationEditingTest
{
protected:
    void SetUp() override
    {
        // Has to come first, as the base SetUp reads it.
        withPlayers = true;
        AutomationEditingTest::SetUp();
        ArrangementNotifier::addMixControlListener (&fades);
    }
    void TearDown() override
    {
        // The recorder leaves the static listener list before the session is torn down and before
        // it is destroyed itself.
        ArrangementNotifier::removeMixControlListener (&fades);
        AutomationEditingTest::TearDown();
    }
    FadeRecorder fades;
};

TEST_F (CrossfadeMenuTest, SCurveInAFadeInPostsTheMixBeforeTheSong)
{
    setZoom (0.05);
    addAudioSongsToMix (4, 120.0, 24, 4);
    auto* box = view->getMixBoundingBox();
    // With no mix selected the transition box goes away and cannot catch the right-click on the
    // clip; the call below applies that at once.
    box->selectMix (-1);
    view->getTopContainer()->updateTransitionBoxVisibility();
    auto& c = *clip (3);
    viewport.setViewPosition (c.getX(), 0);
    paint (c);
    auto lane = arrangement->getAutomationPath (3, AutomationType::crossfades);
    ASSERT_NE (lane, nullptr);
    ASSERT_TRUE (lane->isVisible());

    // A spot on the fade-in curve a little into the clip.
    juce::Point<int> spot;
    juce::Point<float> nearest;
    // Searches column 20 downwards for a row less than one pixel from the curve, because hitTest
    // may also accept points further off. The origin means nothing found yet, which cannot be
    // confused with a hit, whose x is 20.
    for (int y = 2; y < c.getHeight() - 2 && spot.isOrigin(); ++y)
        if (lane->hitTest ({ 20.0f, (float) y }, nearest) && std::abs (nearest.y - (float) y) < 1.0f)
            spot = { 20, y };
    ASSERT_FALSE (spot.isOrigin()) << "no crossfade drawn";

    juce::StringArray subMenuTexts;
    juce::String subMenuName;
    // The submenu is read inside the script, while the menu that owns it still exists.
    dialogs->menuScript = [&] (juce::PopupMenu& menu) {
        for (auto& e : entriesOf (menu))
            if (e.subMenu != nullptr)
            {
                subMenuName = e.text;
                subMenuTexts = textsOf (entriesOf (*e.subMenu));
            }
        // The fade type is added to a base id, so this picks type 4, the last number in the
        // recorded message.
        return AutomationController::fadeTypeBase + 4;
    };
    rightClick (c, spot);
    EXPECT_EQ (subMenuName, "Fade In");
    EXPECT_EQ (subMenuTexts, juce::StringArray ({ "Constant Power", "Constant Gain", "S-Curve", "No Dip", "Fast Cut",
                                                  "Medium Cut", "Slow Cut", "None" }));
    // The choice is posted, so it arrives only when the message loop runs.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! fades.fades.isEmpty(); }, 2000));
    // Song 3 fades in during mix 2, the one between songs 2 and 3, so the message names mix 2,
    // then 0 for a fade-in, then type 4.
    EXPECT_EQ (fades.fades.getFirst(), juce::Array<int> ({ 2, 0, 4 }));
}
