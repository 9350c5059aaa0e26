#pragma once

#include "mix/PreviewPlayer.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Plays one song on its own, outside the mix (a library song, a clip of the
// playlist or a scratch sample), through the device's source player at the
// master gain. While it plays the mix is ducked; a timer brings the mix back
// once the preview has stopped or ended. Message thread only.
class AudioFilePlayer : public juce::ChangeBroadcaster,
                        public juce::AsyncUpdater,
                        public juce::Timer,
                        public PreviewPlayer
{
public:
    // The mix's output gain while a song / a scratch sample previews.
    static constexpr float songDuck = 0.004f;
    static constexpr float scratchDuck = 0.1f;
    static constexpr int songDuckCheckMs = 1000;
    static constexpr int scratchDuckCheckMs = 500;
    static constexpr float gainFactor = 0.7f;
    static constexpr int readAheadSamples = 800000;

    AudioFilePlayer();
    ~AudioFilePlayer() override;

    juce::AudioTransportSource& getTransportSource() noexcept { return transport; }

    // Asks for a song (a library id, else an arrangement clip id); it is loaded
    // asynchronously, the views show "Loading..." meanwhile.
    void loadSong (int id, bool fromLibrary, double startSeconds);
    void loadAndPlay (int id, bool fromLibrary, double startSeconds);
    void play (double startSeconds);
    void playScratchSample (int scratchId, double startSeconds);
    // True when a preview was playing and is now stopped.
    bool stop();
    void unload();
    // Loads the file synchronously (nothing loaded when no format reads it).
    void loadFile (const juce::File&);

    void setGain (float) override;
    float getGain() const override { return gain; }

    void setPosition (double seconds);
    double getCurrentPosition() const;
    void setPositionProportional (double fraction);
    double getPositionProportional() const;

    juce::String getTrack() const { return songName; }
    bool isLoading() const noexcept { return loading; }
    bool isPlaying() const { return transport.isPlaying(); }

private:
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void startPreview (float duck, int checkMs);
    static void setMixDuck (float);

    juce::String songName;
    bool loading = false;
    bool startWhenLoaded = false;
    float gain = 1.0f;
    int songId = -1;
    bool fromLibrary = true;
    double startTime = 0.0;
    juce::TimeSliceThread readAheadThread { "Preview read-ahead" };
    juce::AudioTransportSource transport;
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilePlayer)
};
