#pragma once

#include "library/ReferenceCountedSongItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

class AudioFilePlayer;

// The small preview bar of the song information window: follow, stop, play
// and volume over the window's song, with its own preview player and one
// display that counts bars and beats from the song's own grid (or shows the
// time). Using play or stop stops the mix. Its player is the arrangement's
// registered preview player while it lives. Message thread only.
class MiniTransport : public juce::Component,
                      public juce::Timer,
                      public juce::ChangeListener,
                      public juce::Button::Listener
{
public:
    static constexpr int refreshMs = 10;

    MiniTransport();
    ~MiniTransport() override;

    // Loads the song and positions it at its start; the preview does not start.
    void setSong (bool fromLibrary, ReferenceCountedSongItem::Ptr song);
    void playFrom (double seconds);
    void setPosition (double seconds);
    void returnToStart();
    // True when the preview was playing; the position stays.
    bool stopPreview();
    // Shown in place of the position while not empty.
    void setStatusText (const juce::String& text);
    void setPlainTimeMode (bool on);
    bool isPlainTimeMode() const noexcept { return plainTimeMode; }
    // The first bar line, or 0 in plain-time mode.
    double getSongStartTime() const;

    AudioFilePlayer* getAudioFilePlayer() const noexcept { return previewPlayer.get(); }
    juce::Button* getFollowCursorButton() noexcept { return &followButton; }
    juce::Button* getStopButton() noexcept { return &stopButton; }
    juce::Button* getPlayButton() noexcept { return &playButton; }
    juce::Button* getVolumeButton() noexcept { return &volumeButton; }
    juce::String getDisplayText() const { return beatCounter.getText(); }
    ReferenceCountedSongItem::Ptr getSong() const { return song; }

    // "Bar: n | Beat: m" at `micros` for a grid; a beat time not above 0 (a
    // damaged record) counts no beat.
    static juce::String barAndBeatText (const std::vector<int32_t>& bars, int64_t beatOffset, double beatTime,
                                        int64_t micros);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void updatePositionText (double seconds);
    void showBarAndBeat (double seconds);
    double previewPosition() const;

    bool fromLibrary = true;
    ReferenceCountedSongItem::Ptr song;
    std::unique_ptr<AudioFilePlayer> previewPlayer;
    juce::String statusText;
    bool plainTimeMode = false;
    bool autoFollow = false;
    juce::Label beatCounter { "beat Counter ", "test" };
    juce::ImageButton followButton { "pickupCursorButton" };
    juce::ImageButton stopButton { "stopButton" };
    juce::ImageButton playButton { "play button" };
    juce::ImageButton volumeButton { "volume button" };
    juce::Image backgroundImage;
    juce::Image displayImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MiniTransport)
};
