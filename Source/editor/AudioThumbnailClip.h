#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

class SongItem;

// A song's waveform in a frame with its title and state. Subclasses say which
// song it shows, the horizontal scale and how a lane is drawn. The thumbnail
// decodes on the shared cache's thread; its reader is opened on a worker.
class AudioThumbnailClip : public juce::Component, public juce::ChangeListener
{
public:
    AudioThumbnailClip (bool singleChannel, bool showTitle);
    ~AudioThumbnailClip() override;

    virtual void setClipIndex (int) {}
    virtual int getClipIndex() const { return 0; }
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    virtual void thumbnailLoaded() {}
    // A copy of the song shown, or none.
    virtual std::unique_ptr<SongItem> getSong() const = 0;
    virtual void setSongId (int id) = 0;
    virtual std::unique_ptr<juce::AudioThumbnail> createThumbnail();
    virtual double getSecondsPerPixel() const = 0;
    virtual void drawWaveform (juce::Graphics&, const SongItem& song, int x, int y, int width, int height,
                               double startTime, double endTime, int channel, float zoom) = 0;

    int getSongId() const noexcept { return songId; }
    double getThumbnailLength() const;
    void setSamplesPerThumbnailSample (int n) { samplesPerThumbnailSample = n; }
    // The part of the clip not clipped away by its parents.
    juce::Rectangle<int> getContentBounds() const;
    std::unique_ptr<juce::ColourGradient> createBackgroundGradient() const;

    juce::AudioThumbnail* getThumbnail() const noexcept { return thumbnail.get(); }
    // The reader was handed over (or the cache had the thumbnail) and decoding finished.
    bool isThumbnailReady() const;
    float getVerticalZoom() const noexcept { return verticalZoom; }

    void paint (juce::Graphics&) override;

    static constexpr float defaultVerticalZoom = 0.8f;

    // The title's suffix and the border's colour for a song's state.
    static juce::String getStateSuffix (const SongItem&);
    static juce::Colour getBorderColour (const SongItem&);

protected:
    void loadSong (int id);

    std::unique_ptr<juce::AudioThumbnail> thumbnail;
    int songId = -1;
    double startTime = 0.0, endTime = 0.0;
    const bool singleChannel, showTitle;
    juce::Colour clipColour;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    float verticalZoom = defaultVerticalZoom;
    int samplesPerThumbnailSample = 64;

private:
    void takeReader (std::unique_ptr<juce::AudioFormatReader>, juce::int64 hash, int request);

    // Counts loads, so that a reader opened for an earlier one is dropped.
    int loadRequest = 0;
    bool sourceSet = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioThumbnailClip)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioThumbnailClip)
};
