// The library panel's buttons as the DJ sees and uses them: the art of the
// image buttons, and the "BPM" and "Key" toggles, flat in their match colour
// while on, each click one filter update with its match mask.
#include "common/TextBridge.h"
#include "panes/ListViewHolder.h"
#include "support/GuiDriver.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
using testing_support::drainMessages;
using testing_support::GuiDriver;

// The colour at a point of the button, from its own snapshot over white.
juce::Colour bodyColour (juce::Component& button, int x, int y)
{
    // Painting into an image of its own keeps the panel behind the button out of the result. The
    // white base makes translucent colours comparable with white.overlaidWith (colour).
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    button.paintEntireComponent (g, false);
    return image.getPixelAt (x, y);
}
} // namespace

TEST (LibraryPanel, ImageButtonsShowTheirArt)
{
    // The inner block destroys the panel before deleteWxAppInstance() runs, so the panel lives
    // wholly within the app instance's life.
    createWxAppInstance();
    {
        ListViewHolder panel;
        // The casts are to references, so a button that is not an ImageButton throws and fails the
        // test instead of giving a null.
        const struct { juce::ImageButton& button; int width, height; } buttons[] = {
            { panel.getSearchFilter(), 20, 14 },
            { dynamic_cast<juce::ImageButton&> (panel.getClearButton()), 16, 16 },
            { dynamic_cast<juce::ImageButton&> (*panel.getAddSongsButton()), 102, 24 },
        };
        for (const auto& b : buttons)
        {
            SCOPED_TRACE (b.button.getName().toStdString());
            // ImageButton returns another state's image where one is not set, so these checks
            // cover what is drawn in each state. The pressed look of "Add Songs" gets its own
            // check below.
            for (const auto& image : { b.button.getNormalImage(), b.button.getOverImage(), b.button.getDownImage() })
            {
                ASSERT_TRUE (image.isValid());
                EXPECT_EQ (image.getWidth(), b.width);
                EXPECT_EQ (image.getHeight(), b.height);
            }
        }

        // "Add Songs": light grey with black writing; pressed, orange.
        auto& add = *panel.getAddSongsButton();
        const auto normal = dynamic_cast<juce::ImageButton&> (add).getNormalImage();
        const auto down = dynamic_cast<juce::ImageButton&> (add).getDownImage();
        // A grey has saturation near 0 whatever its brightness, so the two limits together mean
        // light grey. The point (60, 4) lies near the top edge, above the row searched for
        // writing.
        EXPECT_LT (normal.getPixelAt (60, 4).getSaturation(), 0.1f);
        EXPECT_GT (normal.getPixelAt (60, 4).getBrightness(), 0.8f);
        bool writing = false;
        // Walks along row 13 until it meets a nearly black pixel, which on the light body can only
        // come from the words.
        for (int x = 24; x < 98 && ! writing; ++x)
            writing = normal.getPixelAt (x, 13).getBrightness() < 0.2f;
        EXPECT_TRUE (writing) << "the words are in the image";
        const auto pressed = down.getPixelAt (60, 4);
        EXPECT_GT (pressed.getSaturation(), 0.4f);
        // getHue() runs from 0 to 1, so it is scaled to degrees; 15 to 45 is accepted. Pure orange
        // (255, 165, 0) lies at about 39.
        EXPECT_NEAR (pressed.getHue() * 360.0f, 30.0f, 15.0f) << "orange";

        // The panel shows the art where the button sits.
        panel.setSize (800, 300);
        const auto snapshot = panel.createComponentSnapshot (panel.getLocalBounds());
        const auto body = snapshot.getPixelAt (add.getX() + add.getWidth() / 2, add.getY() + 3);
        // Plain white would pass this check and the next two, so the final comparison with white
        // is what shows that the art was painted.
        EXPECT_LT (body.getSaturation(), 0.1f);
        EXPECT_GT (body.getBrightness(), 0.8f);
        EXPECT_LT (testing_support::colourDistance (body, juce::Colours::white), 60) << "not blank: the art's light grey";
        EXPECT_NE (body, juce::Colours::white);
    }
    deleteWxAppInstance();
}

TEST (LibraryPanel, MatchTogglesTurnFlatInTheirColourAndFilterOnce)
{
    createWxAppInstance();
    {
        ListViewHolder panel;
        panel.setSize (800, 300);
        // The panel has to be on the desktop before the driver can click in it.
        ASSERT_NE (GuiDriver::show (panel), nullptr);
        drainMessages (20);
        auto* table = panel.getLibraryView();
        auto& bpm = panel.getBpmMatchButton();
        auto& key = panel.getKeyMatchButton();
        // Three pixels up from the bottom edge, so that a letter's colour is not sampled for the
        // body's.
        const int low = bpm.getHeight() - 3; // below the words
        const auto offColour = bodyColour (bpm, bpm.getWidth() / 2, low);
        EXPECT_LT (offColour.getSaturation(), 0.15f) << "grey glass while off";

        GuiDriver driver (panel);
        // Setting up and showing the panel may already have filtered, so passes are counted from
        // here.
        const int before = table->getFilterPassCount();
        driver.click (panel.getLocalPoint (&bpm, bpm.getLocalBounds().getCentre()));
        // Running the messages before counting means that a second, queued pass would show up as 2
        // instead of 1.
        drainMessages (20);
        EXPECT_TRUE (bpm.getToggleState());
        EXPECT_EQ (table->getMatchFilter(), LibraryView::bpmMatch);
        EXPECT_EQ (table->getFilterPassCount() - before, 1);
        const auto on = bodyColour (bpm, bpm.getWidth() / 2, low);
        // The expected colour is laid over white just as bodyColour() does it, so a translucent
        // match colour compares fairly. The distance of 40 leaves room for small drawing
        // differences.
        EXPECT_LE (testing_support::colourDistance (on, juce::Colours::white.overlaidWith (ListView::getBpmMatchColour (true))), 40) << "flat in the tempo colour";

        driver.click (panel.getLocalPoint (&key, key.getLocalBounds().getCentre()));
        drainMessages (20);
        // The toggles combine as bits. Clicking BPM, Key, BPM takes the mask from bpmMatch to both
        // and then to keyMatch alone, so neither button may overwrite the other's bit.
        EXPECT_EQ (table->getMatchFilter(), LibraryView::bpmMatch | LibraryView::keyMatch);
        const auto keyOn = bodyColour (key, key.getWidth() / 2, key.getHeight() - 3);
        EXPECT_LE (testing_support::colourDistance (keyOn, juce::Colours::white.overlaidWith (ListView::getKeyMatchColour (true))), 40) << "flat in the key colour";

        driver.click (panel.getLocalPoint (&bpm, bpm.getLocalBounds().getCentre()));
        drainMessages (20);
        EXPECT_FALSE (bpm.getToggleState());
        EXPECT_EQ (table->getMatchFilter(), LibraryView::keyMatch);
        EXPECT_LT (bodyColour (bpm, bpm.getWidth() / 2, low).getSaturation(), 0.15f) << "grey glass again";
        // Taken off the desktop while the panel and the app instance still exist.
        panel.removeFromDesktop();
    }
    deleteWxAppInstance();
}
