/*
 * Loads a song's waveform thumbnail and paints it in a bordered frame with a title line. A load
 * starts in loadSong and goes on in loadThumbnail at a later step: either the cache fills the
 * thumbnail, or a reader is opened asynchronously and handed to takeReader. Both later steps carry
 * the number of their load and give up when a newer one has begun. Painting works from a
 * ClipPaintSong snapshot, renewed by loadSong and refreshSong, and not from the song itself.
 */
#include "editor/AudioThumbnailClip.h"

#include "editor/ThumbnailCache.h"
#include "library/SongItem.h"
#include "library/audio/AudioFormatRegistry.h"
#include "shell/brevandLookAndFeel.h"

#include <iterator>

namespace
{
constexpr int lanePadding = 2;
const juce::Colour analysingBorder { 128, 128, 128 };
constexpr auto noAudioText = "(No audio file selected)";

juce::Font makeTitleFont() { return { 11.0f, juce::Font::bold }; }
juce::Font makeMessageFont() { return { 14.0f }; }

// Loads the fonts' glyphs a few characters per tick: all at once takes ~40 ms.
// A typeface keeps a glyph's outline and kerning once loaded; sizes only scale it.
class FontWarmer : private juce::Timer, public juce::DeletedAtShutdown
{
public:
    FontWarmer() { startTimer (10); }
    ~FontWarmer() override { instance() = nullptr; }

    static FontWarmer*& instance()
    {
        static FontWarmer* warmer = nullptr;
        return warmer;
    }

    // Kept apart from instance(), which is null both before the warm-up and after it; this flag is
    // what stops warmUpFonts from starting a second run.
    static bool& done()
    {
        static bool warm = false;
        return warm;
    }

    // Returns true when every glyph was loaded.
    bool warmSome()
    {
        const juce::Font fonts[] = { makeTitleFont(), makeMessageFont() };
        constexpr juce::juce_wchar first = 32, last = 127, perStep = 12;
        // Each font takes eight steps over characters 32 to 126, the last one holding the 11 from
        // 116 on. With two fonts, ticks 1 to 16 load glyphs and tick 17 returns true.
        if (next >= last)
        {
            next = first;
            if (++font >= (int) std::size (fonts))
                return true;
        }
        juce::String chars;
        for (const juce::juce_wchar end = juce::jmin<juce::juce_wchar> (next + perStep, last); next < end; ++next)
            chars += juce::String::charToString (next);
        // The width is not used; measuring the text is what makes the typeface load the glyphs.
        fonts[font].getStringWidthFloat (chars);
        return false;
    }

private:
    void timerCallback() override
    {
        if (warmSome())
        {
            // Set before the delete, after which no member may be touched.
            done() = true;
            delete this;
        }
    }

    juce::juce_wchar next = 32;
    int font = 0;
};
} // namespace

// A song that starts at beat 64 with a one-beat index of 4 gets a beatOrigin of 60; a start of
// exactly 0.0 gives 0 whatever the index.
ClipPaintSong::ClipPaintSong (const SongItem& song)
    : title (song.getTrack()),
      analysisState (song.getAnalysisState()),
      fileLoaded (song.isFileLoaded()),
      beatOrigin (song.getArrangementStart() != 0.0 ? song.getArrangementStart() - song.getOneBeatIndex() : 0.0),
      beats (song.getBeatVector())
{
}

int ClipPaintSong::getSampleAtBeat (double beat) const
{
    return SongItem::sampleAtBeat (beats, beat);
}

AudioThumbnailClip::AudioThumbnailClip (bool single, bool title)
    : singleChannel (single), showTitle (title), clipColour (getAccentBlueColour()),
      titleFont (makeTitleFont()), messageFont (makeMessageFont())
{
}

void AudioThumbnailClip::warmUpFonts()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! FontWarmer::done() && FontWarmer::instance() == nullptr)
        FontWarmer::instance() = new FontWarmer();
}

bool AudioThumbnailClip::areFontsWarm()
{
    JUCE_ASSERT_MESSAGE_THREAD
    return FontWarmer::done();
}

AudioThumbnailClip::~AudioThumbnailClip()
{
    if (thumbnail != nullptr)
        thumbnail->removeChangeListener (this);
}

