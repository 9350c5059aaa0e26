/*
 * Checks the panel of transition controls in both directions. A choice made in a control travels
 * from the panel to the document, which is its listener, and becomes a single undoable edit of the
 * arrangement. A change in the arrangement comes back to the panel as a listener call and must
 * only update the controls, without posting another edit. Tests therefore act, deliver the pending
 * messages, and then compare the settings, the control texts and the name of the next undo step.
 * The cue has opposite signs on the two sides: the slider shows the negated cueAdjust.
 */
#include "editor/MixControls.h"
#include "editor/TransitionRules.h"
#include "mix/EditTestSupport.h"
#include "mix/MixTiming.h"
#include "shell/AppCommands.h"
#include "support/GuiDriver.h"
#include "support/CommandRecorder.h"

using testing_support::GuiDriver;

namespace
{
// Places a visible panel between the session's arrangement and its document, and records the
// command for customizing scratch effects instead of letting it open anything.
class TransitionPanelTest : public edit_testing::SessionTest
{
protected:
    // The base class comes first because the arrangement and the document must exist before the
    // panel can be connected to them.
    void SetUp() override
    {
        edit_testing::SessionTest::SetUp();
        commands.attach();
        panel = std::make_unique<MixControls>();
        arrangement->addListener (panel.get());
        panel->addListener (document.get());
        GuiDriver::show (*panel);
    }

    // Both listener links are cut while the panel, the arrangement and the document are all still
    // alive. Deleting the panel first would leave the arrangement with a dangling listener.
    void TearDown() override
    {
        panel->removeFromDesktop();
        arrangement->removeListener (panel.get());
        panel->removeListener (document.get());
        panel.reset();
        testing_support::CommandRecorder::detachAll();
        edit_testing::SessionTest::TearDown();
    }

    // Songs of the given bar counts, mix 0 selected.
    void addSongsOfBars (std::initializer_list<int> bars)
    {
        juce::OwnedArray<SongItem> items;
        // The running number gives each song its own name, also when a test adds songs in several
        // calls.
        for (int b : bars)
            items.add (new SongItem (-1, edit_testing::gridRecord ("song" + juce::String (nextSongNumber++), 120.0, b)));
        addToPlaylist (0, library->addSongs (items));
        // The last argument is the mix to select, and -1 there means none.
        arrangement->setSelectedMix (-1, -1, 0);
        deliver();
    }

    // What a choice in the combo's menu does.
    void choose (juce::ComboBox& combo, int id)
    {
        // The notification is asynchronous, so the panel hears of the choice only when the
        // messages are delivered.
        combo.setSelectedId (id, juce::sendNotificationAsync);
        deliver();
    }

    std::unique_ptr<MixControls> panel;
    testing_support::CommandRecorder commands { { AppCommands::customizeScratchFx } };
};
} // namespace

// A mix needs two neighbouring songs, so neither an empty playlist nor a single song gives the
// panel anything to act on.
TEST_F (TransitionPanelTest, WithFewerThanTwoSongsEverythingIsDisabledAndNothingPosts)
{
    EXPECT_FALSE (panel->isEnabled());
    EXPECT_EQ (panel->getMixSelector().getNumItems(), 0);
    EXPECT_EQ (panel->getShownMix(), -1);
    addSongsOfBars ({ 40 });
    EXPECT_FALSE (panel->isEnabled());
    const auto before = undoText();
    // setSelectedId also works on a disabled combo, so the panel itself has to ignore the choice.
    choose (panel->getMixPointCombo(), 4);
    choose (panel->getFadeInCombo(), 5);
    EXPECT_EQ (undoText(), before);

    // The second song creates the first mix, and the panel comes to life showing mix 0.
    addSongsOfBars ({ 40 });
    EXPECT_TRUE (panel->isEnabled());
    EXPECT_EQ (panel->getMixSelector().getNumItems(), 1);
    EXPECT_EQ (panel->getShownMix(), 0);
}

// The value 0 has its own named item in each list. It must be shown by that name when it comes
// from the arrangement and be stored as 0 when the item is chosen.
TEST_F (TransitionPanelTest, LastBarAndDropStandForZero)
{
    addSongsOfBars ({ 40, 40, 40 });
    store (0, [] (MixSettings& s) { s.mixPoint = 0.0; s.mixLength = 0.0; });
    EXPECT_EQ (panel->getMixPointCombo().getText(), "Last bar");
    EXPECT_EQ (panel->getMixLengthCombo().getText(), "Drop");

    // The ids of the ordinary items are the bar counts themselves, so id 4 stores 4.0.
    choose (panel->getMixPointCombo(), 4);
    EXPECT_EQ (undoText(), "Undo Mix Point Change");
    EXPECT_EQ (arrangement->getMixSettings (0).mixPoint, 4.0);
    choose (panel->getMixPointCombo(), MixControls::lastBarId);
    EXPECT_EQ (arrangement->getMixSettings (0).mixPoint, 0.0);

    choose (panel->getMixLengthCombo(), 1); // at mix point 0 the outgoing song has under 2 bars left
    EXPECT_EQ (arrangement->getMixSettings (0).mixLength, 1.0);
    choose (panel->getMixLengthCombo(), MixControls::dropId);
    EXPECT_EQ (arrangement->getMixSettings (0).mixLength, 0.0);
    EXPECT_EQ (panel->getMixLengthCombo().getText(), "Drop");
}

