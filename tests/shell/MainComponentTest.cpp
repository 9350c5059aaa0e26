/*
 * Drives the main component inside a real window and checks its layout, commands, tooltips and
 * zoom. The fixture builds the window and its services before each test, and commands are put
 * straight to their target with performOn and describe. Several tests destroy the window and make
 * it again to see what was kept in the settings, after which the component has to be fetched anew.
 * Two plain tests cover the free functions for window size limits and for the wheel step, and the
 * last test then sends wheel events through the window's peer.
 */
#include "editor/ArrangementView.h"
#include "editor/Transport.h"
#include "shell/MainWindowTestSupport.h"
#include "panes/TopContainer.h"
#include "support/GuiDriver.h"
#include "support/MainPanesAccess.h"

using main_window_testing::MainWindowTest;

namespace
{
// Whole rectangles are given only for the parts of the bottom strip. The viewport and the resizer
// bar have just their horizontal values here, because their heights are checked relative to each
// other in the test.
struct Bounds
{
    int w, h;
    juce::Rectangle<int> transport, slider, plus, minus;
    int viewportX, viewportWidth, resizerX, resizerWidth;
};

// The layout table worked out by hand for two sizes.
const Bounds boundsTable[] = {
    { 860, 600, { 220, 525, 421, 65 }, { 19, 525, 178, 18 }, { 193, 525, 20, 16 }, { 3, 525, 20, 16 }, 9, 839, 22, 817 },
    { 1000, 680, { 290, 605, 421, 65 }, { 21, 605, 207, 18 }, { 224, 605, 20, 16 }, { 5, 605, 20, 16 }, 11, 976, 25, 950 },
};
} // namespace

TEST_F (MainWindowTest, BoundsFollowTheLayoutTable)
{
    auto& main = mainComponent();
    for (const auto& b : boundsTable)
    {
        SCOPED_TRACE (juce::String (b.w) + " x " + juce::String (b.h));
        main.setSize (b.w, b.h);
        EXPECT_EQ (main.getTransport()->getBounds(), b.transport);
        EXPECT_EQ (main.getZoomSlider().getBounds(), b.slider);
        EXPECT_EQ (main.getPlusLabel().getBounds(), b.plus);
        EXPECT_EQ (main.getMinusLabel().getBounds(), b.minus);

        const auto top = main.getTopContainer()->getBounds();
        const auto bar = main.getResizerBar()->getBounds();
        const auto view = main.getViewport().getBounds();
        EXPECT_EQ (top.getX(), 0);
        EXPECT_EQ (top.getWidth(), b.w);
        EXPECT_EQ (view.getX(), b.viewportX);
        EXPECT_EQ (view.getWidth(), b.viewportWidth);
        EXPECT_EQ (bar.getX(), b.resizerX);
        EXPECT_EQ (bar.getWidth(), b.resizerWidth);

        // Stacked in (0, 0, W, H - 85): the bar keeps 8 pixels, the others share the rest in their limits.
        const int area = b.h - 85;
        EXPECT_EQ (top.getY(), 0);
        EXPECT_EQ (bar.getY(), top.getBottom());
        EXPECT_EQ (bar.getHeight(), 8);
        EXPECT_EQ (view.getY(), bar.getBottom());
        EXPECT_EQ (view.getBottom(), area);
        // With a height of 600 the area is 515, and 0.40 of that is 206, so the top container may
        // not be lower than 205. The 1 taken off leaves room for rounding.
        EXPECT_GE (top.getHeight(), juce::roundToInt (0.40 * area) - 1);
        EXPECT_GE (view.getHeight(), juce::roundToInt (0.30 * area) - 1);

        auto* timeline = main.getArrangementView();
        EXPECT_EQ (timeline->getWidth(), view.getWidth()) << "no clips: the viewport's width";
        EXPECT_EQ (timeline->getHeight(), view.getHeight() - 16);
    }
}

TEST (WindowSizeLimits, FollowTheSmallestWorkArea)
{
    using Areas = juce::Array<juce::Rectangle<int>>;
    // The results come back through these four references. Packing them into a Rectangle merely
    // lets one comparison check all four and print them together.
    int minW, minH, maxW, maxH;
    getWindowSizeLimits (Areas { juce::Rectangle<int> (0, 0, 900, 600) }, minW, minH, maxW, maxH);
    EXPECT_EQ (juce::Rectangle<int> (minW, minH, maxW, maxH), juce::Rectangle<int> (860, 600, 900, 600));
    // The smaller area rules although it is not the first. Being 800 x 500, it is also below the
    // usual minimum of 860 x 600, so the minimum shrinks with it and the window has a single
    // possible size.
    getWindowSizeLimits (Areas { juce::Rectangle<int> (0, 0, 1920, 1080), juce::Rectangle<int> (1920, 0, 800, 500) }, minW, minH, maxW, maxH);
    EXPECT_EQ (juce::Rectangle<int> (minW, minH, maxW, maxH), juce::Rectangle<int> (800, 500, 800, 500));
    // With no display at all the usual minimum stays and 8192 is the upper limit in both
    // directions.
    getWindowSizeLimits (Areas(), minW, minH, maxW, maxH);
    EXPECT_EQ (juce::Rectangle<int> (minW, minH, maxW, maxH), juce::Rectangle<int> (860, 600, 8192, 8192));
}

