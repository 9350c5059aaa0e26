/*
 * Drives the audio setup page against two simulated sound cards and checks which device is live
 * once the page has gone. The fixture installs the cards, starts audio and waits until the first
 * one is open. chooseSecondInAPage then shows the page in a window, picks the other card, applies
 * or not, and destroys the page, after which the tests compare the open device with the stored
 * settings. The device manager and Settings are shared by the whole process, so each test builds
 * them up and takes them down again.
 */
#include "common/Settings.h"
#include "engine/AudioDevice.h"
#include "engine/AudioDeviceSetup.h"
#include "support/TestAudioDevice.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
std::vector<TestDeviceSpec> twoCards()
{
    TestDeviceSpec a, b;
    a.name = "First";
    b.name = "Second";
    return { a, b };
}

// Gives an empty string when the manager has no open device, so a failed open shows up as a name
// mismatch. The manager itself must exist.
juce::String openDeviceName()
{
    auto* device = getAudioDeviceManager()->getCurrentAudioDevice();
    return device != nullptr ? device->getName() : juce::String();
}

// The selector's combo box that lists `item`.
juce::ComboBox* findComboWith (juce::Component& root, const juce::String& item)
{
    // The root is tested before its children, depth first. A combo box without the item does not
    // end the search.
    if (auto* box = dynamic_cast<juce::ComboBox*> (&root))
        for (int i = 0; i < box->getNumItems(); ++i)
            if (box->getItemText (i) == item)
                return box;
    for (auto* child : root.getChildren())
        if (auto* found = findComboWith (*child, item))
            return found;
    return nullptr;
}

class AudioDeviceSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs a display (the suite runs under xvfb-run)";
        Settings::initSettings();
        devices = std::make_unique<ScopedTestAudioDevices> (twoCards());
        startAudioDevice();
        ASSERT_TRUE (waitForAudioDeviceOpen (5000));
        ASSERT_EQ (openDeviceName(), "First");
    }
    void TearDown() override
    {
        // The devices go while Settings still exists, because stopping audio writes the master
        // volume there.
        devices.reset();
        Settings::shutdownSettings();
    }

    // The page in a window of its own; the second device is chosen in its selector.
    void chooseSecondInAPage (bool apply)
    {
        juce::DocumentWindow window ("Preferences", juce::Colours::white, 0);
        auto* page = new AudioDeviceSetup();
        EXPECT_EQ (page->getPageName(), "Audio Setup");
        // The window now owns the page, so `page` stays valid until clearContentComponent below.
        window.setContentOwned (page, true);
        window.addToDesktop();
        window.setVisible (true);
        drainMessages();

        auto* box = findComboWith (*page, "Second");
        ASSERT_NE (box, nullptr);
        // The synchronous notification makes the selector react inside this call; draining
        // afterwards handles whatever it posted.
        for (int i = 0; i < box->getNumItems(); ++i)
            if (box->getItemText (i) == "Second")
                box->setSelectedItemIndex (i, juce::sendNotificationSync);
        drainMessages();
        EXPECT_EQ (openDeviceName(), "Second"); // the selector changes the live device
        if (apply)
        {
            EXPECT_EQ (page->applyChanges(), 0);
        }
        // Deletes the page. Without an apply, this is the point by which the first device must be
        // back.
        window.clearContentComponent();
    }

    std::unique_ptr<ScopedTestAudioDevices> devices;
};
} // namespace

TEST_F (AudioDeviceSetupTest, ClosingWithoutApplyingRestoresTheSetUpThePageFound)
{
    chooseSecondInAPage (false);
    EXPECT_EQ (openDeviceName(), "First");
    EXPECT_EQ (Settings::getAudioSetupOptions(), nullptr);
}

TEST_F (AudioDeviceSetupTest, ApplyingStoresTheStateTheNextStartOpens)
{
    chooseSecondInAPage (true);
    EXPECT_EQ (openDeviceName(), "Second");
    auto stored = Settings::getAudioSetupOptions();
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("audioOutputDeviceName"), "Second");

    // A fresh start would open "First", as SetUp asserts, so getting "Second" here proves that the
    // stored state was read.
    stopAudioDevice();
    startAudioDevice();
    ASSERT_TRUE (waitForAudioDeviceOpen (5000));
    EXPECT_EQ (openDeviceName(), "Second");
}

TEST_F (AudioDeviceSetupTest, PaintsWhiteWithAGreyRule)
{
    AudioDeviceSetup page;
    const auto image = page.createComponentSnapshot (page.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), juce::Colours::white.getARGB());
    // The row follows the page height: a page 400 pixels high is sampled at y = 23. Plain white
    // has brightness 1, so a missing rule fails the upper bound.
    const auto rule = image.getPixelAt (300, page.proportionOfHeight (0.0575f));
    EXPECT_LT (rule.getBrightness(), 0.95f); // translucent grey over white
    EXPECT_GT (rule.getBrightness(), 0.5f);
}
