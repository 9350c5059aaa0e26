#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>
#include <vector>

class SongItem;

// What a clip paints of its song. The clip takes it when the song loads and
// again when the arrangement says the song or the mixes changed (`refreshSong`),
// so that a paint copies nothing from the arrangement.
struct ClipPaintSong
{
    explicit ClipPaintSong (const SongItem&);
    // The file's sample at a beat of the song, through the kept beat grid.
    int getSampleAtBeat (double beat) const;

    juce::String title;
    int analysisState = 0;
    bool fileLoaded = false;
    // The song's timeline beat at its own beat 0: its start, less its first-bar
    // index for any song but the first.
    double beatOrigin = 0.0;
    std::vector<int32_t> beats;
};

// A song's waveform in a frame with its title and state. Subclasses say which
// song it shows, the horizontal scale and how a lane is drawn. The thumbnail
// decodes on the shared cache's thread; its reader is opened on a worker, and
// both the reader's hand-over and a read-in from the cache take their turn
// with the other clips' (see ThumbnailCache.h).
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
    virtual void drawWaveform (juce::Graphics&, const ClipPaintSong& song, int x, int y, int width, int height,
                               double startTime, double endTime, int channel, float zoom) = 0;

    // Takes what painting needs from the song again (none when it is gone) and repaints.
    void refreshSong();
    const ClipPaintSong* getPaintSong() const noexcept { return paintSong.get(); }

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

    // Loads the glyphs of the clips' fonts on later turns of the loop, so that the
    // first paint of a loading mix does not (freetype outlines and kerning). Run once, early.
    static void warmUpFonts();
    static bool areFontsWarm();

    // The title's suffix and the border's colour for a song's state.
    static juce::String getStateSuffix (const ClipPaintSong&);
    static juce::Colour getBorderColour (const ClipPaintSong&);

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
    void keepSong (const SongItem*);
    // Reads the thumbnail in from the cache, or else asks for a reader.
    void loadThumbnail (const juce::File&, int request);
    void takeReader (std::unique_ptr<juce::AudioFormatReader>, juce::int64 hash, int request);

    // Counts loads, so that a reader opened for an earlier one is dropped.
    int loadRequest = 0;
    bool sourceSet = false;
    std::unique_ptr<ClipPaintSong> paintSong;
    // The title line as last drawn, and the clip index it was made for.
    juce::String titleText;
    juce::GlyphArrangement titleGlyphs;
    float titleWidth = 0.0f;
    int titleIndex = -1;
    const juce::Font titleFont, messageFont;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioThumbnailClip)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioThumbnailClip)
};
