/*
 * Draws a half-transparent box with a picture and the name of a scratch sound, and opens that
 * mix's scratch controls from the mouse. Mix and scratch id are fixed at construction, so showing
 * another effect takes a new box. Painting depends on how much of the box its ancestors leave
 * visible, since the name moves to stay in sight.
 */
#include "editor/ScratchFXBox.h"

#include "TorvoArt.h"
#include "common/Dialogs.h"
#include "common/ExceptionReporting.h"
#include "editor/TransitionRules.h"
#include "editor/VolumeSliderComponent.h"
#include "mix/Mix.h"
#include "shell/AppCommands.h"

namespace
{
constexpr float cornerSize = 3.0f;
constexpr int textHeight = 11;

// The part of the component its ancestors do not clip away (the timeline's viewport).
juce::Rectangle<int> unclippedArea (const juce::Component& c)
{
    auto area = c.getLocalBounds();
    // Each ancestor's bounds are converted to the box's own coordinates before they are
    // intersected. A box 100 wide with 30 pixels scrolled off to the left gives an area from x 30
    // that is 70 wide.
    for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
        area = area.getIntersection (c.getLocalArea (p, p->getLocalBounds()));
    return area;
}
} // namespace

ScratchFXBox::ScratchFXBox (int mix, int id, MixControlMessageBroadcaster* messages)
    : mixIndex (mix), scratchId (id), broadcaster (messages),
      turntable (juce::ImageCache::getFromMemory (TorvoArt::turntable_png, TorvoArt::turntable_pngSize))
{
    setName ("ScratchFXBox");
    setSize (25, 25);
}

ScratchFXBox::~ScratchFXBox() = default;

void ScratchFXBox::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        return;
    guarded ("ScratchFXBox", __LINE__, [&] {
        // The popup is a local object and goes away when showMenu returns. Its slider gets the
        // box's mix and broadcaster.
        VolumeSliderPopup popup (std::make_unique<ScratchVolumeSlider> (mixIndex, broadcaster));
        Dialogs::showMenu (popup, juce::PopupMenu::Options().withTargetScreenArea (
                                      juce::Rectangle<int> (e.getScreenX(), e.getScreenY(), 1, 1)));
    });
}

void ScratchFXBox::mouseDoubleClick (const juce::MouseEvent&)
{
    guarded ("ScratchFXBox", __LINE__, [&] { AppCommands::invokeCustomizeScratchFx (mixIndex); });
}

void ScratchFXBox::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colours::black);
    g.setOpacity (0.5f);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, cornerSize);
    // Images are drawn with the current opacity, so without this the turntable would be half
    // transparent like the background.
    g.setOpacity (1.0f);

    if (transition::scratchBoxShowsPicture (w, turntable.getWidth()))
        g.drawImageWithin (turntable, 0, 0, w, h,
                           juce::RectanglePlacement::xRight | juce::RectanglePlacement::yMid
                               | juce::RectanglePlacement::onlyReduceInSize);

    // Starts where the box becomes visible, so a box half scrolled off still shows its name.
    const int x0 = juce::jmax (unclippedArea (*this).getX(), 0) + 2;
    // With 30 pixels hidden the text starts at 32. A negative width means there is no room, and
    // the name is left out.
    const int textWidth = transition::scratchBoxTextWidth (w, h, x0);
    if (textWidth >= 0)
    {
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font ((float) textHeight, juce::Font::bold));
        g.drawText (Mix::getScratchSoundName (scratchId) + " FX", x0, 2, textWidth, textHeight,
                    juce::Justification::centredLeft, true);
    }
}
