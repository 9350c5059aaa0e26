#include "editor/AudioThumbnailClip.h"

#include "editor/ThumbnailCache.h"
#include "library/SongItem.h"
#include "library/audio/AudioFormatRegistry.h"
#include "shell/brevandLookAndFeel.h"

namespace
{
constexpr int lanePadding = 2;
const juce::Colour analysingBorder { 128, 128, 128 };
constexpr auto noAudioText = "(No audio file selected)";
} // namespace

AudioThumbnailClip::AudioThumbnailClip (bool single, bool title)
    : singleChannel (single), showTitle (title), clipColour (getAccentBlueColour())
{
}

AudioThumbnailClip::~AudioThumbnailClip()
{
    if (thumbnail != nullptr)
        thumbnail->removeChangeListener (this);
}

std::unique_ptr<juce::AudioThumbnail> AudioThumbnailClip::createThumbnail()
{
    auto* cache = getThumbnailCache();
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
    return sourceSet && thumbnail != nullptr && thumbnail->isFullyLoaded();
}

void AudioThumbnailClip::loadSong (int id)
{
    JUCE_ASSERT_MESSAGE_THREAD
    songId = id;
    const int request = ++loadRequest;
    sourceSet = false;
    auto song = getSong();
    if (thumbnail != nullptr)
        thumbnail->removeChangeListener (this);
    thumbnail = createThumbnail();
    startTime = endTime = 0.0;
    if (thumbnail == nullptr || song == nullptr)
        return;
    thumbnail->addChangeListener (this);
    verticalZoom = defaultVerticalZoom * song->getPeakGain();

    const auto file = song->getFile();
    const auto hash = thumbnailHashFor (file);
    // A thumbnail the cache holds draws at once, with no file opened.
    if (auto* cache = getThumbnailCache(); cache != nullptr && cache->loadThumb (*thumbnail, hash) && thumbnail->isFullyLoaded())
    {
        sourceSet = true;
        endTime = thumbnail->getTotalLength();
        repaint();
        return;
    }
    thumbnail->clear();
    if (! file.existsAsFile())
    {
        sourceSet = true; // nothing to wait for
        return;
    }
    juce::WeakReference<AudioThumbnailClip> self (this);
    openThumbnailReaderAsync (file, [self, hash, request] (std::unique_ptr<juce::AudioFormatReader> reader) {
        if (auto* clip = self.get())
            clip->takeReader (std::move (reader), hash, request);
    });
}

void AudioThumbnailClip::takeReader (std::unique_ptr<juce::AudioFormatReader> reader, juce::int64 hash, int request)
{
    if (request != loadRequest || thumbnail == nullptr)
        return;
    sourceSet = true;
    if (reader != nullptr)
        thumbnail->setReader (reader.release(), hash); // decoding goes on on the cache's thread
    startTime = 0.0;
    endTime = thumbnail->getTotalLength();
    repaint();
}

void AudioThumbnailClip::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
    if (thumbnail != nullptr && thumbnail->isFullyLoaded())
        thumbnailLoaded();
}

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

juce::String AudioThumbnailClip::getStateSuffix (const SongItem& song)
{
    switch (song.getAnalysisState())
    {
        case 0: return song.isFileLoaded() ? juce::String() : juce::String (" - FILE NOT FOUND");
        case 1: return " - Importing...";
        default: return " - Updating...";
    }
}

juce::Colour AudioThumbnailClip::getBorderColour (const SongItem& song)
{
    return song.getAnalysisState() != 0 ? analysingBorder : juce::Colours::black;
}

void AudioThumbnailClip::paint (juce::Graphics& g)
{
    const auto r = getContentBounds();
    auto song = getSong();
    if (song == nullptr || r.isEmpty())
        return;

    g.setColour (juce::Colours::white);
    g.fillRect (r);

    if (getThumbnailLength() > 0.0)
    {
        const int channels = thumbnail->getNumChannels();
        const int lanes = singleChannel ? 1 : channels;
        if (channels >= 1)
        {
            const int h = (getHeight() - 2 * lanePadding) / lanes;
            for (int i = 0; i < lanes; ++i)
                drawWaveform (g, *song, r.getX() + lanePadding, r.getY() + lanePadding + i * h,
                              r.getWidth() - 2 * lanePadding, h, startTime, endTime, i, verticalZoom);
        }
    }
    else
    {
        g.setColour (juce::Colours::black);
        g.setFont (juce::Font (14.0f));
        g.drawFittedText (noAudioText, 0, 0, getWidth(), getHeight(), juce::Justification::centred, 2, 0.7f);
    }

    const auto border = getBorderColour (*song);
    g.setColour (border);
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 1.0f, 1.0f);

    if (showTitle)
    {
        const int x0 = juce::jmax (r.getX(), 0) + 2;
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        const auto text = juce::String (getClipIndex() + 1) + " - " + song->getTrack() + getStateSuffix (*song);
        g.drawText (text, x0, 2, getWidth() - x0, 11, juce::Justification::centredLeft, true);
    }
}
