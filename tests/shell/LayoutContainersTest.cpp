/*
 * Pins down the geometry, painting and behaviour of the containers around the library, playlist
 * and preview controls, and of a small yes/no choice. Layout is compared with exact pixel
 * rectangles, painting with single pixels of snapshots, and behaviour with simulated clicks and
 * drags. State that changes through messages is read after draining the queue. The preview button
 * is driven in three ways: by a direct song count, by the shared Timebase, and by an arrangement
 * that the panel listens to.
 */
#include "editor/MixControls.h"
#include "panes/LibraryView.h"
#include "panes/MixVaultView.h"
#include "panes/PlaylistTabbedComponent.h"
#include "panes/PlaylistView.h"
#include "editor/ControlPanelHolder.h"
#include "panes/PlaylistViewHolder.h"
#include "shell/SongInfoSaveChoice.h"
#include "panes/TopContainer.h"
#include "shell/brevandTabbedComponent.h"
#include "support/GuiDriver.h"
#include "support/TestEnvironment.h"
#include "timebase/Timebase.h"

#include <gtest/gtest.h>

using testing_support::colourDistance;
using testing_support::GuiDriver;

TEST (TopContainer, ChildrenAccessorsAndDefaultLayout)
{
    TopContainer top;
    // The size comes from the constructor, as nothing here sets it; the pixel positions below
    // depend on it.
    EXPECT_EQ (top.getBounds(), juce::Rectangle<int> (0, 0, 920, 392));
    auto* tabs = top.getLibraryTabs();
    EXPECT_EQ (tabs->getTabNames(), juce::StringArray ({ "Library", "Zir Odove" }));
    EXPECT_EQ (tabs->getCurrentTabIndex(), 0);
    EXPECT_EQ (tabs->getTabBackgroundColour (1), juce::Colour (0xffd3d3d3));

    ASSERT_NE (top.getLibraryView(), nullptr);
    ASSERT_NE (top.getMixVaultView(), nullptr);
    ASSERT_NE (top.getPlaylistView(), nullptr);
    ASSERT_NE (top.getRecordPlaylistButton(), nullptr);
    ASSERT_NE (top.getAddSongsButton(), nullptr);
    ASSERT_NE (top.getControlPanelHolder(), nullptr);
    EXPECT_EQ (top.getLibraryView()->getTabbedComponent(), tabs);
    EXPECT_EQ (top.getMixVaultView()->getTabbedComponent(), tabs);
    EXPECT_EQ (top.getPlaylistView()->getTabbedComponent(), top.getPlaylistPanel());
    EXPECT_EQ (top.getRecordPlaylistButton()->getTooltip(), "Record Playlist to File");
    EXPECT_EQ (top.getBar()->getName(), "horizontalResizer bar");

    // Rows reach the captions through the tabbed components.
    top.getMixVaultView()->refreshFromLibrary(); // no library: nothing changes
    EXPECT_EQ (tabs->getTabNames()[1], "Zir Odove");

    // The panel ends flush with the bottom of the container: 333 + 59 = 392.
    EXPECT_EQ (top.getControlPanelHolder()->getBounds(), juce::Rectangle<int> (10, 333, 899, 59));
    EXPECT_EQ (top.getBar()->getWidth(), 8);
    EXPECT_EQ (top.getBar()->getY(), 41);
    EXPECT_EQ (tabs->getY(), 10);
    // The 79 pixels are 10 above the tabs, 59 for the control panel and 10 between them: the tabs
    // end at 10 + 313 = 323 and the panel starts at 333.
    EXPECT_EQ (tabs->getHeight(), 392 - 79);

    const auto snap = top.createComponentSnapshot (top.getLocalBounds());
    EXPECT_EQ (snap.getPixelAt (3, 3).getAlpha(), 0) << "the container paints nothing itself";
    EXPECT_EQ (snap.getPixelAt (460, 360).getAlpha(), 255) << "control panel";
    EXPECT_EQ (snap.getPixelAt (top.getPlaylistPanel()->getX() + 20, 100).getAlpha(), 255) << "playlist panel";
}

