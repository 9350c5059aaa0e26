/*
 * Shows the start-up window: a bordered panel with the artwork and a version label. The base class
 * is constructed first with the fixed size; the constructor then fills in the label and image and
 * lays the label out itself.
 */
#include "shell/torvoSplashScreen.h"

#include "common/AppFolders.h"
#include "TorvoArt.h"

namespace
{
constexpr int splashWidth = 400, splashHeight = 160;
const juce::Colour panelColour (152, 149, 164);
} // namespace

torvoSplashScreen::torvoSplashScreen()
    : juce::SplashScreen (AppFolders::applicationName, splashWidth, splashHeight, true)
{
    addAndMakeVisible (versionLabel);
    versionLabel.setFont (juce::Font (14.0f, juce::Font::plain));
    versionLabel.setJustificationType (juce::Justification::centredRight);
    versionLabel.setEditable (false, false, false);
    versionLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    versionLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    versionLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);

    artwork = juce::ImageCache::getFromMemory (TorvoArt::splash_png, TorvoArt::splash_pngSize);
    versionLabel.setText (versionText(), juce::dontSendNotification);
    setSize (splashWidth, splashHeight);
    resized(); // the base shows the window at this size before the label exists
}

torvoSplashScreen::~torvoSplashScreen() = default;

// Built once on first use, so the constructor and the timer share one string.
const juce::String& torvoSplashScreen::versionText()
{
    static const juce::String text = juce::String ("Version: ") + TORVO_VERSION_STRING;
    return text;
}

void torvoSplashScreen::paint (juce::Graphics& g)
{
    g.fillAll (panelColour);
    g.setColour (juce::Colours::white);
    g.drawRect (getLocalBounds(), 1);
    // drawImage uses the current opacity, so it is set to full first.
    g.setOpacity (1.0f);
    // Artwork larger than this area is scaled down to fit; smaller artwork keeps its size and is
    // centred.
    g.drawImage (artwork, juce::Rectangle<float> (0.0f, 18.0f, 393.0f, 110.0f),
                 juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

void torvoSplashScreen::resized()
{
    // At the width of 400 the label is 128 wide and ends at x 326.
    versionLabel.setBounds (198, 130, juce::roundToInt (getWidth() * 0.32), 16);
}

void torvoSplashScreen::timerCallback()
{
    // A label ignores text equal to its own, so a repeated call causes no repaint.
    versionLabel.setText (versionText(), juce::dontSendNotification);
}
