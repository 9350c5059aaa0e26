#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The application's one look-and-feel: its fonts, a few framework colours and
// its own scroll bars, linear sliders and toolbar buttons. Installed as the
// default at start-up and removed before it is deleted at shutdown.
class brevandLookAndFeel : public juce::LookAndFeel_V2
{
public:
    // A toolbar that also derives from this is drawn without a background
    // (the lessons window's channel toolbar).
    class BackgroundlessToolbar
    {
    public:
        virtual ~BackgroundlessToolbar() = default;
    };

    brevandLookAndFeel();
    ~brevandLookAndFeel() override;

    // Face choices over the installed typeface names (compared exactly).
    static juce::String chooseDefaultSansSerifFace (const juce::StringArray& installed, const juce::String& platformDefault);
    static juce::String chooseFallbackFace (const juce::StringArray& installed);
    // "Arial Bold" where installed; elsewhere that name finds no face and its
    // text would not be drawn at all, so the regular face in bold.
    static juce::Font chooseBoldFont (const juce::StringArray& installed, const juce::String& regularFace);

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                     float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;
    void paintToolbarBackground (juce::Graphics&, int width, int height, juce::Toolbar&) override;
    void paintToolbarButtonBackground (juce::Graphics&, int width, int height, bool isMouseOver, bool isMouseDown,
                                       juce::ToolbarItemComponent&) override;
    void paintToolbarButtonLabel (juce::Graphics&, int x, int y, int width, int height, const juce::String& text,
                                  juce::ToolbarItemComponent&) override;

    const juce::Font& getRegularFont() const noexcept { return regularFont; }
    const juce::Font& getBoldFont() const noexcept { return boldFont; }
    const juce::String& getFallbackFace() const noexcept { return fallbackFace; }

private:
    juce::Font regularFont, secondFont, boldFont;
    juce::String fallbackFace;
    std::unique_ptr<juce::DrawableImage> thumbNormal, thumbPressed, thumbOver, thumbDisabled;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (brevandLookAndFeel)
};

// Colours shared by views of several areas; made once, kept for the process.
const juce::Colour& getAccentBlueColour();
const juce::Colour& getPanelGreyColour();
const juce::Colour& getMatchHighlightColour();
const juce::Colour& getDropHighlightColour();
const juce::Colour& getDropHighlightFillColour();