TEST_F (MainWindowTest, EveryPaneIsThereAndTheBackgroundIsDrawn)
{
    auto& main = mainComponent();
    EXPECT_EQ (window->getContentComponent(), &main);
    EXPECT_NE (testing_support::topContainerOf (main)->getLibraryView(), nullptr);
    EXPECT_NE (testing_support::topContainerOf (main)->getMixVaultView(), nullptr);
    EXPECT_NE (testing_support::topContainerOf (main)->getPlaylistView(), nullptr);
    EXPECT_NE (testing_support::topContainerOf (main)->getControlPanelHolder(), nullptr);
    EXPECT_EQ (main.getViewport().getViewedComponent(), main.getArrangementView());
    EXPECT_EQ (main.getZoomSlider().getName(), "zoom slider");
    EXPECT_EQ (main.getResizerBar()->getName(), "verticalResizerBar");
    EXPECT_EQ (main.getZoomSlider().getTooltip(), "Zoom Waveform Display");
    EXPECT_EQ (main.getPlusLabel().getTooltip(), "Zoom In Completely");
    EXPECT_EQ (main.getMinusLabel().getTooltip(), "Zoom Out Completely");

    const auto image = main.createComponentSnapshot (main.getLocalBounds());
    const auto pixel = image.getPixelAt (main.getWidth() - 250, main.getHeight() - 20);
    EXPECT_GT (pixel.getBlue(), pixel.getRed() + 20) << "the dark blue background panel";
    EXPECT_LT (pixel.getBrightness(), 0.6f);
}

TEST_F (MainWindowTest, DispatchTable)
{
    auto& main = mainComponent();
    // Runs each id in the range for real, not just a lookup. A false result matters as much as a
    // true one, since it tells JUCE that this target did not handle the command.
    for (int id = 8192; id <= 8230; ++id)
    {
        const bool listed = juce::Array<int> { 8200, 8201, 8209, 8214, 8215, 8222, 8223, 8224, 8225, 8226, 8227,
                                               8228, 8229, 8230 }
                                .contains (id);
        if (id == 8200 || id == 8229)
            dialogs->questionAnswers = { 1 }; // cancelled confirmation where one is asked
        EXPECT_EQ (performOn (main, id), listed) << id;
    }

    // Transport: start, then stop all.
    auto* timebase = Timebase::getInstance();
    // The loop above has also run the playback commands, so the play head is put into a known
    // state first.
    timebase->setPlaying (false);
    EXPECT_TRUE (performOn (main, AppCommands::startMixPlayback));
    EXPECT_TRUE (timebase->isPlaying());
    EXPECT_TRUE (performOn (main, AppCommands::stopAllPlayback));
    EXPECT_FALSE (timebase->isPlaying());

    // "Add Songs to Library..." asks for audio files; "Delete Offline Songs" asks first.
    ASSERT_FALSE (dialogs->fileRequests.empty());
    EXPECT_EQ (dialogs->fileRequests.back().title, "Choose files to Import");
    EXPECT_TRUE (dialogs->fileRequests.back().allowMultiple);
    // The request and the question were recorded while the loop ran. The ASSERT must come first,
    // because back() on an empty list is undefined.
    ASSERT_FALSE (dialogs->questions.empty());
    EXPECT_EQ (dialogs->questions.back().title, "Confirm Delete");
}

TEST_F (MainWindowTest, RecordButtonAndRecordCommandFollowThePlaylist)
{
    auto& main = mainComponent();
    auto* record = main.getRecordPlaylistButton();
    ASSERT_NE (record, nullptr);
    EXPECT_FALSE (record->isEnabled());
    EXPECT_FALSE (isActive (describe (main, AppCommands::recordMix)));

    makeUnsavedChange();
    EXPECT_TRUE (record->isEnabled());
    EXPECT_TRUE (isActive (describe (main, AppCommands::recordMix)));

    // Emptied by an undo: both off again.
    EXPECT_TRUE (performOn (sessionDocument(), AppCommands::undo));
    // The undo went to the session document, not to the main component. Button and command are
    // read only after deliver(), and the ASSERT makes sure that the playlist really is empty
    // before they are judged.
    deliver();
    ASSERT_EQ (arrangement->getNumSongs(), 0);
    EXPECT_FALSE (record->isEnabled());
    EXPECT_FALSE (isActive (describe (main, AppCommands::recordMix)));
}

