/*
 * Supplies the bar's pictures from image data compiled into TorvoArt. setUpButton looks up a
 * normal and a down picture for a symbol and hands them to the button. Decoding goes through
 * juce::ImageCache, so bars that use the same art can share the decoded images.
 */
#include "editor/TransportArt.h"

#include "TorvoArt.h"

namespace TransportArt
{
namespace
{
// Points into the compiled-in data and owns nothing; the sizes are in bytes.
struct Pair
{
    const char* normal;
    int normalSize;
    const char* down;
    int downSize;
};

Pair artFor (Symbol symbol)
{
    using namespace TorvoArt;
    switch (symbol)
    {
        case Symbol::play:    return { transport_play_normal_png, transport_play_normal_pngSize, transport_play_down_png, transport_play_down_pngSize };
        case Symbol::stop:    return { transport_stop_normal_png, transport_stop_normal_pngSize, transport_stop_down_png, transport_stop_down_pngSize };
        case Symbol::forward: return { transport_forward_normal_png, transport_forward_normal_pngSize, transport_forward_down_png, transport_forward_down_pngSize };
        case Symbol::rewind:  return { transport_rewind_normal_png, transport_rewind_normal_pngSize, transport_rewind_down_png, transport_rewind_down_pngSize };
        case Symbol::volume:  return { transport_volume_normal_png, transport_volume_normal_pngSize, transport_volume_down_png, transport_volume_down_pngSize };
        // Follow leaves the switch for the return below, so each path returns a pair, and without
        // a default a compiler can warn about a symbol that is not handled.
        case Symbol::follow:  break;
    }
    return { follow_normal_png, follow_normal_pngSize, follow_down_png, follow_down_pngSize };
}
} // namespace

void setUpButton (juce::ImageButton& button, Symbol symbol, const juce::String& tooltip)
{
    const auto art = artFor (symbol);
    const auto normal = juce::ImageCache::getFromMemory (art.normal, art.normalSize);
    const auto down = juce::ImageCache::getFromMemory (art.down, art.downSize);
    // The normal picture also serves for the mouse-over state, and the transparent overlay colours
    // leave the pictures untinted.
    button.setImages (false, true, true,
                      normal, 1.0f, juce::Colours::transparentBlack,
                      normal, 1.0f, juce::Colours::transparentBlack,
                      down, 1.0f, juce::Colours::transparentBlack);
    button.setTooltip (tooltip);
}

juce::Image background()
{
    return juce::ImageCache::getFromMemory (TorvoArt::transport_background_png, TorvoArt::transport_background_pngSize);
}

juce::Image display()
{
    return juce::ImageCache::getFromMemory (TorvoArt::transport_display_png, TorvoArt::transport_display_pngSize);
}
} // namespace TransportArt