// "End of Song" is a length computed from the mix point, the cue and the beats left in the
// outgoing song. It is kept up to date when the next song starts later, and turns into a fixed
// length when the next song starts earlier.
TEST_F (TransitionPanelTest, EndOfSongReachesTheOutgoingSongsEndAndFreezesWhenTheNextSongComesEarlier)
{
    addSongsOfBars ({ 40, 40, 40 });
    const double tail = arrangement->getSongTailBeats (0);
    choose (panel->getMixLengthCombo(), MixControls::endOfSongId);
    auto s = arrangement->getMixSettings (0);
    // Compared with the rule's own function, because the length depends on the tail of the song
    // and need not be a whole number of bars from the list.
    EXPECT_EQ (s.mixLength, transition::endOfSongBars (s.mixPoint, s.cueAdjust, tail));
    EXPECT_EQ (panel->getMixLengthCombo().getText(), "End of Song");

    // A smaller mix point keeps "End of Song".
    choose (panel->getMixPointCombo(), 4);
    s = arrangement->getMixSettings (0);
    EXPECT_EQ (s.mixLength, transition::endOfSongBars (4.0, s.cueAdjust, tail));
    EXPECT_EQ (panel->getMixLengthCombo().getText(), "End of Song");

    // A larger one freezes the length where it was.
    const double frozen = s.mixLength;
    // With 12 bars instead of 4 the next song starts earlier. The length keeps its value, so the
    // transition no longer reaches the end and the combo must not claim that it does.
    choose (panel->getMixPointCombo(), 12);
    s = arrangement->getMixSettings (0);
    EXPECT_EQ (s.mixPoint, 12.0);
    EXPECT_EQ (s.mixLength, frozen);
    EXPECT_NE (panel->getMixLengthCombo().getText(), "End of Song");

    // The cue slider: right keeps "End of Song", left freezes.
    choose (panel->getMixLengthCombo(), MixControls::endOfSongId);
    // Slider +8 is stored as cueAdjust -8, which starts the next song later, so the length is
    // computed again.
    panel->getCueSlider().setValue (8.0, juce::sendNotificationSync);
    deliver();
    s = arrangement->getMixSettings (0);
    EXPECT_EQ (s.cueAdjust, -8);
    EXPECT_EQ (s.mixLength, transition::endOfSongBars (12.0, -8, tail));
    EXPECT_EQ (panel->getMixLengthCombo().getText(), "End of Song");
    const double before = s.mixLength;
    // Slider -8 is stored as +8 and starts the next song earlier, so the length stays at the value
    // read just before.
    panel->getCueSlider().setValue (-8.0, juce::sendNotificationSync);
    deliver();
    s = arrangement->getMixSettings (0);
    EXPECT_EQ (s.cueAdjust, 8);
    EXPECT_EQ (s.mixLength, before);
    EXPECT_EQ (undoText(), "Undo Cue Adjust Change");
}

// The last item of this test is an action and not a sound: the combo has to fall back to the
// stored effect, here "None", and leave the undo history alone.
TEST_F (TransitionPanelTest, CustomizeScratchFxPostsNothingAndInvokesTheCommandForTheShownMix)
{
    addSongsOfBars ({ 40, 40, 40 });
    // Mix 1 is chosen because an index of 0 could also come from an unset value.
    arrangement->setSelectedMix (-1, 0, 1);
    deliver();
    const auto before = undoText();
    choose (panel->getScratchCombo(), MixControls::customizeScratchId);
    EXPECT_EQ (panel->getScratchCombo().getText(), "None");
    EXPECT_EQ (undoText(), before);
    EXPECT_EQ (commands.carried, juce::Array<int> ({ 1 }));
}