TEST_F (MainWindowTest, TooltipsToggleTwiceAndAreStored)
{
    auto& main = mainComponent();
    EXPECT_TRUE (main.areTooltipsOn()) << "on by default";
    EXPECT_TRUE (isTicked (describe (main, AppCommands::toggleTooltips)));

    // One toggle has to show in three places: the component's own state, the stored setting and
    // the tick of the menu command.
    EXPECT_TRUE (performOn (main, AppCommands::toggleTooltips));
    EXPECT_FALSE (main.areTooltipsOn());
    EXPECT_FALSE (Settings::getTooltipsEnabled());
    EXPECT_FALSE (isTicked (describe (main, AppCommands::toggleTooltips)));

    EXPECT_TRUE (performOn (main, AppCommands::toggleTooltips));
    EXPECT_TRUE (main.areTooltipsOn());
    EXPECT_TRUE (Settings::getTooltipsEnabled());

    // Off at start-up: no tooltip window, not ticked.
    Settings::setTooltipsEnabled (false);
    // The old window must be gone before makeWindow(), which would otherwise build the second one
    // while the first still exists. From here on the reference main is dangling, so
    // mainComponent() is called again.
    window.reset();
    makeWindow();
    EXPECT_FALSE (mainComponent().areTooltipsOn());
    EXPECT_FALSE (isTicked (describe (mainComponent(), AppCommands::toggleTooltips)));
}

TEST_F (MainWindowTest, PlusAndMinusLabelsAndZoomRestoredAfterRestart)
{
    auto& main = mainComponent();
    testing_support::GuiDriver driver (main);
    driver.click (main.getPlusLabel().getBounds().getCentre());
    EXPECT_DOUBLE_EQ (main.getZoomSlider().getValue(), 0.995);
    driver.click (main.getMinusLabel().getBounds().getCentre());
    EXPECT_DOUBLE_EQ (main.getZoomSlider().getValue(), 0.0);
    driver.click (main.getTopContainer()->getBounds().getCentre());
    EXPECT_DOUBLE_EQ (main.getZoomSlider().getValue(), 0.0) << "a click elsewhere changes nothing";

    main.getZoomSlider().setValue (0.437);
    // The zoom factor has to be in the settings by the time the window is destroyed. The new
    // window then starts from it.
    window.reset();
    EXPECT_DOUBLE_EQ (Settings::getArrangementZoomFactor(), 0.437);
    makeWindow();
    EXPECT_DOUBLE_EQ (mainComponent().getZoomSlider().getValue(), 0.437);
}

TEST (WheelRule, StepsOfFifteenPercentAtLeastOneInterval)
{
    struct Case
    {
        double value;
        float dx, dy;
        double expected;
    };
    // A full turn is 0.15 * 0.995 = 0.14925, so 0.5 becomes 0.64925, snapped to 0.649, or 0.35075,
    // snapped to 0.351. In the fourth row both directions point up, and a sum of the two would end
    // near 0.8. The smallest step of one interval holds for real turns only: the last row, with no
    // turn, stays put.
    const Case cases[] = {
        { 0.5, 0.0f, 1.0f, 0.649 },     // 0.15 of 0.995 up, snapped to the interval
        { 0.5, 0.0f, -1.0f, 0.351 },
        { 0.5, 1.0f, 0.0f, 0.351 },     // horizontal turns count negated
        { 0.5, -1.0f, 1.0f, 0.649 },    // a horizontal increment wins over the vertical one
        { 0.9, 0.0f, 1.0f, 0.995 },     // clamped
        { 0.0, 0.0f, -1.0f, 0.0 },
        { 0.5, 0.0f, 0.001f, 0.501 },   // a tiny turn still steps one interval
        { 0.5, 0.0f, -0.001f, 0.499 },
        { 0.5, 0.0f, 0.0f, 0.5 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (wheelSliderValue (c.value, 0.0, 0.995, 0.001, c.dx, c.dy), c.expected, 1e-9)
            << c.value << " " << c.dx << " " << c.dy;
}

TEST_F (MainWindowTest, WheelOverAChildMovesTheZoomSliderOverTheSliderOnlyItsOwnWay)
{
    auto& main = mainComponent();
    auto& slider = main.getZoomSlider();
    slider.setValue (0.5);
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);

    const auto wheelAt = [&] (juce::Component& c, float dy) {
        // A vertical turn only, neither reversed, smooth nor inertial.
        juce::MouseWheelDetails wheel { 0.0f, dy, false, false, false };
        // The event enters at the peer, as one from the system would, so JUCE itself finds the
        // component under the position. That position therefore has to be in the coordinates of
        // the peer's component.
        const auto at = peer->getComponent().getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at, juce::Time::currentTimeMillis(), wheel);
        testing_support::drainMessages (20);
    };

    wheelAt (main.getPlusLabel(), 1.0f);
    EXPECT_NEAR (slider.getValue(), 0.649, 1e-9);

    // Over the slider only the slider's own handling moves it: not the main component's 0.15 step as well.
    slider.setValue (0.5);
    wheelAt (slider, 0.05f);
    // The expected value comes from the rule checked in WheelRule. A second step on top of the
    // first would miss it by far more than the tolerance.
    const double once = wheelSliderValue (0.5, 0.0, 0.995, 0.001, 0.0f, 0.05f);
    EXPECT_NEAR (slider.getValue(), once, 1e-9) << "moved once, not twice";

    // Over another child (the transport bar) the main component moves it.
    slider.setValue (0.5);
    wheelAt (*main.getTransport(), -1.0f);
    EXPECT_NEAR (slider.getValue(), 0.351, 1e-9);
}
