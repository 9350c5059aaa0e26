/*
 * Tests the scratch effect dialog in two ways: built directly to check its combos, readouts and
 * preview, and opened through the mix panel to check what a choice does to the mix. In the panel
 * tests a scripted answer stands in for the modal window, and its return value decides whether the
 * choice is applied. An applied choice reaches the model through the document, which listens to
 * the panel, so the tests deliver pending messages before they read the mix settings or the undo
 * text.
 */
#include "editor/MixControls.h"
#include "editor/ScratchFXOptions.h"
#include "mix/EditTestSupport.h"
#include "mix/MixTiming.h"
#include "support/GuiDriver.h"

using testing_support::GuiDriver;

namespace
{
class ScratchOptionsTest : public edit_testing::SessionTest
{
protected:
    void SetUp() override
    {
        edit_testing::SessionTest::SetUp();
        library->loadAtStartup(); // the scratch samples
        juce::OwnedArray<SongItem> items;
        for (int i = 0; i < 3; ++i)
            items.add (new SongItem (-1, edit_testing::gridRecord ("song" + juce::String (i), 120.0, 40)));
        addToPlaylist (0, library->addSongs (items));
        arrangement->setSelectedMix (-1, -1, 0);
        deliver();
        panel = std::make_unique<MixControls>();
        arrangement->addListener (panel.get());
        // The panel hears about the mix from the arrangement and reports edits to the document. It
        // is created after the songs were added, so the reload call below brings it up to date by
        // hand.
        panel->addListener (document.get());
        panel->arrangementReloaded();
    }

    void TearDown() override
    {
        // Both registrations hold a raw pointer, so they are undone while the panel, the
        // arrangement and the document still exist.
        arrangement->removeListener (panel.get());
        panel->removeListener (document.get());
        panel.reset();
        edit_testing::SessionTest::TearDown();
    }

    // The dialog as the user meets it: on screen, modal, its OK button reached through the peer.
    struct Host : public juce::Component
    {
        // The options component belongs to the caller and must outlive the host, which only
        // borrows it as a child.
        explicit Host (ScratchFXOptions& options) : content (options)
        {
            addAndMakeVisible (content);
            setSize (content.getWidth(), content.getHeight());
            GuiDriver::show (*this);
            // The modal callback runs later from the message loop, possibly after the host is
            // gone, so it holds its own share of the result instead of a pointer to the host. The
            // final false keeps JUCE from deleting the host, which lives on the stack.
            auto r = result;
            enterModalState (true, juce::ModalCallbackFunction::create ([r] (int value) { *r = value; }), false);
        }
        ~Host() override
        {
            if (isCurrentlyModal())
                exitModalState (0);
            removeChildComponent (&content);
        }
        void pressOk()
        {
            GuiDriver driver (*this);
            auto& ok = content.getOkButton();
            // The driver clicks in the host's coordinates, so the button's centre is converted
            // from its own. Draining afterwards lets the click and the modal callback run before
            // the result is read.
            driver.click (getLocalPoint (&ok, ok.getLocalBounds().getCentre()));
            testing_support::drainMessages (20);
        }
        ScratchFXOptions& content;
        // Stays 0, the same as a cancelled dialog, until the modal state ends with another value.
        std::shared_ptr<int> result = std::make_shared<int> (0);
    };

    std::unique_ptr<MixControls> panel;
};
} // namespace

TEST_F (ScratchOptionsTest, AnEffectlessMixShowsNoneAndCombo1WithTheControlsDisabled)
{
    ScratchFXOptions options (0, 1, 2.0);
    testing_support::drainMessages (20);
    EXPECT_EQ (options.getSoundCombo().getText(), "None");
    EXPECT_EQ (options.getTechniqueCombo().getText(), "Combo-1");
    EXPECT_FALSE (options.getTechniqueCombo().isEnabled());
    EXPECT_FALSE (options.getLengthSlider().isEnabled());
    EXPECT_FALSE (options.getVolumeSlider().isEnabled());
    EXPECT_FALSE (options.getPlayButton().isEnabled());
    EXPECT_EQ (options.getScratchId(), 1);

    options.getSoundCombo().setSelectedId (3, juce::sendNotificationAsync); // "Fresh"
    // The combo notifies asynchronously, so the controls are enabled only once the messages have
    // run.
    testing_support::drainMessages (20);
    EXPECT_TRUE (options.getTechniqueCombo().isEnabled());
    EXPECT_TRUE (options.getPlayButton().isEnabled());
    EXPECT_EQ (options.getScratchId(), Mix::findScratchId ("Fresh", "Combo-1"));
}