// The list offers sounds only. A sound chosen without a present effect gets the technique
// "Combo-1", while an existing effect keeps its technique and its bars.
TEST_F (TransitionPanelTest, ASoundOnAnEffectlessMixIsCombo1AndNoneIsIdOneWithTwoBars)
{
    addSongsOfBars ({ 40, 40, 40 });
    choose (panel->getScratchCombo(), 3); // "Fresh"
    auto s = arrangement->getMixSettings (0);
    EXPECT_EQ (s.scratchId, Mix::findScratchId ("Fresh", "Combo-1"));
    EXPECT_EQ (undoText(), "Undo Scratch Change");

    // Three bars differ from the two that "None" sets, so keeping and resetting the value can be
    // told apart.
    store (0, [] (MixSettings& x) { x.scratchId = Mix::findScratchId ("Bass", "Military"); x.scratchBars = 3.0; });
    EXPECT_EQ (panel->getScratchCombo().getText(), "Bass");
    choose (panel->getScratchCombo(), 4); // "Tone": the technique stays
    s = arrangement->getMixSettings (0);
    EXPECT_EQ (s.scratchId, Mix::findScratchId ("Tone", "Military"));
    EXPECT_EQ (s.scratchBars, 3.0);

    choose (panel->getScratchCombo(), 1); // "None"
    s = arrangement->getMixSettings (0);
    // "None" is stored as id 1, not as 0, and the bars go back to 2.
    EXPECT_EQ (s.scratchId, 1);
    EXPECT_EQ (s.scratchBars, 2.0);
}

// With the link on, the fade out is only a display of the fade in, so one choice has to change
// both types within one edit.
TEST_F (TransitionPanelTest, WithTheLinkOnAFadeInChoiceShowsInTheDisabledFadeOutAndIsOneStep)
{
    addSongsOfBars ({ 40, 40, 40 });
    store (0, [] (MixSettings& s) { s.crossfadeLink = true; s.fadeInType = 1; s.fadeOutType = 1; });
    EXPECT_FALSE (panel->getFadeOutCombo().isEnabled());
    choose (panel->getFadeInCombo(), 6);
    EXPECT_EQ (panel->getFadeOutCombo().getSelectedId(), 6);
    EXPECT_FALSE (panel->getFadeOutCombo().isEnabled());
    const auto s = arrangement->getMixSettings (0);
    EXPECT_EQ (s.fadeInType, 6);
    EXPECT_EQ (s.fadeOutType, 6);
    EXPECT_EQ (undoText(), "Undo Crossfades Change");
    ASSERT_TRUE (undo());
    deliver();
    // One undo takes back the change, and the next entry has another name, so no second crossfade
    // step was posted.
    EXPECT_EQ (arrangement->getMixSettings (0).fadeInType, 1);
    EXPECT_NE (undoText(), "Undo Crossfades Change");
}

TEST_F (TransitionPanelTest, TheLinkButtonCopiesTheFadeInTypeAndPostsOneEdit)
{
    addSongsOfBars ({ 40, 40, 40 });
    // Different types on the two sides show the direction of the copy: the fade out takes the 4 of
    // the fade in, not the other way round.
    store (0, [] (MixSettings& s) { s.crossfadeLink = false; s.fadeInType = 4; s.fadeOutType = 7; });
    ASSERT_TRUE (panel->getFadeOutCombo().isEnabled());
    GuiDriver driver (*panel);
    auto& link = panel->getLinkButton();
    // The driver works in the panel's coordinates, so the centre of the button is converted first.
    driver.click (panel->getLocalPoint (&link, link.getLocalBounds().getCentre()));
    deliver();
    const auto s = arrangement->getMixSettings (0);
    EXPECT_TRUE (s.crossfadeLink);
    EXPECT_EQ (s.fadeOutType, 4);
    EXPECT_FALSE (panel->getFadeOutCombo().isEnabled());
    EXPECT_EQ (undoText(), "Undo Crossfade Link Change");
}

TEST_F (TransitionPanelTest, BarItemsBeyondTheLimitsAreDisabled)
{
    // 10-bar songs leave room for 6 bars of mix point.
    addSongsOfBars ({ 10, 10, 10 });
    auto& point = panel->getMixPointCombo();
    // "Last bar" is a mix point of zero and fits within the limit; 4 lies below the 6 bars of
    // room, while 8 and 16 lie above it.
    EXPECT_TRUE (point.isItemEnabled (MixControls::lastBarId));
    EXPECT_TRUE (point.isItemEnabled (4));
    EXPECT_FALSE (point.isItemEnabled (8));
    EXPECT_FALSE (point.isItemEnabled (16));
    // The length list is limited separately, with "Drop" standing for a length of zero.
    auto& length = panel->getMixLengthCombo();
    EXPECT_TRUE (length.isItemEnabled (MixControls::dropId));
    EXPECT_TRUE (length.isItemEnabled (1));
    EXPECT_FALSE (length.isItemEnabled (16));
}

