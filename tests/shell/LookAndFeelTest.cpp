/*
 * Paints into small off-screen images and reads the pixels back, so no window has to be opened.
 * The font helpers are given made-up lists of installed faces, which keeps their results
 * independent of the machine's own fonts. Scroll bar and toolbar painting is called directly on
 * the look and feel, while the slider is drawn through a component snapshot. Tests that draw text
 * make their local look and feel the default one first and clear it again before it goes out of
 * scope.
 */
#include "shell/brevandLookAndFeel.h"
#include "online/ChannelToolbar.h"
#include "support/GuiDriver.h"

#include <gtest/gtest.h>

using testing_support::colourDistance;

TEST (LookAndFeel, FaceChoices)
{
    // One row gives the installed names, the expected default face and the expected fallback. The
    // third row shows the two ending differently when no known face is installed: the default is
    // the name passed in, while the fallback is "Arial" although the list does not have it.
    struct Case
    {
        juce::StringArray installed;
        const char *sans, *fallback;
    };
    const Case cases[] = {
        { { "MS Gothic", "Arial", "Verdana" }, "Arial", "MS Gothic" }, // the Part's example
        { { "Arial Unicode MS", "Arial", "MS Gothic" }, "Arial Unicode MS", "Arial Unicode MS" },
        { { "DejaVu Sans" }, "<platform>", "Arial" },
        { { "arial", "ms gothic" }, "<platform>", "Arial" }, // letter case counts
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (brevandLookAndFeel::chooseDefaultSansSerifFace (c.installed, "<platform>"), c.sans);
        EXPECT_EQ (brevandLookAndFeel::chooseFallbackFace (c.installed), c.fallback);
    }
    // An installed "Arial Bold" is picked as a face of its own. Without one, the given name is
    // kept and the bold style is set on it instead.
    EXPECT_EQ (brevandLookAndFeel::chooseBoldFont ({ "Arial Bold" }, "Arial").getTypefaceName(), "Arial Bold");
    const auto bold = brevandLookAndFeel::chooseBoldFont ({ "DejaVu Sans" }, "<Sans-Serif>");
    EXPECT_TRUE (bold.isBold());
    EXPECT_EQ (bold.getTypefaceName(), "<Sans-Serif>");
}

TEST (LookAndFeel, ColoursAndBoldTextIsDrawn)
{
    brevandLookAndFeel lf;
    EXPECT_EQ (getAccentBlueColour(), juce::Colour (3, 158, 220));
    // Comparing addresses shows that both calls return a reference to one shared object.
    EXPECT_EQ (&getPanelGreyColour(), &getPanelGreyColour());
    EXPECT_EQ (getDropHighlightFillColour().getAlpha(), 8);
    EXPECT_EQ (lf.findColour (juce::AlertWindow::backgroundColourId), getPanelGreyColour());
    EXPECT_EQ (lf.findColour (juce::Slider::thumbColourId), juce::Colour (192, 192, 192));

    // Bold text must find a face on this system, not vanish.
    juce::LookAndFeel::setDefaultLookAndFeel (&lf);
    juce::Image img (juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g (img);
        g.setColour (juce::Colours::black);
        g.setFont (juce::Font (25.0f, juce::Font::bold));
        g.drawText ("Quillmoor", 0, 0, 200, 40, juce::Justification::centred);
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    // Counts pixels more than half opaque. The image starts transparent, so text without a face
    // would leave this at 0.
    int ink = 0;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            ink += img.getPixelAt (x, y).getAlpha() > 128;
    EXPECT_GT (ink, 200);
}

namespace
{
const juce::Colour background (255, 0, 0), thumbColour (0, 200, 0);

// The thumb starts at row 50, so a size of 60 covers rows 50 to 109: row 80 samples the thumb and
// row 150 the slot below it.
juce::Image drawBar (brevandLookAndFeel& lf, int thickness, int thumbSize, int thumbStart = 50)
{
    juce::ScrollBar bar (true);
    bar.setColour (juce::ScrollBar::backgroundColourId, background);
    bar.setColour (juce::ScrollBar::thumbColourId, thumbColour);
    juce::Image img (juce::Image::ARGB, thickness, 200, true);
    juce::Graphics g (img);
    lf.drawScrollbar (g, bar, 0, 0, thickness, 200, true, thumbStart, thumbSize, false, false);
    return img;
}
} // namespace

TEST (LookAndFeel, ScrollBarInsetsAndGrip)
{
    brevandLookAndFeel lf;
    // 15 px: slot not inset (edge column is slot), thumb inset by 1.
    auto thin = drawBar (lf, 15, 60);
    EXPECT_GT (colourDistance (thin.getPixelAt (0, 150), background), 100) << "slot reaches the edge";
    EXPECT_LT (colourDistance (thin.getPixelAt (1, 80), thumbColour), 40) << "thumb starts at 1";
    EXPECT_GT (colourDistance (thin.getPixelAt (0, 80), thumbColour), 40);

    // 16 px: slot inset 1, thumb inset 2.
    auto wide = drawBar (lf, 16, 60);
    EXPECT_EQ (wide.getPixelAt (0, 150), background);
    EXPECT_GT (colourDistance (wide.getPixelAt (1, 150), background), 100);
    EXPECT_GT (colourDistance (wide.getPixelAt (1, 80), thumbColour), 40) << "slot, not thumb, at 1";
    EXPECT_LT (colourDistance (wide.getPixelAt (2, 80), thumbColour), 40);

    // Grip only above 16 px: the middle line sits at row 58 for a 17 px thumb from 50.
    auto darkest = [] (const juce::Image& img) {
        // Holds the greatest distance from the thumb colour. Rows 54 to 63 lie inside both thumbs
        // tested (50 to 65 and 50 to 66), so the ends of the thumb do not count as a grip.
        int d = 0;
        for (int y = 54; y <= 63; ++y)
            d = juce::jmax (d, colourDistance (img.getPixelAt (7, y), thumbColour));
        return d;
    };
    EXPECT_LT (darkest (drawBar (lf, 16, 16)), 30);
    EXPECT_GT (darkest (drawBar (lf, 16, 17)), 60);
}

TEST (LookAndFeel, DisabledSliderThumbAtTwentyPercentOnTransparentTrack)
{
    brevandLookAndFeel lf;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lf);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5);
    slider.setBounds (0, 0, 200, 30);

    auto centreOf = [&] (bool enabled) {
        slider.setEnabled (enabled);
        // Scale 1 makes image pixels equal component coordinates. The value 0.5 puts the thumb's
        // centre at x = 100 of 200, and x = 30 is bare track.
        auto snap = slider.createComponentSnapshot (slider.getLocalBounds(), true, 1.0f);
        return std::make_pair (snap.getPixelAt (100, 15), snap.getPixelAt (30, 15));
    };
    const auto [enabledThumb, enabledTrack] = centreOf (true);
    const auto [disabledThumb, disabledTrack] = centreOf (false);
    slider.setLookAndFeel (nullptr);

    EXPECT_LT (colourDistance (enabledThumb, getAccentBlueColour()), 30) << "thumb image centre";
    EXPECT_GT (enabledTrack.getAlpha(), 200) << "enabled track is black";
    EXPECT_LT (disabledTrack.getAlpha(), 50) << "disabled track is transparent";
    // 20 % of the opaque thumb over the faint track.
    EXPECT_GT (disabledThumb.getAlpha(), 51 - 5);
    // 20 % of 255 is 51. The upper limit is looser because the track shows through: a track of
    // alpha 40 would give 51 + 40 * 0.8 = 83, still under 91.
    EXPECT_LT (disabledThumb.getAlpha(), 51 + 40);
    EXPECT_GT (disabledThumb.getBlue(), disabledThumb.getRed() + 40) << "still the thumb's blue";
}

