#pragma once

#include "editor/ArrangementView.h"

#include <memory>

class MiniTransport;
class SongInfoThumbClip;
class SongItem;

// The song waveform view of the song information window: the timeline with one
// clip, the song itself on a plain time axis, whose play head is the window's
// song preview (the mini transport), not the mix.
class SongInfoArrangementView : public ArrangementView, public juce::Button::Listener
{
public:
    SongInfoArrangementView (juce::Viewport* viewport, juce::Slider* zoomSlider, MiniTransport* miniTransport);
    ~SongInfoArrangementView() override;

    void setSong (int songId, bool fromLibrary);
    void setSongData (const SongItem& song);
    SongInfoThumbClip* getClip() const noexcept { return clip.get(); }
    bool holdsClip() const;

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    int layoutClips (int width, int height, int fromIndex) override;
    void applyZoom (bool byZoomDrag) override;
    bool startPlayback() override;
    void scrubToMarker() override;
    void seekToMarker() override;
    void endScrub() override;
    double getPlaybackTime() override;
    void buttonClicked (juce::Button*) override;

    // The one song's view takes no part in the arrangement's changes.
    void songsAdded (int, const juce::Array<int>&) override {}
    void songsRemoved (const juce::Array<int>&) override {}
    void songsMoved (const juce::Array<int>&) override {}
    void songChanged (int) override {}
    void mixChanged (int) override {}
    void selectedMixChanged (int) override {}
    void automationChanged (int, int) override {}
    void arrangementReloaded() override {}

private:
    void updateStatusText();
    void placeClip();

    bool resumeAfterScrub = false;
    std::unique_ptr<SongInfoThumbClip> clip;
    juce::Slider* const zoomSlider;
    MiniTransport* const miniTransport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongInfoArrangementView)
};
