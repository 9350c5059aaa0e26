/*
 * Picks the fonts for the whole application and draws scroll bars, linear sliders and toolbar
 * parts over LookAndFeel_V2. The constructor compares the installed typeface names with a short
 * list of preferred faces, sets the framework's default sans-serif and fallback faces from the
 * result, and builds one thumb image for each slider state. The font and drawing overrides later
 * only read these members. Cases without a drawing of their own, such as other slider styles, go
 * to the base class.
 */
#include "shell/brevandLookAndFeel.h"

#include "TorvoArt.h"

namespace
{
const juce::String arialUnicode ("Arial Unicode MS"), arial ("Arial"), msGothic ("MS Gothic"), arialBold ("Arial Bold");

constexpr float thumbPressedOverlay = 0.25f, thumbOverOverlay = 0.12f, thumbDisabledOpacity = 0.2f;

// Each state gets its own drawable over the same cached picture; only the black tint and the
// opacity differ.
std::unique_ptr<juce::DrawableImage> makeThumb (float overlayAlpha, float opacity)
{
    auto d = std::make_unique<juce::DrawableImage> (
        juce::ImageCache::getFromMemory (TorvoArt::slider_thumb_png, TorvoArt::slider_thumb_pngSize));
    // A new DrawableImage has a transparent overlay, so zero needs no call.
    if (overlayAlpha > 0.0f)
        d->setOverlayColour (juce::Colours::black.withAlpha (overlayAlpha));
    d->setOpacity (opacity);
    return d;
}
} // namespace

// The function-local static is built on the first call, so the colour can also be used while other
// statics are being initialised. The same holds for the colour functions below.
const juce::Colour& getAccentBlueColour()
{
    static const juce::Colour c (3, 158, 220);
    return c;
}
const juce::Colour& getPanelGreyColour()
{
    static const juce::Colour c (152, 149, 164);
    return c;
}
const juce::Colour& getMatchHighlightColour()
{
    static const juce::Colour c (232, 124, 47);
    return c;
}
const juce::Colour& getDropHighlightColour()
{
    static const juce::Colour c (255, 144, 0);
    return c;
}
const juce::Colour& getDropHighlightFillColour()
{
    // The cast selects the byte overload, where 8 of 255 is about 3% opacity; the float overload
    // expects 0 to 1.
    static const juce::Colour c (getDropHighlightColour().withAlpha ((juce::uint8) 8));
    return c;
}

juce::String brevandLookAndFeel::chooseDefaultSansSerifFace (const juce::StringArray& installed, const juce::String& platformDefault)
{
    if (installed.contains (arialUnicode))
        return arialUnicode;
    if (installed.contains (arial))
        return arial;
    return platformDefault;
}

// Differs from the default choice in its second step: with Arial and MS Gothic installed but no
// Arial Unicode MS, the default face is Arial and the fallback MS Gothic.
juce::String brevandLookAndFeel::chooseFallbackFace (const juce::StringArray& installed)
{
    if (installed.contains (arialUnicode))
        return arialUnicode;
    if (installed.contains (msGothic))
        return msGothic;
    return arial;
}

juce::Font brevandLookAndFeel::chooseBoldFont (const juce::StringArray& installed, const juce::String& regularFace)
{
    // The weight is part of this face's name, hence the plain style.
    if (installed.contains (arialBold))
        return juce::Font (arialBold, 15.0f, juce::Font::plain);
    return juce::Font (regularFace, 15.0f, juce::Font::bold);
}