namespace
{
struct TextItem : public juce::ToolbarButton
{
    TextItem() : juce::ToolbarButton (1, "General", std::make_unique<juce::DrawableRectangle>(), nullptr) {}
};

juce::Image label (brevandLookAndFeel& lf, bool toggled)
{
    TextItem item;
    item.setColour (juce::Toolbar::labelTextColourId, juce::Colours::white);
    item.setToggleState (toggled, juce::dontSendNotification);
    juce::Image img (juce::Image::ARGB, 80, 20, true);
    juce::Graphics g (img);
    lf.paintToolbarButtonLabel (g, 0, 0, 80, 20, "General", item);
    return img;
}

// Sums alpha instead of counting pixels, so that partly covered edge pixels weigh in by their
// coverage.
int inkOf (const juce::Image& img)
{
    int sum = 0;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            sum += img.getPixelAt (x, y).getAlpha();
    return sum;
}
} // namespace

TEST (LookAndFeel, ToggledToolbarButtonWhiteBoldAndHighlighted)
{
    brevandLookAndFeel lf;
    juce::LookAndFeel::setDefaultLookAndFeel (&lf);
    const auto on = label (lf, true), off = label (lf, false);
    int whiteInk = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x)
            if (on.getPixelAt (x, y).getAlpha() == 255)
                whiteInk += on.getPixelAt (x, y) == juce::Colours::white;
    EXPECT_GT (whiteInk, 20);
    // The same text must carry over 15 % more ink when toggled: with 1000 for the plain label, the
    // bold one needs more than 1150.
    EXPECT_GT (inkOf (on), inkOf (off) * 115 / 100) << "bold";

    TextItem item;
    item.setColour (juce::Toolbar::buttonMouseOverBackgroundColourId, juce::Colours::orange);
    item.setColour (juce::Toolbar::buttonMouseDownBackgroundColourId, juce::Colours::purple);
    // Hides the namespace's colour of the same name. Each call paints on a fresh transparent
    // image, so alpha 0 means that nothing was drawn.
    auto background = [&] (bool toggled, bool over, bool down) {
        item.setToggleState (toggled, juce::dontSendNotification);
        juce::Image img (juce::Image::ARGB, 10, 10, true);
        juce::Graphics g (img);
        lf.paintToolbarButtonBackground (g, 10, 10, over, down, item);
        return img.getPixelAt (5, 5);
    };
    EXPECT_EQ (background (true, false, false), juce::Colours::orange);
    EXPECT_EQ (background (false, true, true).getAlpha(), 0) << "never looks pressed, mouse-over ignored";

    // The lessons window's channel toolbar has no background; others do.
    ChannelToolbar channels;
    juce::Toolbar plain;
    for (auto* t : { (juce::Toolbar*) &channels, &plain })
    {
        t->setColour (juce::Toolbar::backgroundColourId, juce::Colours::green);
        juce::Image img (juce::Image::ARGB, 10, 10, true);
        juce::Graphics g (img);
        lf.paintToolbarBackground (g, 10, 10, *t);
        // One comparison covers both toolbars: the pixel must be transparent for the channel
        // toolbar and must not be for the plain one.
        EXPECT_EQ (img.getPixelAt (5, 5).getAlpha() == 0, t == &channels);
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
