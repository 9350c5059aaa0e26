/*
 * Checks the volume sliders that live inside pop-up menus: their read-out text, their size, and
 * what moving them does to the master gain or to a mix's scratch volume. No real menu opens in the
 * drag tests. Dialogs::showMenu hands the menu to a scripted function, which digs out the slider
 * item, moves it and returns as if the menu had closed. Values are recorded inside that script,
 * and the checks after it cover what remains once the pop-up is gone.
 */
#include "editor/VolumeSliderComponent.h"
#include "engine/AudioDevice.h"
#include "mix/EditTestSupport.h"
#include "support/GuiDriver.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// Looks through the top-level items only and gives null when none holds such a slider. The menu
// item owns the component, so the pointer is good only while the menu exists.
VolumeSliderComponent* sliderItemOf (juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (auto* c = dynamic_cast<VolumeSliderComponent*> (it.getItem().customComponent.get()))
            return c;
    return nullptr;
}

bool hasDisplay()
{
    return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}
} // namespace

TEST (VolumeSlider, ReadOutTexts)
{
    struct Case
    {
        double gain;
        const char* text;
    };
    // The text is 20 * log10 (gain) to one decimal: 0.5 gives -6.02, shown as -6.0. Zero has no
    // finite level and gets its own text, and a gain above 1 carries no plus sign.
    const Case cases[] = { { 0.5, "-6.0 dB" }, { 0.0, "-Inf dB" }, { 1.0, "0.0 dB" }, { 2.0, "6.0 dB" } };
    for (const auto& c : cases)
        EXPECT_EQ (SliderDisplayPopup::textFor (c.gain), c.text) << c.gain;
}

TEST (VolumeSlider, LayoutAtItsOwnSize)
{
    MasterVolumeSlider slider;
    EXPECT_EQ (slider.getSlider().getBounds(), juce::Rectangle<int> (35, 23, 24, 96));
    int w = 0, h = 0;
    slider.getIdealSize (w, h);
    EXPECT_EQ (w, 85);
    EXPECT_EQ (h, 130);
}

TEST (VolumeSlider, MasterSliderDraggedInItsMenuSetsTheGainLiveWithTheReadOutBesideTheThumb)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    testing_support::ScopedScriptedDialogs dialogs;
    setMasterGain (1.0f);
    // No real gain is negative, so a script that never reaches the drag fails the check below.
    float gainDuringDrag = -1.0f;
    juce::String readOut;
    juce::Rectangle<int> readOutBounds, thumbOnScreen;
    dialogs->menuScript = [&] (juce::PopupMenu& menu) {
        auto* item = sliderItemOf (menu);
        if (item == nullptr)
            return 0;
        juce::Component window;
        window.setBounds (100, 100, 85, 130);
        window.addAndMakeVisible (*item);
        item->setTopLeftPosition (0, 0);
        testing_support::GuiDriver::show (window);
        auto& slider = item->getSlider();
        const int x = slider.getBounds().getCentreX();
        // getPositionOfValue counts from the slider's own top edge, so the slider's offset is
        // added to get window coordinates.
        const int from = slider.getY() + (int) slider.getPositionOfValue (1.0);
        const int to = slider.getY() + (int) slider.getPositionOfValue (0.5);
        testing_support::GuiDriver (window).drag ({ x, from }, { x, to });
        gainDuringDrag = getMasterGain();
        if (auto* display = item->getDisplay())
        {
            readOut = display->getText();
            readOutBounds = display->getScreenBounds();
        }
        thumbOnScreen = window.localAreaToGlobal (juce::Rectangle<int> (slider.getX(), to - 1, slider.getWidth(), 2));
        // The window is local to the script while the item belongs to the menu, so the two are
        // parted before the window goes.
        window.removeChildComponent (item);
        return 0;
    };
    {
        VolumeSliderPopup popup (std::make_unique<MasterVolumeSlider>());
        Dialogs::showMenu (popup, {});
    }
    EXPECT_EQ (dialogs->menusShown, 1);
    EXPECT_NEAR (gainDuringDrag, 0.5f, 0.05f);
    EXPECT_NEAR (getMasterGain(), gainDuringDrag, 1e-6);
    EXPECT_TRUE (readOut.endsWith (" dB")) << readOut;
    // The tolerance matches that of the gain: 0.45 is about -6.9 dB and 0.55 about -5.2 dB.
    EXPECT_NEAR (readOut.getDoubleValue(), -6.0, 0.8) << readOut;
    // Beside the thumb: just right of the slider, vertically across the thumb.
    EXPECT_EQ (readOutBounds.getX(), thumbOnScreen.getRight() - 2);
    EXPECT_TRUE (readOutBounds.getY() <= thumbOnScreen.getY() && readOutBounds.getBottom() >= thumbOnScreen.getBottom())
        << readOutBounds.toString() << " vs " << thumbOnScreen.toString();
    // The master gain outlives this test, so it is put back to unity.
    setMasterGain (1.0f);
}

class ScratchVolumeSliderTest : public edit_testing::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        addToPlaylist (0, addLibrarySongs (2));
        ASSERT_EQ (arrangement->getNumSongs(), 2);
    }

    // The pop-up of mix 0 with the real slider moved through the values, then closed.
    void moveScratchSlider (std::initializer_list<double> values)
    {
        testing_support::ScopedScriptedDialogs dialogs;
        dialogs->menuScript = [&] (juce::PopupMenu& menu) {
            auto* item = sliderItemOf (menu);
            if (item != nullptr)
                for (double v : values)
                {
                    // The synchronous notification runs the slider's listeners before setValue
                    // returns, so the gain read next already reflects this value.
                    item->getSlider().setValue (v, juce::sendNotificationSync);
                    liveGains.push_back (arrangement->getScratchVolume (0));
                }
            return 0;
        };
        VolumeSliderPopup popup (std::make_unique<ScratchVolumeSlider> (0, &panel));
        Dialogs::showMenu (popup, {});
    }

    std::vector<float> liveGains;
};

TEST_F (ScratchVolumeSliderTest, ThereAndBackPostsNothing)
{
    // The return to 1.0 below counts as no change only if the volume starts there.
    ASSERT_FLOAT_EQ (arrangement->getScratchVolume (0), 1.0f);
    const auto before = undoText();
    moveScratchSlider ({ 0.5, 1.0 });
    deliver();
    EXPECT_EQ (undoText(), before);
    EXPECT_FLOAT_EQ (arrangement->getScratchVolume (0), 1.0f);
}

TEST_F (ScratchVolumeSliderTest, AChangeAppliesLiveAndLeavesOneUndoableStep)
{
    const auto before = undoText();
    moveScratchSlider ({ 0.7, 0.5 });
    // Two entries prove that the slider was found in the menu; without it the script would do
    // nothing and say nothing.
    ASSERT_EQ (liveGains.size(), 2u);
    deliver();
    EXPECT_EQ (undoText(), "Undo Scratch Volume Change");
    // A single undo must lead back to 1.0, not to the 0.7 passed on the way.
    ASSERT_TRUE (undo());
    deliver();
    EXPECT_EQ (undoText(), before);
    EXPECT_FLOAT_EQ (arrangement->getScratchVolume (0), 1.0f);
}