// Minus starts the next song earlier and so raises cueAdjust to 1, while the readout shows -1/32.
// Two clicks on plus then lead from 1 to -1, with the readout at +1/32.
TEST_F (TransitionPanelTest, TheCueButtonsStepAndTheReadoutFollows)
{
    addSongsOfBars ({ 40, 40, 40 });
    GuiDriver driver (*panel);
    auto& minus = panel->getCueMinusButton();
    driver.click (panel->getLocalPoint (&minus, minus.getLocalBounds().getCentre()));
    deliver();
    EXPECT_EQ (arrangement->getMixSettings (0).cueAdjust, 1);
    EXPECT_EQ (undoText(), "Undo Cue Adjust Change");
    EXPECT_EQ (panel->getCueValueLabel().getText(), "-1/32 Beat");
    auto& plus = panel->getCuePlusButton();
    driver.click (panel->getLocalPoint (&plus, plus.getLocalBounds().getCentre()));
    driver.click (panel->getLocalPoint (&plus, plus.getLocalBounds().getCentre()));
    deliver();
    EXPECT_EQ (arrangement->getMixSettings (0).cueAdjust, -1);
    EXPECT_EQ (panel->getCueValueLabel().getText(), "+1/32 Beat");
}

TEST_F (TransitionPanelTest, DraggingTheCueSliderUpdatesTheReadoutAndPostsOnceAtRelease)
{
    addSongsOfBars ({ 40, 40, 40 });
    const auto before = undoText();
    auto& slider = panel->getCueSlider();
    GuiDriver driver (*panel);
    const GuiDriver::PointerTurn turn;
    // The slider's own mapping gives the pixel for a value, so the drag starts on the thumb at 0
    // and does not depend on the layout.
    const auto from = panel->getLocalPoint (&slider, juce::Point<int> ((int) slider.getPositionOfValue (0.0), slider.getHeight() / 2));
    const auto to = panel->getLocalPoint (&slider, juce::Point<int> ((int) slider.getPositionOfValue (32.0), slider.getHeight() / 2));
    driver.move (from);
    driver.press (from);
    for (int i = 1; i <= 4; ++i)
        driver.press (from + (to - from) * i / 4);
    deliver();
    EXPECT_NE (panel->getCueValueLabel().getText(), "0");
    EXPECT_EQ (undoText(), before);
    // Halfway through the gesture only the readout has moved; the arrangement still holds the old
    // cue.
    EXPECT_EQ (arrangement->getMixSettings (0).cueAdjust, 0);
    driver.release (to);
    deliver();
    EXPECT_EQ (undoText(), "Undo Cue Adjust Change");
    // The value reached depends on the rounding to pixels, so the stored cue is compared with the
    // slider and not with a fixed 32.
    EXPECT_EQ (arrangement->getMixSettings (0).cueAdjust, -(int) slider.getValue());
    EXPECT_EQ (panel->getCueValueLabel().getText(), transition::cueAdjustText ((int) slider.getValue()));
    ASSERT_TRUE (undo());
    deliver();
    // A single undo returns to the earlier entry, so the drag steps were not posted one by one.
    EXPECT_EQ (undoText(), before);
}

TEST_F (TransitionPanelTest, WithNoMixSelectedTheFadeCombosActOnTheShownMix)
{
    addSongsOfBars ({ 40, 40, 40 });
    arrangement->setSelectedMix (-1, 0, 1);
    deliver();
    // Clears the selection. The panel goes on showing mix 1, and its controls must edit that mix.
    arrangement->setSelectedMix (-1, 1, -1);
    deliver();
    ASSERT_EQ (panel->getShownMix(), 1);
    store (1, [] (MixSettings& s) { s.crossfadeLink = false; });
    choose (panel->getFadeOutCombo(), 5);
    EXPECT_EQ (arrangement->getMixSettings (1).fadeOutType, 5);
    EXPECT_EQ (undoText(), "Undo Fade Out Change");
}

// Updating the controls must not look like a user's choice, or each change of the arrangement
// would come back as a new undo step.
TEST_F (TransitionPanelTest, ThePanelFollowsTheArrangementWithoutPostingEcho)
{
    addSongsOfBars ({ 40, 40, 40 });
    const auto before = undoText();
    store (0, [] (MixSettings& s) { s.mixPoint = 12.0; s.mixLength = 8.0; s.cueAdjust = 16; s.fadeInType = 7; });
    EXPECT_EQ (panel->getMixPointCombo().getText(), "12 bars");
    EXPECT_EQ (panel->getMixLengthCombo().getText(), "8 bars");
    EXPECT_EQ (panel->getCueSlider().getValue(), -16.0);
    // A cueAdjust of 16 is 16/32 of a beat, shown as a reduced fraction with the slider's sign.
    EXPECT_EQ (panel->getCueValueLabel().getText(), "-1/2 Beat");
    EXPECT_EQ (panel->getFadeInCombo().getSelectedId(), 7);
    EXPECT_EQ (undoText(), before);
}