TEST (TopContainer, BarDragKeepsTheLimits)
{
    TopContainer top;
    ASSERT_NE (GuiDriver::show (top), nullptr);
    // Shares are measured against the width inside the margins, 920 - 20 = 900, and not against
    // the full width.
    const int margin = 10, laidOut = 920 - 2 * margin;
    // Until the first layout after construction the bar sits where step 3 puts it.
    EXPECT_EQ (top.getBar()->getX(), 445);
    // The slack of 0.002 is 1.8 pixels of 900, enough for rounding to whole pixels. In pixels the
    // library may take about 360 to 603 and the playlist about 297 to 603.
    auto check = [&] (const char* when) {
        const double library = top.getLibraryTabs()->getWidth() / (double) laidOut;
        const double playlist = top.getPlaylistPanel()->getWidth() / (double) laidOut;
        EXPECT_GE (library, 0.4 - 0.002) << when;
        EXPECT_LE (library, 0.67 + 0.002) << when;
        EXPECT_GE (playlist, 0.33 - 0.002) << when;
        EXPECT_LE (playlist, 0.67 + 0.002) << when;
        EXPECT_EQ (top.getBar()->getWidth(), 8) << when;
        EXPECT_EQ (top.getBar()->getX(), top.getLibraryTabs()->getRight()) << when;
    };
    GuiDriver driver (top);
    const auto startX = top.getBar()->getX();
    // Computed on demand, because the second drag has to start where the first one left the bar.
    auto barCentre = [&] { return top.getBar()->getBounds().getCentre(); };
    driver.drag (barCentre(), barCentre().withX (5));
    check ("dragged far left");
    EXPECT_LT (top.getBar()->getX(), startX) << "the drag moved it";
    EXPECT_NEAR (top.getLibraryTabs()->getWidth() / (double) laidOut, 0.4, 0.003);
    // With the playlist at its minimum of 297 pixels and the bar at 8, the library gets 900 - 297
    // - 8 = 595, a share of about 0.661. That is still under its own maximum of 0.67, so the
    // playlist's limit is the one that counts.
    driver.drag (barCentre(), barCentre().withX (915));
    check ("dragged far right");
    // The playlist's minimum stops it first: 33 % of the width and the bar remain.
    EXPECT_NEAR (top.getPlaylistPanel()->getWidth() / (double) laidOut, 0.33, 0.003);
}

TEST (PlaylistViewHolder, StripLineAndRecordButtonArt)
{
    PlaylistViewHolder holder;
    EXPECT_EQ (holder.getBounds(), juce::Rectangle<int> (0, 0, 420, 362));
    // The strip takes the top 32 pixels and the playlist the rest: 32 + 330 = 362.
    EXPECT_EQ (holder.getPlaylistView()->getBounds(), juce::Rectangle<int> (0, 32, 420, 330));
    EXPECT_EQ (holder.getRecordButton()->getBounds(), juce::Rectangle<int> (1, 3, 113, 24));
    EXPECT_EQ (holder.getPlaylistView()->getName(), "playlist");

    const auto snap = holder.createComponentSnapshot (holder.getLocalBounds());
    EXPECT_EQ (snap.getPixelAt (300, 15), juce::Colours::white);
    // The expected colour is halfway between 0x7f and 0xff, about 0xbf per channel, so the line
    // covers this pixel row by half. The row, 31, is the last one of the strip.
    EXPECT_LT (colourDistance (snap.getPixelAt (300, 31), juce::Colour (0xff7f7f7f).interpolatedWith (juce::Colours::white, 0.5f)), 12)
        << "one grey line under the strip";
    EXPECT_EQ (snap.getPixelAt (0, 20), juce::Colours::white) << "the other sides fall outside";
    EXPECT_LT (colourDistance (snap.getPixelAt (16, 15), juce::Colour (210, 30, 30)), 60) << "record art";
}

namespace
{
// Deletes the play head after the panel that listens to it, as shutdown does.
struct TimebaseAfterwards
{
    ~TimebaseAfterwards() { Timebase::deleteInstance(); }
};
} // namespace

