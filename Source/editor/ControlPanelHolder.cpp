/*
 * Keeps the preview button in step with two sources: arrangement callbacks decide whether it is
 * enabled, and change messages from the timebase set its toggle state. The constructor sets the
 * enabled state once and registers with the timebase; the destructor unregisters. Size changes lay
 * out the button and the mix controls as shares of the width.
 */
#include "editor/ControlPanelHolder.h"

#include "common/ExceptionReporting.h"
#include "mix/ArrangementManager.h"
#include "shell/ImageButtonArt.h"
#include "timebase/Timebase.h"
#include "TorvoArt.h"

ControlPanelHolder::ControlPanelHolder() : ArrangementManagerListener (false)
{
    previewButton.setTooltip ("Preview Selected Mix");
    // A click flips the button at once; changeListenerCallback() later sets it to the timebase's
    // own flag.
    previewButton.setClickingTogglesState (true);
    setButtonArt (previewButton,
                  juce::ImageCache::getFromMemory (TorvoArt::preview_normal_png, TorvoArt::preview_normal_pngSize), {},
                  juce::ImageCache::getFromMemory (TorvoArt::preview_down_png, TorvoArt::preview_down_pngSize));
    previewButton.addListener (this);
    addAndMakeVisible (previewButton);
    addAndMakeVisible (mixControls);

    updatePreviewButton();
    setSize (700, 50);

    timebase = Timebase::getInstance();
    if (timebase != nullptr)
        timebase->addChangeListener (this);
}

ControlPanelHolder::~ControlPanelHolder()
{
    // The broadcaster holds a plain pointer to this listener, so it must be removed before this
    // object goes.
    if (timebase != nullptr)
        timebase->removeChangeListener (this);
}

void ControlPanelHolder::updatePreviewButton()
{
    // Asking for the count must not create the manager; while there is none, the count is 0 and
    // the button is disabled.
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    updatePreviewButton (arrangement != nullptr ? arrangement->getNumSongs() : 0);
}

void ControlPanelHolder::updatePreviewButton (int numSongs)
{
    previewButton.setEnabled (numSongs > 1);
}

void ControlPanelHolder::songsAdded (int, const juce::Array<int>&)
{
    guarded ("ControlPanelHolder", __LINE__, [this] { updatePreviewButton(); });
}

void ControlPanelHolder::songsRemoved (const juce::Array<int>&)
{
    guarded ("ControlPanelHolder", __LINE__, [this] { updatePreviewButton(); });
}

void ControlPanelHolder::arrangementReloaded()
{
    guarded ("ControlPanelHolder", __LINE__, [this] { updatePreviewButton(); });
}

void ControlPanelHolder::changeListenerCallback (juce::ChangeBroadcaster*)
{
    guarded ("ControlPanelHolder", __LINE__, [this] {
        // No notification is sent, so showing the flag does not act like a click.
        if (timebase != nullptr)
            previewButton.setToggleState (timebase->isPreviewing(), juce::dontSendNotification);
    });
}

void ControlPanelHolder::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff989da4), 16.0f, -176.0f, juce::Colour (0xffcfd5e7),
                                             (float) (getWidth() / 2 + 356), (float) (getHeight() / 2 + 1), false));
    g.fillRoundedRectangle (area, 10.0f);
    g.setColour (juce::Colour (0xff000000));
    g.drawRoundedRectangle (area, 10.0f, 0.8f);
}

void ControlPanelHolder::resized()
{
    const int w = getWidth(), h = getHeight();
    // At 1000 x 50 the button is 114 x 32 at x 885, y 9, and the mix controls run from -3 to 881,
    // leaving a small gap between them.
    const int buttonHeight = juce::roundToInt (h * 0.64);
    previewButton.setBounds (juce::roundToInt (w * 0.885), h / 2 - buttonHeight / 2, juce::roundToInt (w * 0.1143), buttonHeight);
    mixControls.setBounds (-3, 0, juce::roundToInt (w * 0.8843), h);
}
