/*
 * Checks the small box that marks a scratch effect: how much it shows at a given width, and which
 * clicks it answers. The width rules are tested first as plain functions and then on snapshots of
 * the painted box, by counting bright pixels. The mouse tests put the box on the desktop for mix 1
 * and watch two outlets, the recorded command and the scripted popup menu.
 */
#include "editor/ScratchFXBox.h"
#include "editor/TransitionRules.h"
#include "editor/VolumeSliderComponent.h"
#include "mix/EditTestSupport.h"
#include "shell/AppCommands.h"
#include "support/GuiDriver.h"
#include "support/CommandRecorder.h"

using testing_support::GuiDriver;

namespace
{
// Pixels of the snapshot's area that are nearly white (picture or text).
int brightPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    // Counts only pixels that are both bright and fairly opaque, so a faint trace of white at the
    // edges of the picture is left out. The right and bottom bounds of the area are not included.
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f && image.getPixelAt (x, y).getAlpha() > 100)
                ++n;
    return n;
}

// Looked up before the tests run, so it does not depend on a fixture.
const int bassChirp = Mix::findScratchId ("Bass", "Chirp");
} // namespace

TEST (ScratchBoxRules, PictureAndTextThresholds)
{
    EXPECT_FALSE (transition::scratchBoxShowsPicture (20, 82));
    EXPECT_TRUE (transition::scratchBoxShowsPicture (21, 82));
    EXPECT_EQ (transition::scratchBoxTextWidth (30, 25, 2), -1);
    EXPECT_EQ (transition::scratchBoxTextWidth (37, 25, 2), -1);
    // In these rows the text gets the box width less 40 pixels: 100 leaves 60 and 40 leaves 0.
    // Below that the answer is -1 and not the difference, which for 37 would be -3.
    EXPECT_EQ (transition::scratchBoxTextWidth (40, 25, 2), 0);
    EXPECT_EQ (transition::scratchBoxTextWidth (100, 25, 2), 60);
}

TEST (ScratchBoxPainting, ThePictureShowsFrom21PixelsAndTheNameInAWideBox)
{
    ScratchFXBox box (0, bassChirp, nullptr);
    // One pixel below the limit nothing bright may be painted; at 21 the picture appears.
    box.setSize (20, 25);
    EXPECT_EQ (brightPixels (box.createComponentSnapshot (box.getLocalBounds()), box.getLocalBounds()), 0);
    box.setSize (21, 25);
    EXPECT_GT (brightPixels (box.createComponentSnapshot (box.getLocalBounds()), box.getLocalBounds()), 0);

    // Left of the picture only the name can be white.
    box.setSize (100, 25);
    EXPECT_GT (brightPixels (box.createComponentSnapshot (box.getLocalBounds()), { 2, 2, 50, 11 }), 3);
}

namespace
{
// Gives the box a window of its own and records the command it sends, so no options dialog has to
// open.
class ScratchBoxMouseTest : public edit_testing::SessionTest
{
protected:
    void SetUp() override
    {
        edit_testing::SessionTest::SetUp();
        commands.attach();
        box = std::make_unique<ScratchFXBox> (1, bassChirp, &panel);
        box->setSize (60, 30);
        GuiDriver::show (*box);
    }

    // Takes the box off the desktop and deletes it before the session it was built with is torn
    // down.
    void TearDown() override
    {
        box->removeFromDesktop();
        box.reset();
        testing_support::CommandRecorder::detachAll();
        edit_testing::SessionTest::TearDown();
    }

    testing_support::CommandRecorder commands { { AppCommands::customizeScratchFx } };
    std::unique_ptr<ScratchFXBox> box;
};
} // namespace

TEST_F (ScratchBoxMouseTest, OnlyADoubleClickOpensTheOptionsAndOnlyAPopupClickTheVolume)
{
    testing_support::ScopedScriptedDialogs dialogs;
    GuiDriver driver (*box);
    driver.click ({ 10, 10 });
    // Lets late messages arrive, so that a command sent with a delay would also be caught.
    testing_support::drainMessages (20);
    EXPECT_TRUE (commands.carried.isEmpty());
    EXPECT_EQ (dialogs->menusShown, 0);

    driver.doubleClick ({ 10, 10 });
    testing_support::drainMessages (20);
    // The command carries the index of the mix the box was made for.
    EXPECT_EQ (commands.carried, juce::Array<int> ({ 1 }));

    bool sliderShown = false;
    dialogs->menuScript = [&] (juce::PopupMenu& menu) {
        juce::PopupMenu::MenuItemIterator items (menu);
        while (items.next())
            sliderShown = sliderShown || dynamic_cast<ScratchVolumeSlider*> (items.getItem().customComponent.get()) != nullptr;
        return 0;
    };
    ASSERT_NE (box->getPeer(), nullptr);
    driver.rightClick ({ 10, 10 });
    EXPECT_EQ (dialogs->menusShown, 1);
    EXPECT_TRUE (sliderShown);
    // The count is still the one from the double click, so the popup click sent no command.
    EXPECT_EQ (commands.carried.size(), 1);
}