TEST_F (ScratchOptionsTest, TheReadoutsShowTheStartingValues)
{
    struct Case { double bars; const char* text; };
    // A bar has four beats here: 1.25 bars are 5 beats, shown as 1 bar and 1 beat.
    for (const auto& c : { Case { 0.25, "1 Beat" }, Case { 2.0, "2 Bars" }, Case { 1.25, "1 Bar, 1 Beat" } })
    {
        ScratchFXOptions options (0, Mix::findScratchId ("Bass", "Chirp"), c.bars);
        EXPECT_EQ (options.getLengthLabel().getText(), juce::String (c.text));
    }
    ScratchFXOptions options (0, Mix::findScratchId ("Bass", "Chirp"), 1.0);
    testing_support::drainMessages (20);
    EXPECT_EQ (options.getTechniqueCombo().getText(), "Chirp");
    EXPECT_EQ (options.getVolumeLabel().getText(), "0.0 dB");
    options.getVolumeSlider().setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (options.getVolumeLabel().getText(), "Off");
}

TEST_F (ScratchOptionsTest, OkPostsTheChoiceAndClosingOtherwiseChangesNothing)
{
    testing_support::ScopedScriptedDialogs dialogs;
    const auto before = edit_testing::dumpModel (false);
    // Returning 0 closes the dialog without OK, so the model dump must stay identical.
    dialogs->dialogScript = [] (juce::Component&, const Dialogs::DialogRequest&) { return 0; };
    panel->showScratchFxOptions (0);
    deliver();
    ASSERT_EQ (dialogs->dialogTitles.size(), 1u);
    EXPECT_EQ (dialogs->dialogTitles[0], "Scratch FX Options");
    EXPECT_EQ (edit_testing::dumpModel (false), before);

    dialogs->dialogScript = [] (juce::Component& content, const Dialogs::DialogRequest&) {
        auto& options = dynamic_cast<ScratchFXOptions&> (content);
        options.getSoundCombo().setSelectedId (2, juce::sendNotificationAsync); // "Bass"
        options.getTechniqueCombo().setSelectedId (5, juce::sendNotificationAsync); // "Military"
        options.getLengthSlider().setValue (1.5, juce::sendNotificationSync);
        // Both combo changes are still queued at this point; they must arrive before OK is
        // pressed.
        testing_support::drainMessages (20);
        Host host (options);
        host.pressOk();
        // The value is copied out before the local host is destroyed.
        return *host.result;
    };
    panel->showScratchFxOptions (0);
    deliver();
    const auto s = arrangement->getMixSettings (0);
    EXPECT_EQ (s.scratchId, Mix::findScratchId ("Bass", "Military"));
    EXPECT_EQ (s.scratchBars, 1.5);
    EXPECT_EQ (undoText(), "Undo Scratch Change");
    EXPECT_EQ (panel->getScratchCombo().getText(), "Bass");

    // OK without a change posts nothing.
    const auto after = undoText();
    dialogs->dialogScript = [] (juce::Component& content, const Dialogs::DialogRequest&) {
        Host host (dynamic_cast<ScratchFXOptions&> (content));
        host.pressOk();
        return *host.result;
    };
    ASSERT_TRUE (undo());
    ASSERT_TRUE (redo());
    deliver();
    panel->showScratchFxOptions (0);
    deliver();
    EXPECT_EQ (undoText(), after);
}

TEST_F (ScratchOptionsTest, ThePreviewStartsWhereTheChosenBarsRemainAndPlayStopsIt)
{
    ScratchFXOptions options (0, Mix::firstScratch, 1.0); // sample 0
    testing_support::drainMessages (20);
    Host host (options);
    GuiDriver driver (host);
    auto& play = options.getPlayButton();
    const auto centre = host.getLocalPoint (&play, play.getLocalBounds().getCentre());
    driver.click (centre);
    testing_support::drainMessages (20);

    songinfo_t info;
    // Scratch ids run 2 ahead of the library's sample index, as id 1 means no effect.
    ASSERT_TRUE (library->getScratchInfo (options.getScratchId() - 2, info));
    EXPECT_DOUBLE_EQ (options.getPreviewStartSeconds(), secondsAfterBars (info, 1.0));
    EXPECT_TRUE (options.getPreviewPlayer().isPlaying());
    // Playback moves on between the click and this reading, so only a lower bound can be checked,
    // with 10 ms of slack.
    EXPECT_GE (options.getPreviewPlayer().getCurrentPosition(), options.getPreviewStartSeconds() - 0.01);
    EXPECT_TRUE (play.getToggleState());

    driver.click (centre);
    testing_support::drainMessages (20);
    EXPECT_FALSE (options.getPreviewPlayer().isPlaying());
    EXPECT_FALSE (play.getToggleState());
}