TEST (ControlPanelHolder, PreviewButtonFollowsSongsAndPreviewing)
{
    // Locals are destroyed in reverse order, so this one has to be declared before the panel for
    // the Timebase to outlive it.
    const TimebaseAfterwards deleteTimebaseLast;
    ControlPanelHolder panel;
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 700, 50));
    auto* button = panel.getPreviewButton();
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (620, 9, 80, 32));
    // The controls start 3 pixels outside the panel and end at -3 + 619 = 616, 4 short of the
    // button at 620.
    EXPECT_EQ (panel.getMixControls()->getBounds(), juce::Rectangle<int> (-3, 0, 619, 50));
    EXPECT_EQ (button->getTooltip(), "Preview Selected Mix");
    EXPECT_FALSE (button->isEnabled()) << "no arrangement yet: nothing to preview";

    // Two songs are the least that can be previewed. Going back from 2 to 1 shows that the button
    // is also switched off again, not just on.
    for (auto [songs, enabled] : { std::pair (0, false), std::pair (1, false), std::pair (2, true), std::pair (1, false), std::pair (5, true) })
    {
        panel.updatePreviewButton (songs);
        EXPECT_EQ (button->isEnabled(), enabled) << songs << " songs";
    }

    // Taken before previewing starts, so that the same pixel of the button can be compared in both
    // states.
    const auto normalSnap = panel.createComponentSnapshot (panel.getLocalBounds());
    Timebase::getInstance()->setPreviewing (true);
    EXPECT_FALSE (button->getToggleState()) << "follows by the change message";
    testing_support::drainMessages (50);
    EXPECT_TRUE (button->getToggleState());
    const auto toggledSnap = panel.createComponentSnapshot (panel.getLocalBounds());
    // The pressed art is lit in the accent blue.
    EXPECT_LT (colourDistance (toggledSnap.getPixelAt (660, 14), juce::Colour (3, 158, 220)), 90);
    EXPECT_GT (colourDistance (normalSnap.getPixelAt (660, 14), juce::Colour (3, 158, 220)), 150);

    Timebase::getInstance()->setPreviewing (false);
    testing_support::drainMessages (50);
    EXPECT_FALSE (button->getToggleState());

    // Panel: rounded corners, gradient fill, black outline.
    EXPECT_EQ (normalSnap.getPixelAt (0, 0).getAlpha(), 0);
    const auto fill = normalSnap.getPixelAt (612, 4);
    EXPECT_EQ (fill.getAlpha(), 255);
    EXPECT_GT (fill.getBlue(), fill.getRed());
}

TEST (ControlPanelHolder, ClickTogglesThePreviewButton)
{
    const TimebaseAfterwards deleteTimebaseLast;
    ControlPanelHolder panel;
    // Two songs enable the button; a disabled one would ignore the click.
    panel.updatePreviewButton (2);
    ASSERT_NE (GuiDriver::show (panel), nullptr);
    GuiDriver (panel).click (panel.getPreviewButton()->getBounds().getCentre());
    EXPECT_TRUE (panel.getPreviewButton()->getToggleState());
}

namespace
{
// An owner window holding a choice; `choose` runs it modally and clicks one
// button once the loop runs. Returns whether the loop ended by the choice.
struct ChoiceWindow
{
    explicit ChoiceWindow (bool showToggle) : choice (&owner, showToggle)
    {
        owner.setSize (400, 60);
        owner.addAndMakeVisible (choice);
    }

    // Shows the owner, queues the click and then blocks in the modal loop, whose message dispatch
    // is what lets the timers fire. It returns false if the owner cannot be shown or if the loop
    // ends with a result other than 0, such as the -1 of the timeout.
    bool choose (juce::Button& target)
    {
        if (GuiDriver::show (owner) == nullptr)
            return false;
        // The 5 second callback can still be pending when this method has returned and the window
        // is gone; the safe pointers turn null then. The buttons passed in belong to `choice`, so
        // the null check on `button` covers the captured `this` as well.
        juce::Component::SafePointer<juce::Component> button (&target), window (&owner);
        juce::Timer::callAfterDelay (100, [this, button] {
            if (button != nullptr)
                GuiDriver (choice).click (choice.getLocalPoint (button, button->getLocalBounds().getCentre()));
        });
        juce::Timer::callAfterDelay (5000, [window] { // a failure, never a hang
            if (window != nullptr && window->isCurrentlyModal())
                window->exitModalState (-1);
        });
        // Yes and No both end the loop with 0; which one it was has to be asked of
        // wasYesClicked().
        return owner.runModalLoop() == 0;
    }