std::unique_ptr<juce::AudioThumbnail> AudioThumbnailClip::createThumbnail()
{
    auto* cache = getThumbnailCache();
    // With no thumbnail, loadSong stops early, getThumbnailLength gives 0 and isThumbnailReady
    // stays false.
    if (cache == nullptr)
        return nullptr;
    return std::make_unique<juce::AudioThumbnail> (samplesPerThumbnailSample, getAudioFormatManager(), *cache);
}

double AudioThumbnailClip::getThumbnailLength() const
{
    return thumbnail != nullptr ? thumbnail->getTotalLength() : 0.0;
}

bool AudioThumbnailClip::isThumbnailReady() const
{
    // An empty thumbnail already counts as fully loaded, so sourceSet is needed to tell a load
    // still under way from a finished one.
    return sourceSet && thumbnail != nullptr && thumbnail->isFullyLoaded();
}

void AudioThumbnailClip::loadSong (int id)
{
    JUCE_ASSERT_MESSAGE_THREAD
    songId = id;
    // Steps still queued for an earlier load hold a lower number, so they drop out when they
    // compare it with loadRequest.
    const int request = ++loadRequest;
    sourceSet = false;
    auto song = getSong();
    keepSong (song.get());
    if (thumbnail != nullptr)
        thumbnail->removeChangeListener (this);
    thumbnail = createThumbnail();
    startTime = endTime = 0.0;
    if (thumbnail == nullptr || song == nullptr)
        return;
    thumbnail->addChangeListener (this);
    verticalZoom = defaultVerticalZoom * song->getPeakGain();

    const auto file = song->getFile();
    // A missing file counts as a finished load: the thumbnail stays empty and paint shows the
    // no-audio text.
    if (! file.existsAsFile())
    {
        sourceSet = true; // nothing to wait for
        return;
    }
    // The clip may be deleted before the queued step runs; the weak reference is then null and the
    // step does nothing.
    juce::WeakReference<AudioThumbnailClip> self (this);
    queueThumbnailStep (*this, [self, file, request] {
        if (auto* clip = self.get())
            clip->loadThumbnail (file, request);
    });
}

void AudioThumbnailClip::loadThumbnail (const juce::File& file, int request)
{
    if (request != loadRequest || thumbnail == nullptr)
        return;
    // This key goes along to takeReader as well, so that the decoded thumbnail is stored under the
    // key looked up here.
    const auto hash = thumbnailHashFor (file);
    // A thumbnail the cache holds is read in, with no file opened.
    if (auto* cache = getThumbnailCache(); cache != nullptr && cache->loadThumb (*thumbnail, hash) && thumbnail->isFullyLoaded())
    {
        sourceSet = true;
        endTime = thumbnail->getTotalLength();
        repaint();
        return;
    }
    // The cache may have read in a thumbnail that was not fully decoded, so its levels are dropped
    // before the reader is asked for.
    thumbnail->clear();
    juce::WeakReference<AudioThumbnailClip> self (this);
    openThumbnailReaderAsync (file, this, [self, hash, request] (std::unique_ptr<juce::AudioFormatReader> reader) {
        if (auto* clip = self.get())
            clip->takeReader (std::move (reader), hash, request);
    });
}

void AudioThumbnailClip::refreshSong()
{
    JUCE_ASSERT_MESSAGE_THREAD
    keepSong (getSong().get());
    repaint();
}

void AudioThumbnailClip::keepSong (const SongItem* song)
{
    paintSong = song != nullptr ? std::make_unique<ClipPaintSong> (*song) : nullptr;
    // Makes paint lay the title out again, since comparing clip indexes alone would miss a new
    // title or state.
    titleIndex = -1;
    // A clip with a song fills all of itself, so what lies behind it need not be drawn.
    setOpaque (paintSong != nullptr);
}

void AudioThumbnailClip::takeReader (std::unique_ptr<juce::AudioFormatReader> reader, juce::int64 hash, int request)
{
    // Checked again because another load may have started while the file was being opened; the
    // unique_ptr then deletes the unused reader.
    if (request != loadRequest || thumbnail == nullptr)
        return;
    // Set for a null reader too, so a file that could not be opened ends the wait with a length of
    // 0.
    sourceSet = true;
    if (reader != nullptr)
        thumbnail->setReader (reader.release(), hash); // decoding goes on on the cache's thread
    startTime = 0.0;
    endTime = thumbnail->getTotalLength();
    repaint();
}

