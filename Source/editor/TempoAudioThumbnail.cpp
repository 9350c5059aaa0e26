/*
 * Draws one lane of a clip's waveform along the mix's tempo map, coloured by how the clip shares
 * the timeline. drawTempoMapped finds the segment under the lane's left edge, then walks right in
 * chunks that end at a segment boundary, at the width limit or at the lane's end. Each drawn
 * chunk's edges become file seconds, which the base class stretches linearly between them.
 * updateFills must run before selectFill, which only picks one of the gradients it prepared.
 */
#include "editor/TempoAudioThumbnail.h"

#include "editor/ArrangementView.h"
#include "library/SongItem.h"
#include "mix/ArrangementManager.h"
#include "shell/ApplicationView.h"
#include "shell/brevandLookAndFeel.h"
#include "timebase/Timebase.h"

#include <limits>

namespace
{
const juce::Colour overlapBlue { 0, 0, 139 };
const juce::Colour lightGrey { 211, 211, 211 };
constexpr float dimmedOpacity = 0.3f;

juce::ColourGradient verticalGradient (juce::Colour top, juce::Colour bottom, int y, int height, float opacity)
{
    // Both x values are 0, so the colour changes with y only and chunks side by side join without
    // a seam.
    return juce::ColourGradient (top.withMultipliedAlpha (opacity), 0.0f, (float) y, bottom.withMultipliedAlpha (opacity),
                                 0.0f, (float) (y + height), false);
}
} // namespace

TempoAudioThumbnail::TempoAudioThumbnail (int samplesPerThumbnailSample, juce::AudioFormatManager& formats,
                                          juce::AudioThumbnailCache& cache, ArrangementView* owner)
    : juce::AudioThumbnail (samplesPerThumbnailSample, formats, cache), view (owner)
{
}

TempoAudioThumbnail::~TempoAudioThumbnail() = default;

TempoAudioThumbnail::Fill TempoAudioThumbnail::chooseFill (int id, const juce::Array<int>& ids)
{
    // Only the first and last ids count. For clip 7, {7} is solo and {7, 9} is overlap, while {3,
    // 7, 9} is other because 7 sits in the middle.
    if (ids.isEmpty() || (ids.getFirst() != id && ids.getLast() != id))
        return Fill::other;
    return ids.size() == 1 ? Fill::solo : Fill::overlap;
}

void TempoAudioThumbnail::updateFills (bool dim, int top, int height, bool focusMode)
{
    const auto* appView = ApplicationView::getInstance();
    const bool outOfFocus = focusMode && appView != nullptr && appView->getFocusSongIndex() != clipIndex;
    const float opacity = (dim || outOfFocus) ? dimmedOpacity : 1.0f;
    // The gradients are tied to the lane's top and height, so they are rebuilt when either changes
    // or the opacity does, and reused otherwise.
    if (opacity == fillOpacity && top == fillTop && height == fillHeight)
        return;
    fillOpacity = opacity;
    fillTop = top;
    fillHeight = height;
    const auto& blue = getAccentBlueColour();
    soloFill = verticalGradient (blue.brighter (0.5f), blue.darker (0.5f), top, height, opacity);
    overlapFill = verticalGradient (overlapBlue.brighter (0.5f), overlapBlue.darker (0.5f), top, height, opacity);
    otherFill = verticalGradient (lightGrey.brighter (0.6f), lightGrey.brighter (0.2f), top, height, opacity);
}

bool TempoAudioThumbnail::selectFill (juce::Graphics& g, const juce::Array<int>& ids) const
{
    switch (chooseFill (clipId, ids))
    {
        case Fill::solo: g.setGradientFill (soloFill); return false;
        case Fill::overlap: g.setGradientFill (overlapFill); return true;
        case Fill::other: break;
    }
    g.setGradientFill (otherFill);
    return false;
}