brevandLookAndFeel::brevandLookAndFeel()
{
    // StringArray::contains compares exactly, letter case included.
    const auto installed = juce::Font::findAllTypefaceNames();

    // The platform's face by its real name: the generic name would map to itself here and find no face.
    const auto platformSans = juce::Font::getDefaultTypefaceForFont (
        juce::Font (juce::Font::getDefaultSansSerifFontName(), 15.0f, juce::Font::plain))->getName();
    const auto sansFace = chooseDefaultSansSerifFace (installed, platformSans);
    // From here on, fonts that ask for the generic sans-serif name get this face through the base
    // class.
    setDefaultSansSerifTypefaceName (sansFace);
    regularFont = juce::Font (sansFace, 15.0f, juce::Font::plain);
    secondFont = juce::Font (arialUnicode, 15.0f, juce::Font::plain);
    boldFont = chooseBoldFont (installed, sansFace);

    fallbackFace = chooseFallbackFace (installed);
    // This setting is process-wide, not tied to this object. getTypefaceForFont compares font
    // names with the same string, so both must change together.
    juce::Font::setFallbackFontName (fallbackFace);

    setColour (juce::ComboBox::buttonColourId, juce::Colours::white);
    setColour (juce::ComboBox::arrowColourId, juce::Colours::black);
    setColour (juce::Slider::thumbColourId, juce::Colour (192, 192, 192));
    setColour (juce::AlertWindow::backgroundColourId, getPanelGreyColour());
    setColour (juce::AlertWindow::textColourId, juce::Colours::black);
    setColour (juce::AlertWindow::outlineColourId, juce::Colours::white);
    setColour (juce::ProgressBar::foregroundColourId, getAccentBlueColour());
    setColour (juce::DocumentWindow::textColourId, juce::Colours::black);

    thumbNormal = makeThumb (0.0f, 1.0f);
    thumbPressed = makeThumb (thumbPressedOverlay, 1.0f);
    thumbOver = makeThumb (thumbOverOverlay, 1.0f);
    thumbDisabled = makeThumb (0.0f, thumbDisabledOpacity);
}

brevandLookAndFeel::~brevandLookAndFeel() = default;

// Swaps the requested font for one of the stored ones before the base class finds its typeface.
// Bold is tested first, so a bold request gets boldFont's face whatever face or slant it names. A
// plain request for the fallback face gets the regular face: with MS Gothic as fallback and Arial
// as default, plain MS Gothic resolves to Arial. Other fonts pass through unchanged. The 15 point
// height of the stored fonts does not matter, as a typeface has no size.
juce::Typeface::Ptr brevandLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    const juce::Font* picked = &font;
    if (font.isBold())
        picked = &boldFont;
    else if (font.getTypefaceName() != fallbackFace || font.isItalic())
        picked = &font;
    else
        picked = &regularFont; // a plain font asking for the fallback face
    return juce::LookAndFeel_V2::getTypefaceForFont (*picked);
}

