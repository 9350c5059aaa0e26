/*
 * Stacks the playlist table under a 32-pixel button strip and draws the line between them.
 */
#include "panes/PlaylistViewHolder.h"

#include "shell/ImageButtonArt.h"
#include "TorvoArt.h"

namespace
{
constexpr int stripHeight = 32;
juce::Image art (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }
} // namespace

PlaylistViewHolder::PlaylistViewHolder()
{
    playlistView.setName ("playlist");
    addAndMakeVisible (playlistView);

    recordButton.setTooltip ("Record Playlist to File");
    setButtonArt (recordButton, art (TorvoArt::record_normal_png, TorvoArt::record_normal_pngSize),
                  art (TorvoArt::record_over_png, TorvoArt::record_over_pngSize),
                  art (TorvoArt::record_down_png, TorvoArt::record_down_pngSize));
    recordButton.addListener (this);
    addAndMakeVisible (recordButton);
    // Set last, because it triggers resized, which places both children.
    setSize (420, 362);
}

PlaylistViewHolder::~PlaylistViewHolder() = default;

void PlaylistViewHolder::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    // Only the bottom edge falls inside: one grey line under the button strip.
    g.setColour (juce::Colour (0x80808080));
    // The bottom edge lands at y = -1 + 33 - 1 = 31, the strip's last pixel row, so it must follow
    // stripHeight.
    g.drawRect (-8, -1, getWidth() + 12, stripHeight + 1, 1);
}

void PlaylistViewHolder::resized()
{
    // A holder lower than the strip gives the table height 0, not a negative one.
    playlistView.setBounds (0, stripHeight, getWidth(), juce::jmax (0, getHeight() - stripHeight));
    recordButton.setBounds (1, 3, 113, 24);
}
