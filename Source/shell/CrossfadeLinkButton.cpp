/*
 * Draws a two-state switch from four images, one for each pairing of linked or unlinked with
 * pressed or not. The base class keeps the toggle state, and paintButton picks the image from it.
 */
#include "shell/CrossfadeLinkButton.h"

#include "TorvoArt.h"

namespace
{
juce::Image art (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

CrossfadeLinkButton::CrossfadeLinkButton()
    : juce::Button (juce::String()),
      unlinked (art (TorvoArt::link_off_png, TorvoArt::link_off_pngSize)),
      unlinkedDown (art (TorvoArt::link_off_down_png, TorvoArt::link_off_down_pngSize)),
      linked (art (TorvoArt::link_on_png, TorvoArt::link_on_pngSize)),
      linkedDown (art (TorvoArt::link_on_down_png, TorvoArt::link_on_down_pngSize))
{
    // The click flips the state before listeners are called, so a buttonClicked handler already
    // reads the new value.
    setClickingTogglesState (true);
    setSize (20, 20);
}

void CrossfadeLinkButton::paintButton (juce::Graphics& g, bool, bool buttonDown)
{
    g.setColour (juce::Colours::black);
    if (isEnabled())
        g.setOpacity (0.8f);
    else
    {
        // A disabled switch never looks pressed.
        g.setOpacity (0.3f);
        buttonDown = false;
    }
    // A linked, enabled button held down shows linkedDown; disabled, it shows linked.
    const auto& image = getToggleState() ? (buttonDown ? linkedDown : linked)
                                         : (buttonDown ? unlinkedDown : unlinked);
    g.drawImageWithin (image, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::centred, false);
}