// Nothing here guards against repeats: each change received while the thumbnail is fully loaded
// calls thumbnailLoaded, so overrides must cope with several calls.
void AudioThumbnailClip::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
    if (thumbnail != nullptr && thumbnail->isFullyLoaded())
        thumbnailLoaded();
}

// Clips the local bounds by each ancestor in turn. A clip 1000 wide, placed at x -300 in a parent
// 400 wide, gives x 300 to 700; one scrolled out of view gives an empty rectangle.
juce::Rectangle<int> AudioThumbnailClip::getContentBounds() const
{
    auto visible = getLocalBounds();
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        visible = visible.getIntersection (getLocalArea (parent, parent->getLocalBounds()));
    return visible;
}

std::unique_ptr<juce::ColourGradient> AudioThumbnailClip::createBackgroundGradient() const
{
    const auto r = getContentBounds().toFloat();
    return std::make_unique<juce::ColourGradient> (clipColour.brighter (0.5f), 0.0f, r.getY(), clipColour.darker (0.5f), 0.0f,
                                                   r.getBottom(), false);
}

juce::String AudioThumbnailClip::getStateSuffix (const ClipPaintSong& song)
{
    switch (song.analysisState)
    {
        // A missing file is reported in state 0 only; in the others the progress text takes its
        // place.
        case 0: return song.fileLoaded ? juce::String() : juce::String (" - FILE NOT FOUND");
        case 1: return " - Importing...";
        default: return " - Updating...";
    }
}

juce::Colour AudioThumbnailClip::getBorderColour (const ClipPaintSong& song)
{
    return song.analysisState != 0 ? analysingBorder : juce::Colours::black;
}

void AudioThumbnailClip::paint (juce::Graphics& g)
{
    const auto r = getContentBounds();
    const auto* song = paintSong.get();
    if (song == nullptr || r.isEmpty())
        return;

    // All of the clip, as it is opaque (the clip region keeps this to what shows).
    g.fillAll (juce::Colours::white);

    // A length above 0 also proves that the thumbnail exists, so this branch uses it unchecked.
    if (getThumbnailLength() > 0.0)
    {
        const int channels = thumbnail->getNumChannels();
        const int lanes = singleChannel ? 1 : channels;
        if (channels >= 1)
        {
            // lanes is at least 1 here, so the division is sound. A clip 64 high with two channels
            // gets lanes of (64 - 4) / 2 = 30 pixels.
            const int h = (getHeight() - 2 * lanePadding) / lanes;
            for (int i = 0; i < lanes; ++i)
                drawWaveform (g, *song, r.getX() + lanePadding, r.getY() + lanePadding + i * h,
                              r.getWidth() - 2 * lanePadding, h, startTime, endTime, i, verticalZoom);
        }
    }
    else
    {
        g.setColour (juce::Colours::black);
        g.setFont (messageFont);
        g.drawFittedText (noAudioText, 0, 0, getWidth(), getHeight(), juce::Justification::centred, 2, 0.7f);
    }

    const auto border = getBorderColour (*song);
    g.setColour (border);
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 1.0f, 1.0f);

    if (showTitle)
    {
        if (const int index = getClipIndex(); index != titleIndex)
        {
            titleIndex = index;
            titleText = juce::String (index + 1) + " - " + song->title + getStateSuffix (*song);
            // Laid out once, as drawText lays out its box, and drawn at the title's x.
            titleGlyphs.clear();
            titleGlyphs.addLineOfText (titleFont, titleText, 0.0f, 0.0f);
            titleGlyphs.justifyGlyphs (0, titleGlyphs.getNumGlyphs(), 0.0f, 2.0f, 0.0f, 11.0f, juce::Justification::centredLeft);
            titleWidth = titleGlyphs.getBoundingBox (0, -1, true).getRight();
        }
        // Starts at the visible left edge, so the title stays in view when the clip's beginning is
        // scrolled away. If x 300 is the first visible pixel of a clip 1000 wide, x0 is 302 and
        // 698 pixels are left.
        const int x0 = juce::jmax (r.getX(), 0) + 2;
        if (titleWidth <= (float) (getWidth() - x0))
        {
            titleGlyphs.draw (g, juce::AffineTransform::translation ((float) x0, 0.0f));
        }
        else
        {
            // Too long for what is left of the clip: cut with an ellipsis.
            g.setFont (titleFont);
            g.drawText (titleText, x0, 2, getWidth() - x0, 11, juce::Justification::centredLeft, true);
        }
    }
}