// Paints in layers, each over the one before: background, slot, thumb, pressed tint, edge shading,
// grip lines and outline. Positions across the bar are fractions of its thickness, so the same
// code serves both directions.
void brevandLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                        bool vertical, int thumbStart, int thumbSize, bool /*isMouseOver*/, bool isMouseDown)
{
    using juce::Colour;
    namespace Colours = juce::Colours;
    g.fillAll (bar.findColour (juce::ScrollBar::backgroundColourId));

    // The thumb sits one pixel further in than the slot on each side. An 18 pixel wide bar has a
    // 16 pixel slot and a 14 pixel thumb; a 12 pixel bar has a 12 pixel slot and a 10 pixel thumb.
    const int slotIndent = juce::jmin (width, height) >= 16 ? 1 : 0;
    const int thumbIndent = slotIndent + 1;
    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat();
    const auto slot = area.reduced ((float) slotIndent);
    const float thickness = vertical ? area.getWidth() : area.getHeight();
    const float nearEdge = vertical ? area.getX() : area.getY();

    // Stays empty when there is nothing to scroll. The start is relative to the bar, so x or y is
    // added.
    juce::Rectangle<float> thumb;
    if (thumbSize > 0)
        thumb = (vertical ? juce::Rectangle<float> (area.getX(), (float) (y + thumbStart), area.getWidth(), (float) thumbSize)
                          : juce::Rectangle<float> ((float) (x + thumbStart), area.getY(), (float) thumbSize, area.getHeight()))
                    .reduced ((float) thumbIndent);

    // A gradient across the bar between two fractions of its thickness.
    auto across = [&] (Colour from, float fromFraction, Colour to, float toFraction) {
        // For a vertical bar at x 0 and 20 wide, fractions 0 and 0.7 run the gradient from x 0 to
        // 14. Past either end the end colour continues.
        const float a = nearEdge + thickness * fromFraction, b = nearEdge + thickness * toFraction;
        return vertical ? juce::ColourGradient (from, a, 0.0f, to, b, 0.0f, false)
                        : juce::ColourGradient (from, 0.0f, a, to, 0.0f, b, false);
    };
    auto rounded = [] (juce::Rectangle<float> r) {
        juce::Path p;
        // A radius of half the shorter side makes the ends full half circles.
        p.addRoundedRectangle (r, juce::jmin (r.getWidth(), r.getHeight()) * 0.5f);
        return p;
    };

    const auto thumbColour = bar.findColour (juce::ScrollBar::thumbColourId);
    const auto slotPath = rounded (slot);
    // The slot is the thumb's colour darkened, by about 27% black at the near edge and 10% from
    // 0.7 onwards, so it follows a changed thumb colour.
    g.setGradientFill (across (thumbColour.overlaidWith (Colour (0, 0, 0).withAlpha ((juce::uint8) 68)), 0.0f,
                               thumbColour.overlaidWith (Colour (0, 0, 0).withAlpha ((juce::uint8) 25)), 0.7f));
    g.fillPath (slotPath);
    // A second pass darkens the last 40% towards the far edge, which makes the slot look hollow.
    g.setGradientFill (across (Colours::transparentBlack, 0.6f, Colour (0, 0, 0).withAlpha ((juce::uint8) 25), 1.0f));
    g.fillPath (slotPath);

    // The indent can use up a short thumb: a length of 4 with an indent of 2 leaves 0, and only
    // the slot is shown.
    if (thumb.isEmpty())
        return;

    const auto thumbPath = rounded (thumb);
    g.setColour (thumbColour);
    g.fillPath (thumbPath);
    if (isMouseDown)
    {
        // The three channels add up to at most 765, so 384 divides at mid grey (128 each). A light
        // thumb is darkened when pressed and a dark one lightened, so the change shows on both.
        const bool light = thumbColour.getRed() + thumbColour.getGreen() + thumbColour.getBlue() >= 384;
        g.setColour (thumbColour.overlaidWith ((light ? Colours::black : Colours::white).withAlpha (0.05f)));
        g.fillPath (thumbPath);
    }
    {
        // The saved state ends with this block, so the grip and outline below are drawn without
        // the clip.
        juce::Graphics::ScopedSaveState state (g);
        // The gradient's start colour also covers everything before 0.6; the clip keeps it off the
        // near half of the thumb.
        g.reduceClipRegion (vertical ? area.withTrimmedLeft (thickness * 0.5f).toNearestInt()
                                     : area.withTrimmedTop (thickness * 0.5f).toNearestInt());
        g.setGradientFill (across (Colour (0, 0, 0).withAlpha ((juce::uint8) 16), 0.6f, Colours::transparentBlack, 1.0f));
        g.fillPath (thumbPath);
    }

    constexpr int gripMinimum = 16;
    // Tests the length before the indent. The three grip lines lie 4 pixels apart around the
    // middle and need this much room.
    if (thumbSize > gripMinimum)
    {
        const float middle = vertical ? thumb.getCentreY() : thumb.getCentreX();
        const float from = nearEdge + thickness * 0.3f, to = nearEdge + thickness * 0.7f;
        for (float offset : { 4.0f, 0.0f, -4.0f })
        {
            const float at = middle + offset;
            auto line = [&] (float pos) {
                return vertical ? juce::Line<float> (from, pos, to, pos) : juce::Line<float> (pos, from, pos, to);
            };
            g.setColour (Colours::black.withAlpha (0.35f));
            g.drawLine (line (at), 1.0f);
            // A faint light line one pixel before each dark one gives the grip its engraved look.
            g.setColour (Colours::white.withAlpha (0.15f));
            g.drawLine (line (at - 1.0f), 1.0f);
        }
    }

    // Drawn last so that no tint or shading covers the outline.
    g.setColour (Colour (0, 0, 0).withAlpha ((juce::uint8) 76));
    g.strokePath (thumbPath, juce::PathStrokeType (0.4f));
}

void brevandLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float,
                                                     float, float, const juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Used as the thickness of the track: a thumb radius of 9 gives a 7 pixel track.
    const float r = (float) (getSliderThumbRadius (slider) - 2);
    const bool enabled = slider.isEnabled();
    // The disabled base is fully transparent, so the overlays alone remain: black at about 13%
    // fading to 8%. The enabled base is opaque black.
    const auto track = enabled ? juce::Colours::black : juce::Colours::transparentWhite;
    const auto colourA = track.overlaidWith (juce::Colours::black.withAlpha (enabled ? 0.25f : 0.13f));
    const auto colourB = track.overlaidWith (juce::Colour (0, 0, 0).withAlpha ((juce::uint8) 20));

    juce::Path path;
    if (slider.isHorizontal())
    {
        const float top = (float) y + (float) height * 0.5f - r * 0.5f;
        g.setGradientFill (juce::ColourGradient::vertical (colourA, top, colourB, top + r));
        // The track reaches half its thickness past both ends, so the thumb still has track under
        // its centre at the limits. With x 10, width 100 and r 7 it runs from 6.5 to 113.5.
        path.addRoundedRectangle ((float) x - r * 0.5f, top, (float) width + r, r, 5.0f);
    }
    else
    {
        const float left = (float) x + (float) width * 0.5f - r * 0.5f;
        g.setGradientFill (juce::ColourGradient::horizontal (colourA, left, colourB, left + r));
        path.addRoundedRectangle (left, (float) y - r * 0.5f, r, (float) height + r, 5.0f);
    }
    g.fillPath (path);
    g.setColour (juce::Colour (192, 192, 192));
    g.strokePath (path, juce::PathStrokeType (0.6f));
}

void brevandLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                float minSliderPos, float maxSliderPos,
                                                const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The thumb images suit only the two single-value styles; the base class draws the others.
    if (style != juce::Slider::LinearHorizontal && style != juce::Slider::LinearVertical)
    {
        juce::LookAndFeel_V2::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }
    const float r = (float) (getSliderThumbRadius (slider) - 3);
    const bool horizontal = style == juce::Slider::LinearHorizontal;
    // sliderPos is a pixel position along the track; the other coordinate is the middle of the
    // slider's area.
    const float cx = horizontal ? sliderPos : (float) x + (float) width * 0.5f;
    const float cy = horizontal ? (float) y + (float) height * 0.5f : sliderPos;

    // The order of the tests sets the priority: disabled wins over pressed, and pressed over
    // hovered.
    juce::DrawableImage* image = thumbNormal.get();
    if (! slider.isEnabled())
        image = thumbDisabled.get();
    else if (slider.isMouseButtonDown())
        image = thumbPressed.get();
    else if (slider.isMouseOverOrDragging())
        image = thumbOver.get();

    // The corner is cut to whole pixels so the image does not blur between them as it moves: a
    // centre at 50.7 with r 6 gives 44, not 44.7.
    const juce::Rectangle<float> square ((float) (int) (cx - r), (float) (int) (cy - r), 2.0f * r, 2.0f * r);
    image->drawWithin (g, square, juce::RectanglePlacement::centred, 1.0f);
}

void brevandLookAndFeel::paintToolbarBackground (juce::Graphics& g, int width, int height, juce::Toolbar& toolbar)
{
    // The cast goes sideways from Toolbar to an unrelated base, so it succeeds only for a class
    // that derives from both.
    if (dynamic_cast<BackgroundlessToolbar*> (&toolbar) != nullptr)
        return;
    juce::LookAndFeel_V2::paintToolbarBackground (g, width, height, toolbar);
}

// Hands the toggle state to the base class in place of its mouse-over flag, so hovering changes
// nothing.
void brevandLookAndFeel::paintToolbarButtonBackground (juce::Graphics& g, int width, int height, bool isMouseOver,
                                                       bool, juce::ToolbarItemComponent& item)
{
    // A toggled-on button looks highlighted; none ever looks pressed.
    juce::LookAndFeel_V2::paintToolbarButtonBackground (g, width, height, item.getToggleState(), false, item);
    juce::ignoreUnused (isMouseOver);
}

void brevandLookAndFeel::paintToolbarButtonLabel (juce::Graphics& g, int x, int y, int width, int height,
                                                  const juce::String& text, juce::ToolbarItemComponent& item)
{
    const bool on = item.getToggleState();
    // A toggled-on label is white even when disabled. Otherwise the colour may be inherited from
    // the toolbar, and fades to a quarter when disabled.
    g.setColour (on ? juce::Colours::white
                    : item.findColour (juce::Toolbar::labelTextColourId, true).withAlpha (item.isEnabled() ? 1.0f : 0.25f));
    const float fontHeight = juce::jmin ((float) height * 0.85f, 14.0f);
    g.setFont (juce::Font (fontHeight, on ? juce::Font::bold : juce::Font::plain));
    // The number of lines follows from the height: 40 pixels with a 14 point font allows 2. Text
    // may be squeezed to 70% of its width before it is cut short.
    g.drawFittedText (text, x, y, width, height, juce::Justification::centred, juce::jmax (1, height / (int) fontHeight), 0.7f);
}