    // Declared before `choice`, which is given its address: the owner is built first and destroyed
    // last.
    juce::Component owner;
    SongInfoSaveChoice choice;
};
} // namespace

TEST (SongInfoSaveChoice, YesNoAndTheHiddenToggle)
{
    {
        ChoiceWindow w (false);
        auto& choice = w.choice;
        EXPECT_EQ (choice.getBounds().getWidth(), 360);
        // The buttons are set against the right edge: Yes ends at 278, No starts 10 pixels later
        // and ends at 288 + 72 = 360, the full width.
        EXPECT_EQ (choice.getYesButton().getBounds(), juce::Rectangle<int> (203, 0, 75, 24));
        EXPECT_EQ (choice.getNoButton().getBounds(), juce::Rectangle<int> (288, 0, 72, 24));
        EXPECT_FALSE (choice.getRememberToggle().isVisible());
        EXPECT_FALSE (choice.getYesButton().getWantsKeyboardFocus());
        EXPECT_TRUE (choice.getNoButton().getWantsKeyboardFocus());
        EXPECT_FALSE (choice.wasYesClicked());

        EXPECT_TRUE (w.choose (choice.getYesButton()));
        EXPECT_FALSE (w.owner.isVisible());
        EXPECT_TRUE (choice.wasYesClicked());
        EXPECT_FALSE (choice.shouldRememberChoice()) << "hidden toggle keeps its false";
    }
    {
        // A fresh window for No, so that the answer from the first block cannot carry over.
        ChoiceWindow w (false);
        EXPECT_TRUE (w.choose (w.choice.getNoButton()));
        EXPECT_FALSE (w.owner.isVisible());
        EXPECT_FALSE (w.choice.wasYesClicked());
    }
}

TEST (SongInfoSaveChoice, ToggleOnlyToggles)
{
    juce::Component owner;
    owner.setSize (400, 60);
    SongInfoSaveChoice choice (&owner, true);
    owner.addAndMakeVisible (choice);
    // Shown without a modal loop, since a click on the toggle is not meant to end anything: the
    // owner stays visible and no answer is recorded.
    ASSERT_NE (GuiDriver::show (owner), nullptr);
    ASSERT_TRUE (choice.getRememberToggle().isVisible());
    GuiDriver (choice).click (choice.getRememberToggle().getBounds().getCentre());
    EXPECT_TRUE (choice.shouldRememberChoice());
    EXPECT_TRUE (owner.isVisible());
    EXPECT_FALSE (choice.wasYesClicked());
}

#include "mix/EditTestSupport.h"

namespace
{
class ControlPanelWithArrangement : public edit_testing::SessionTest
{
};
} // namespace

TEST_F (ControlPanelWithArrangement, PreviewButtonFollowsTheArrangementsSongs)
{
    ControlPanelHolder panel;
    // The arrangement belongs to the fixture and outlives the local panel, so the listener has to
    // be removed again at the end of the test, before the panel is destroyed.
    arrangement->addListener (&panel);
    // Songs that are only in the library do not count; the button stays off until the arrangement
    // has two.
    const auto ids = addLibrarySongs (2);
    EXPECT_FALSE (panel.getPreviewButton()->isEnabled());

    addToPlaylist (0, { ids[0] });
    EXPECT_FALSE (panel.getPreviewButton()->isEnabled()) << "one song: no transition";
    addToPlaylist (1, { ids[1] });
    EXPECT_TRUE (panel.getPreviewButton()->isEnabled());
    // Takes the second song out again. The count drops from 2 to 1, and the panel has to hear of a
    // removal just as it does of an addition.
    ASSERT_TRUE (undo());
    deliver();
    EXPECT_EQ (arrangement->getNumSongs(), 1);
    EXPECT_FALSE (panel.getPreviewButton()->isEnabled());
    arrangement->removeListener (&panel);
}
