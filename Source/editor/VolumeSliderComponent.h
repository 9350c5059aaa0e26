#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MixControlMessageBroadcaster;
class VolumeSliderComponent;

// The floating dB read-out beside the thumb of a volume slider: its own
// always-on-top desktop window, made at the slider's first move.
class SliderDisplayPopup : public juce::Component
{
public:
    SliderDisplayPopup (juce::Slider& slider, juce::Component& owner);

    // "-6.0 dB" for a gain of 0.5, "-Inf dB" for 0.
    static juce::String textFor (double gain);

    void update();
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics&) override;

private:
    juce::Slider& slider;
    juce::Component& owner;
    juce::Font font { 11.5f, juce::Font::plain };
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderDisplayPopup)
};

// A vertical slider over a linear gain 0..2 (+6 dB at the top, 0 dB in the
// middle, off at the bottom), shown as the one item of a pop-up menu. The base
// class edits a song clip's volume; the subclasses pick another gain.
class VolumeSliderComponent : public juce::PopupMenu::CustomComponent, public juce::Slider::Listener
{
public:
    explicit VolumeSliderComponent (int songIndex);
    ~VolumeSliderComponent() override;

    // Sets the slider to the gain without a change message.
    void refreshFromGain();
    juce::Slider& getSlider() noexcept { return *slider; }
    SliderDisplayPopup* getDisplay() noexcept { return display.get(); }

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void sliderValueChanged (juce::Slider*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    virtual double getGain();
    virtual void setGain (double gain);

protected:
    int songIndex;

private:
    std::unique_ptr<SliderDisplayPopup> display;
    std::unique_ptr<juce::Slider> slider;
    std::unique_ptr<juce::Label> title;
    std::unique_ptr<juce::Label> offMark;
    std::unique_ptr<juce::Label> maxMark;
    std::unique_ptr<juce::Label> centreMark;
    juce::Path wedge;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeSliderComponent)
};

// The scratch-effect volume of one transition: applied live, one undoable
// step posted when the pop-up closes with a changed value.
class ScratchVolumeSlider : public VolumeSliderComponent
{
public:
    ScratchVolumeSlider (int mixIndex, MixControlMessageBroadcaster* broadcaster);
    ~ScratchVolumeSlider() override;

    double getGain() override { return startVolume; }
    void setGain (double gain) override;

private:
    int mixIndex;
    double startVolume;
    MixControlMessageBroadcaster* broadcaster;
};

// The gain of the preview player registered with the arrangement.
class ClipVolumeSlider : public VolumeSliderComponent
{
public:
    explicit ClipVolumeSlider (int itemId);
    double getGain() override;
    void setGain (double gain) override;

private:
    int itemId;
};

// The master output gain.
class MasterVolumeSlider : public VolumeSliderComponent
{
public:
    MasterVolumeSlider();
    double getGain() override;
    void setGain (double gain) override;
};

// A pop-up menu whose only item is a volume slider; the menu owns the slider.
class VolumeSliderPopup : public juce::PopupMenu
{
public:
    static constexpr int sliderItemId = 1;

    explicit VolumeSliderPopup (std::unique_ptr<VolumeSliderComponent> component);
    explicit VolumeSliderPopup (int songIndex);
};