void TempoAudioThumbnail::drawTempoMapped (juce::Graphics& g, const ClipPaintSong& song, int x, int y, int w, int h,
                                           int channel, float zoom, int origin)
{
    // Painting must not bring the manager into being, so without one nothing is drawn.
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    auto* timebase = Timebase::getInstance();
    if (view == nullptr || arrangement == nullptr || timebase == nullptr || w <= 0)
        return;

    // Held until the method returns, because the reference and the iterators below point into the
    // view's own table.
    const juce::ScopedLock sl (view->getSegmentLock());
    const auto& segments = view->getClipSegments();
    // Before the first layout or after the last song left there is no segment to draw in.
    if (segments.empty())
        return;
    // Keys are x positions in the view, hence x - origin. upper_bound gives the first segment
    // starting beyond it, so the one before covers the left edge.
    auto segment = segments.upper_bound (x - origin);
    if (segment != segments.begin())
        --segment;

    if (clipIndex >= arrangement->getPlaylistLength())
        return;

    const double spp = view->getSecondsPerPixel();
    const double beatOrigin = song.beatOrigin;
    const auto* appView = ApplicationView::getInstance();
    updateFills (song.analysisState != 0, y, h, appView != nullptr && appView->isSongFocusView());

    constexpr int noBoundary = std::numeric_limits<int>::max();
    auto boundaryAfter = [&] (ClipSegmentTable::const_iterator s) {
        const auto next = std::next (s);
        // Adding origin turns the key back into the clip's coordinates. The last segment has no
        // boundary, so the walk never steps past it.
        return next != segments.end() ? next->first + origin : noBoundary;
    };
    bool overlap = selectFill (g, segment->second);
    int nextBoundary = boundaryAfter (segment);
    bool segmentChanged = false;
    // Chunks outside the clip region are walked but not drawn: the framework's
    // thumbnail would otherwise gather every chunk's levels for a narrow repaint.
    const auto clip = g.getClipBounds();
    // Only the loop's end follows the clip region. Chunks are still laid out from x, so a partial
    // repaint maps each one to the file just as a full repaint does.
    const int right = juce::jmin (x + w, clip.getRight());

    for (int px = x; px < right;)
    {
        if (segmentChanged)
        {
            overlap = selectFill (g, segment->second);
            segmentChanged = false;
        }
        int end = juce::jmin (px + maxChunkWidth, x + w);
        if (nextBoundary < end)
        {
            // The chunk is cut at the boundary and still drawn in the old fill; the flag defers
            // the new one to the next pass. A 250 pixel lane with a boundary at 120 gives 0-99,
            // 99-120, 120-219 and 219-250.
            end = nextBoundary;
            ++segment;
            nextBoundary = boundaryAfter (segment);
            segmentChanged = true;
        }
        if (end <= px) // a boundary at or before this pixel: the next segment starts here
        {
            px = juce::jmax (px, end);
            continue;
        }

        // A pending segmentChanged survives this skip, so the first visible chunk still gets its
        // own segment's fill.
        if (end <= clip.getX())
        {
            px = end;
            continue;
        }

        // Pixels become timeline seconds, then mix beats, then the song's beats. With origin -200
        // and 0.05 seconds per pixel, px 0 is 10 seconds.
        const double b0 = timebase->timeToBeat ((px - origin) * spp) - beatOrigin;
        const double b1 = timebase->timeToBeat ((end - origin) * spp) - beatOrigin;
        // A chunk ending before the song's beat 0 has nothing to show; one that straddles it
        // starts at beat 0.
        if (b1 >= 0.0)
        {
            const double s0 = song.getSampleAtBeat (juce::jmax (b0, 0.0)) / SongItem::gridSampleRate;
            const double s1 = song.getSampleAtBeat (b1) / SongItem::gridSampleRate;
            if (overlap)
            {
                // The grey lies under the waveform. setColour replaces the current fill, so the
                // gradient has to be set again before drawing.
                g.setColour (lightGrey);
                g.fillRect (px, y, end - px, h);
                g.setGradientFill (overlapFill);
            }
            drawChannel (g, { px, y, end - px, h }, s0, s1, channel, zoom);
        }
        px = end;
    }
}
