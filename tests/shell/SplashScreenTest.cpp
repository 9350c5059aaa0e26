#include "shell/ImageUtils.h"
#include "shell/torvoSplashScreen.h"
#include "support/GuiDriver.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using testing_support::colourDistance;

TEST (SplashScreen, FrameArtworkAndVersionBeforeAnyTick)
{
    juce::Component::SafePointer<torvoSplashScreen> splash (new torvoSplashScreen());
    EXPECT_EQ (splash->getVersionLabel().getText(), "Version: 1.2.24");
    EXPECT_EQ (splash->getWidth(), 400);
    EXPECT_EQ (splash->getHeight(), 160);
    EXPECT_EQ (splash->getVersionLabel().getBounds(), juce::Rectangle<int> (198, 130, 128, 16));

    const auto snap = splash->createComponentSnapshot (splash->getLocalBounds());
    EXPECT_EQ (snap.getPixelAt (0, 0), juce::Colours::white);
    EXPECT_EQ (snap.getPixelAt (399, 80), juce::Colours::white);
    EXPECT_EQ (snap.getPixelAt (5, 5), juce::Colour (152, 149, 164));
    // The artwork (600 x 264) shrunk into (0, 18, 393, 110): a record label
    // right of the left disc's centre, in the accent blue.
    EXPECT_LT (colourDistance (snap.getPixelAt (138, 73), juce::Colour (3, 158, 220)), 40);
    delete splash.getComponent();
}

TEST (SplashScreen, StaysAfterAClickAndItsTicks)
{
    juce::Component::SafePointer<torvoSplashScreen> splash (new torvoSplashScreen());
    // As the application shows it: the framework's timer, removal on click asked for.
    splash->deleteAfterDelay (juce::RelativeTime(), true);
    ASSERT_NE (splash->getPeer(), nullptr);
    testing_support::GuiDriver (*splash).click ({ 200, 80 });
    testing_support::drainMessages (200);
    ASSERT_NE (splash.getComponent(), nullptr);
    EXPECT_TRUE (splash->isVisible());
    EXPECT_EQ (splash->getVersionLabel().getText(), "Version: 1.2.24");
    splash->setVisible (false);
    delete splash.getComponent(); // the application's framework would, at shutdown; the tests' does not
}

TEST (ImageUtils, ImagesAndDeletion)
{
    auto* images = ImageUtils::getInstance();
    ASSERT_NE (images, nullptr);
    EXPECT_EQ (images, ImageUtils::getInstance());
    EXPECT_EQ (images->cursorImage.getBounds(), juce::Rectangle<int> (0, 0, 32, 32));
    EXPECT_EQ (images->iconImage.getBounds(), juce::Rectangle<int> (0, 0, 64, 64));
    ImageUtils::deleteInstance();
    ImageUtils::deleteInstance(); // finds none
    auto* again = ImageUtils::getInstance();
    ASSERT_NE (again, nullptr);
    EXPECT_TRUE (again->iconImage.isValid());
    ImageUtils::deleteInstance();
}
