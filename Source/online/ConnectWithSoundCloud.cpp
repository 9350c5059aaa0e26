/*
 * Frames the SoundCloud log-in form with a title, a logo and a tab bar. The form lives in the
 * single tab and getLogin fetches it from there, so the panel keeps no pointer of its own.
 */
#include "online/ConnectWithSoundCloud.h"

#include "online/SoundCloudLogin.h"

#include "TorvoArt.h"

ConnectWithSoundCloud::ConnectWithSoundCloud()
{
    titleLabel = std::make_unique<juce::Label> ("new label");
    addAndMakeVisible (*titleLabel);
    SoundCloudLogin::setUpLabel (*titleLabel, "Connect With SoundCloud", 20.0f);

    tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    addAndMakeVisible (*tabs);
    tabs->setTabBarDepth (30);
    // The last argument makes the tab component delete the form.
    tabs->addTab ("Log In", juce::Colours::white, new SoundCloudLogin(), true);
    tabs->setCurrentTabIndex (0);

    signUpLabel = std::make_unique<juce::Label> ("new label");
    addAndMakeVisible (*signUpLabel);
    SoundCloudLogin::setUpLabel (*signUpLabel, "sign up...", 12.0f);

    logo = juce::ImageCache::getFromMemory (TorvoArt::soundcloud_logo_png, TorvoArt::soundcloud_logo_pngSize);
    // Comes last because it calls resized(), which uses all three children.
    setSize (300, 350);
}

ConnectWithSoundCloud::~ConnectWithSoundCloud()
{
    logo = {};
}

SoundCloudLogin* ConnectWithSoundCloud::getLogin() const
{
    return dynamic_cast<SoundCloudLogin*> (tabs->getTabContentComponent (0));
}

void ConnectWithSoundCloud::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.drawImageWithin (logo, getWidth() - 70, 4, 72, 38, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

void ConnectWithSoundCloud::resized()
{
    titleLabel->setBounds (8, 6, juce::roundToInt (getWidth() * 0.7733), 40);
    tabs->setBounds (0, 48, getWidth(), getHeight() - 48);
    // Lies over the tab area, which starts at 48, and shows in front because it was added after
    // the tabs.
    signUpLabel->setBounds (232, 80, 64, 24);
}
