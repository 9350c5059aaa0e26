/*
 * Shows a vertical volume slider inside a popup menu, with a small window beside it that gives the
 * value in dB. VolumeSliderComponent handles the layout and the slider; its subclasses replace the
 * gain methods to reach the scratch, preview or master volume. VolumeSliderPopup loads the current
 * gain before the menu shows it, and from then on each move of the slider is written straight back
 * through setGain. Gains are linear factors and become dB only for display.
 */
#include "editor/VolumeSliderComponent.h"

#include "engine/AudioDevice.h"
#include "mix/ArrangementManager.h"
#include "mix/MixControlMessageBroadcaster.h"

#include <cmath>

namespace
{
constexpr int componentWidth = 85;
constexpr int componentHeight = 130;
// A factor of 2 is 20 * log10 (2), about 6.02 dB, which is the "+6" mark.
constexpr double maxGain = 2.0;

void setUpMark (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredRight);
    label.setEditable (false, false, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
}
} // namespace

//==============================================================================
SliderDisplayPopup::SliderDisplayPopup (juce::Slider& s, juce::Component& o) : slider (s), owner (o)
{
    // A desktop window of its own, so that the text can reach beyond the edge of the menu. It
    // keeps references to the slider and the owner and must not outlive them.
    addToDesktop (0);
    setAlwaysOnTop (true);
    setVisible (true);
}

// A gain of 0.5 gives "-6.0 dB" and 1.0 gives "0.0 dB". Zero has no finite logarithm and gets its
// own text.
juce::String SliderDisplayPopup::textFor (double gain)
{
    if (gain > 0.0)
        return juce::String (20.0 * std::log10 (gain), 1) + " dB";
    return "-Inf dB";
}

void SliderDisplayPopup::update()
{
    const auto newText = textFor (slider.getValue());
    // Moves too small to change the first decimal end here, without moving or repainting the
    // window.
    if (newText == text)
        return;
    text = newText;
    const int width = font.getStringWidth (text) + 6;
    const int height = (int) (font.getHeight() * 1.6f);
    // Overlaps the slider's right edge by 2 pixels and centres the window on the thumb. The
    // slider's bounds are relative to the owner, so the owner converts the point to screen
    // coordinates.
    const int x = slider.getX() + slider.getWidth() - 2;
    const int y = (int) (slider.getY() + slider.getPositionOfValue (slider.getValue()) - height / 2);
    const auto onScreen = owner.localPointToGlobal (juce::Point<int> (x, y));
    setBounds (onScreen.x, onScreen.y, width, height);
    repaint();
}

void SliderDisplayPopup::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xCFFFFFFF));
    g.setColour (juce::Colours::black);
    g.setFont (font);
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centredLeft, 1, 0.7f);
}

//==============================================================================
VolumeSliderComponent::VolumeSliderComponent (int index)
    : juce::PopupMenu::CustomComponent (true), songIndex (index),
      slider (std::make_unique<juce::Slider> ("new slider")),
      title (std::make_unique<juce::Label> ("new label")),
      offMark (std::make_unique<juce::Label> ("new label")),
      maxMark (std::make_unique<juce::Label> ("new label")),
      centreMark (std::make_unique<juce::Label> ("centerLabel"))
{
    // An interval of 0 makes the slider continuous. The current gain is not loaded here, because a
    // virtual call in this constructor would not reach a subclass's getGain; refreshFromGain has
    // to follow.
    slider->setRange (0.0, maxGain, 0.0);
    slider->setSliderStyle (juce::Slider::LinearVertical);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 80, 20);
    slider->addListener (this);
    addAndMakeVisible (*slider);

    setUpMark (*title, "Volume (dB)");
    title->setFont (juce::Font (15.0f, juce::Font::bold));
    title->setJustificationType (juce::Justification::centredTop);
    setUpMark (*offMark, "Off -");
    setUpMark (*maxMark, "+6 -");
    setUpMark (*centreMark, "0 -");
    for (auto* label : { title.get(), offMark.get(), maxMark.get(), centreMark.get() })
        addAndMakeVisible (*label);
    setSize (componentWidth, componentHeight);
}

VolumeSliderComponent::~VolumeSliderComponent()
{
    // The value window refers to the slider and to this component, so it goes before either of
    // them is destroyed.
    display.reset();
}

void VolumeSliderComponent::refreshFromGain()
{
    // Without notification, so that opening the menu neither writes the gain back nor brings up
    // the value window.
    slider->setValue (getGain(), juce::dontSendNotification);
}

void VolumeSliderComponent::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = getWidth();
    idealHeight = getHeight();
}

