/*
 * Draws a small about box and moves its credits with a timer. Each tick advances a whole-number
 * step, turns it into a proportion and scrolls the viewport there; the first tick also makes the
 * viewport visible. The viewport owns the credits, so the raw pointer is good only while they are
 * its content.
 */
#include "shell/AboutWindow.h"

#include "common/AppFolders.h"
#include "common/ExceptionReporting.h"
#include "shell/Credits.h"
#include "TorvoArt.h"

AboutWindow::AboutWindow() : credits (new Credits())
{
    versionField.setMultiLine (false);
    versionField.setReadOnly (true);
    versionField.setScrollbarsShown (true);
    versionField.setCaretVisible (true);
    versionField.setPopupMenuEnabled (true);
    versionField.setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    versionField.setText ("X.XX.XX");
    addAndMakeVisible (versionField);

    versionLabel.setFont (juce::Font (15.0f, juce::Font::plain));
    versionLabel.setJustificationType (juce::Justification::centredLeft);
    versionLabel.setEditable (false, false, false);
    addAndMakeVisible (versionLabel);

    viewport.setScrollBarsShown (false, false);
    viewport.setViewedComponent (credits, true);
    addAndMakeVisible (viewport);
    viewport.setVisible (false); // until the first tick has scrolled it

    logo = juce::ImageCache::getFromMemory (TorvoArt::about_logo_png, TorvoArt::about_logo_pngSize);
    // Calls resized(), which uses credits and so needs them to be created by now.
    setSize (400, 300);
    versionField.setText (TORVO_VERSION_STRING);
    startTimer (tickMs);
}

AboutWindow::~AboutWindow()
{
    // Stopped first, so no tick reaches a viewport without content.
    stopTimer();
    viewport.setViewedComponent (nullptr, true); // deletes the credits
}

void AboutWindow::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    g.setFont (juce::Font (25.0f, juce::Font::bold));
    g.drawText (AppFolders::applicationName, w / 2 - 184, 19, 320, 32, juce::Justification::centred, true);
    g.drawImage (logo, juce::Rectangle<float> (326.0f, 13.0f, 46.0f, 43.0f),
                 juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

void AboutWindow::resized()
{
    const int w = getWidth();
    versionField.setBounds (w / 2, 55, 88, 24);
    versionLabel.setBounds (w / 2 - 64, 55, 64, 24);
    viewport.setBounds (w / 2 - 192, 90, 384, 188);
    // 188 * 3.6 is cut to 676, which leaves 488 pixels to scroll; position 0.5 stands at 244.
    credits->setSize (viewport.getWidth(), (int) (viewport.getHeight() * 3.6));
}

void AboutWindow::timerCallback()
{
    guarded ("AboutWindow", __LINE__, [this] {
        // Steps run from 0 to 999, so a full pass takes 1000 ticks of 20 ms. The count starts at
        // 100, so the first tick shows 0.101 and the first wrap comes after 900 ticks.
        if (++scrollSteps >= stepsPerPass)
            scrollSteps = 0;
        viewport.setViewPositionProportionately (0.0, getScrollPosition());
        viewport.setVisible (true);
    });
}

void AboutWindow::showAsDialog()
{
    juce::DialogWindow::LaunchOptions options;
    // The dialog doesn't delete the box; the caller keeps owning it.
    options.content.setNonOwned (this);
    options.dialogTitle = "About";
    options.dialogBackgroundColour = juce::Colours::white;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.componentToCentreAround = getParentComponent();
    options.runModal();
}