void VolumeSliderComponent::sliderValueChanged (juce::Slider* changed)
{
    // The value window is created at the first move, not on opening. The menu's own window is then
    // put behind it, so that the text is not covered.
    if (display == nullptr)
    {
        display = std::make_unique<SliderDisplayPopup> (*slider, *this);
        if (auto* top = getTopLevelComponent(); top != nullptr && top != this && top->isOnDesktop())
            top->toBehind (display.get());
    }
    if (changed == slider.get())
    {
        setGain (slider->getValue());
        display->update();
    }
}

// The base version serves one song of the arrangement; without an arrangement the slider shows 0,
// and setGain does nothing.
double VolumeSliderComponent::getGain()
{
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    return arrangement != nullptr ? arrangement->getSongVolume (songIndex) : 0.0;
}

void VolumeSliderComponent::setGain (double gain)
{
    if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating())
        arrangement->setSongVolume (songIndex, (float) gain);
}

void VolumeSliderComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setGradientFill (juce::ColourGradient (juce::Colour (134, 134, 137), 40.0f, 24.0f,
                                             juce::Colour (230, 225, 225), 64.0f, 96.0f, false));
    g.fillPath (wedge);
}

void VolumeSliderComponent::resized()
{
    // At 85 x 130 this gives cx 47, cy 71 and sh 96, so the slider runs from y 23 to 119. The "0"
    // mark is centred on cy because a gain of 1.0 is the middle of the range 0 to 2.
    const int w = getWidth();
    const int h = getHeight();
    const int cx = juce::roundToInt (0.5529 * w);
    const int cy = juce::roundToInt (0.5462 * h);
    const int sh = juce::roundToInt (0.7385 * h);
    slider->setBounds (cx - 12, cy - sh / 2, 24, sh);
    title->setBounds (0, 0, w, juce::roundToInt (0.1231 * h));
    maxMark->setBounds (cx - 48, cy - sh / 2 - 4, 40, 24);
    centreMark->setBounds (cx - 48, cy - sh / 2 + sh / 2 - 12, 40, 24);
    offMark->setBounds (cx - 48, cy - sh / 2 + sh - 20, 40, 24);
    // Fixed coordinates made for the 85 x 130 size: wide at the loud end, narrowing to a point at
    // the bottom. They do not scale with the component.
    wedge.clear();
    wedge.startNewSubPath (74.0f, 30.0f);
    wedge.lineTo (58.0f, 112.0f);
    wedge.lineTo (58.0f, 30.0f);
    wedge.closeSubPath();
}

//==============================================================================
ScratchVolumeSlider::ScratchVolumeSlider (int mix, MixControlMessageBroadcaster* sender)
    : VolumeSliderComponent (-2), mixIndex (mix), broadcaster (sender)
{
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    // Remembered so that the destructor can report the old value along with the new one.
    startVolume = arrangement != nullptr ? arrangement->getScratchVolume (mixIndex) : 1.0;
}

// setGain has already applied each move, so closing the slider posts a single change with the
// first and last values, and none if they are equal. The slider is still valid here, since the
// base class is destroyed afterwards.
ScratchVolumeSlider::~ScratchVolumeSlider()
{
    const double value = getSlider().getValue();
    if (value != startVolume && broadcaster != nullptr)
        broadcaster->postScratchVolumeChange (mixIndex, (float) startVolume, (float) value);
}

void ScratchVolumeSlider::setGain (double gain)
{
    if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating())
        arrangement->setScratchVolume (mixIndex, (float) gain);
}

// The base reads its song index in getGain and setGain; both are replaced here, so the index
// passed selects no song.
ClipVolumeSlider::ClipVolumeSlider (int id) : VolumeSliderComponent (-2), itemId (id) {}

double ClipVolumeSlider::getGain()
{
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    return arrangement != nullptr ? arrangement->getPreviewVolume() : 1.0;
}

void ClipVolumeSlider::setGain (double gain)
{
    if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating())
        arrangement->setPreviewVolume ((float) gain);
}

MasterVolumeSlider::MasterVolumeSlider() : VolumeSliderComponent (-1) {}

// The master gain does not go through the arrangement, so this slider works without one.
double MasterVolumeSlider::getGain()
{
    return getMasterGain();
}

void MasterVolumeSlider::setGain (double gain)
{
    setMasterGain ((float) gain);
}

//==============================================================================
VolumeSliderPopup::VolumeSliderPopup (std::unique_ptr<VolumeSliderComponent> component)
{
    // Has to run before the move, which leaves component empty. The object is complete by now, so
    // the subclass's getGain is the one called.
    component->refreshFromGain();
    addCustomItem (sliderItemId, std::move (component), nullptr);
}

// Shortcut for a song's volume; the other constructor does the loading and adds the item.
VolumeSliderPopup::VolumeSliderPopup (int songIndex)
    : VolumeSliderPopup (std::make_unique<VolumeSliderComponent> (songIndex))
{
}
