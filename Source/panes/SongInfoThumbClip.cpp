/*
 * Draws one song's waveform with a draggable first-bar marker, its label and optional bar and beat
 * lines. setSongId starts loading; when the thumbnail is ready, a change message tells the
 * listening view to lay the clip out again. setSongData supplies the bar and beat positions
 * separately. Pressing the marker hides the lines, and the next setSongData brings them back.
 * Marker and lines are placed from times through the current zoom, so changing the scale moves
 * them without changing the data.
 */
#include "panes/SongInfoThumbClip.h"

#include "editor/ArrangementView.h"
#include "editor/TimeMarker.h"
#include "library/LibraryManager.h"
#include "library/SongItem.h"
#include "mix/ArrangementManager.h"
#include "panes/SongInfoArrangementView.h"

namespace
{
const juce::Colour beforeFirstBarColour { 211, 211, 211 };
const juce::Colour lineColour { 255, 0, 0 };
constexpr auto markerTooltip = "Dragging this marker changes the Song's start offset to use when mixing";
} // namespace

SongInfoThumbClip::SongInfoThumbClip (SongInfoArrangementView* view) : AudioThumbnailClip (false, false), owner (view)
{
    firstBarMarker = std::make_unique<TimeMarker>();
    addChildComponent (*firstBarMarker);
    // The marker's mouse events arrive in this clip's own handlers, which therefore check
    // eventComponent to tell them from the clip's events.
    firstBarMarker->addMouseListener (this, false);
    firstBarMarker->addComponentListener (this);
    firstBarMarker->setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    firstBarMarker->setTooltip (markerTooltip);

    firstBarLabel = std::make_unique<juce::Label> ("First Bar Start Label", juce::String());
    addChildComponent (*firstBarLabel);
    firstBarLabel->setFont (juce::Font (15.0f, juce::Font::plain));
    firstBarLabel->setJustificationType (juce::Justification::centredLeft);
    firstBarLabel->setEditable (false, false, false);
    firstBarLabel->setColour (juce::Label::textColourId, juce::Colours::black);
    firstBarLabel->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    firstBarLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    firstBarLabel->setSize (labelWidth, labelHeight);
    // Sharing the value lets the label's text follow the marker without further calls.
    firstBarLabel->getTextValue().referTo (firstBarMarker->getLabelValue());
    // The label must not take the marker's clicks when it lies over it.
    firstBarLabel->setInterceptsMouseClicks (false, false);
}

SongInfoThumbClip::~SongInfoThumbClip()
{
    // Both registrations are removed while the marker still exists, so it cannot call back into a
    // clip that is being destroyed.
    firstBarMarker->removeMouseListener (this);
    firstBarMarker->removeComponentListener (this);
}

//==============================================================================
std::unique_ptr<SongItem> SongInfoThumbClip::getSong() const
{
    // The same id is looked up in a different manager depending on fromLibrary, so the flag must
    // match the id. The caller owns the returned copy, and gets null when the manager does not
    // exist.
    if (fromLibrary)
    {
        auto* library = LibraryManager::getInstanceWithoutCreating();
        return library != nullptr ? library->getSongCopy (getSongId()) : nullptr;
    }
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    return arrangement != nullptr ? arrangement->copySongById (getSongId()) : nullptr;
}

void SongInfoThumbClip::setSongId (int id)
{
    loadSong (id);
    // If the thumbnail is ready at once, listeners are told right away; otherwise the old song's
    // marker is hidden until thumbnailLoaded runs.
    if (isThumbnailReady() && isAnalysed())
        showFirstBarMarker();
    else
        firstBarMarker->setVisible (false);
}

void SongInfoThumbClip::thumbnailLoaded()
{
    // The length is known now: the view lays the clip out again. An unanalysed
    // song keeps its "Loading..." status and shows no marker.
    if (isAnalysed())
        firstBarMarker->setVisible (true);
    repaint();
    // Sent for an unanalysed song too, because the view needs the new length in either case.
    sendChangeMessage();
}

void SongInfoThumbClip::showFirstBarMarker()
{
    firstBarMarker->setVisible (true);
    repaint();
    sendChangeMessage();
}

double SongInfoThumbClip::getSecondsPerPixel() const
{
    return ArrangementView::zoomToSecondsPerPixel (zoom);
}

void SongInfoThumbClip::setZoom (double sliderValue)
{
    if (sliderValue == zoom)
        return;
    zoom = sliderValue;
    // Without a thumbnail there is no length to size by, so only the zoom is stored.
    if (getThumbnail() != nullptr)
    {
        const auto content = getContentBounds();
        setSize (juce::jmax ((int) (getThumbnailLength() / getSecondsPerPixel()), content.getWidth()), getHeight());
    }
    repaint();
}

void SongInfoThumbClip::setSongData (const SongItem& song)
{
    record = song.getSongInfo();
    beatPositions = song.getBeatVector();
    // A marker press put the lines aside until the edit it began is in.
    if (savedShowBars)
    {
        showBars = true;
        savedShowBars = false;
    }
    if (savedShowBeats)
    {
        showBeats = true;
        savedShowBeats = false;
    }
    repaint();
}

void SongInfoThumbClip::setFirstBarTime (double seconds)
{
    firstBarMarker->setFirstBarTime (seconds, true);
    // Only x follows the time, cut to a whole pixel; y is kept.
    firstBarMarker->setTopLeftPosition ((int) (seconds / getSecondsPerPixel()), firstBarMarker->getY());
}

void SongInfoThumbClip::setShowBars (bool show)
{
    if (show == showBars)
        return;
    showBars = show;
    repaint();
}

void SongInfoThumbClip::setShowBeats (bool show)
{
    if (show == showBeats)
        return;
    showBeats = show;
    repaint();
}

//==============================================================================
std::vector<int> SongInfoThumbClip::barLineXs (const std::vector<int32_t>& barMicros, double spp)
{
    std::vector<int> xs;
    xs.reserve (barMicros.size());
    // Bar times are in microseconds: 3000000 at 0.25 seconds per pixel is 3 seconds, which lands
    // on x = 12.
    for (auto t : barMicros)
        xs.push_back ((int) ((double) t / 1000000.0 / spp));
    return xs;
}

std::vector<int> SongInfoThumbClip::beatLineXs (const std::vector<int32_t>& beatSamples, double spp)
{
    std::vector<int> xs;
    xs.reserve (beatSamples.size());
    // Beats, unlike bars, are counted in samples at gridSampleRate, so the two lists need
    // different divisors.
    for (auto p : beatSamples)
        xs.push_back ((int) ((double) p / SongItem::gridSampleRate / spp));
    return xs;
}

void SongInfoThumbClip::drawWaveform (juce::Graphics& g, const SongItem&, int x, int y, int w, int h, double, double,
                                      int channel, float verticalZoomFactor)
{
    auto* thumb = getThumbnail();
    if (thumb == nullptr)
        return;
    const double spp = getSecondsPerPixel();
    const double a = x * spp, b = (x + w) * spp;
    // For an unanalysed song the split is put at the right end, so the stretch counts as lying
    // before the first bar.
    const double f = isAnalysed() ? firstBarMarker->getTime() : b;
    // n is the number of pixels before the first bar. With x = 100, w = 200, 0.25 seconds per
    // pixel and the bar at 50 seconds, the stretch runs from 25 to 75 seconds and n is 100: grey
    // covers x 100 to 200 and the gradient the rest. A bar left of the stretch makes n negative
    // and skips the grey part; one to the right makes n exceed w and skips the gradient.
    const int n = (int) ((f - a) / spp);
    if (n > 0)
    {
        g.setColour (beforeFirstBarColour);
        thumb->drawChannel (g, { x, y, juce::jmin (w, n), h }, a, juce::jmin (b, f), channel, verticalZoomFactor);
    }
    if (w > n)
    {
        const int from = juce::jmax (n, 0);
        g.setGradientFill (*createBackgroundGradient());
        thumb->drawChannel (g, { x + from, y, w - from, h }, juce::jmax (a, f), b, channel, verticalZoomFactor);
    }
}

void SongInfoThumbClip::paint (juce::Graphics& g)
{
    // The waveform is painted first so that the lines lie over it.
    AudioThumbnailClip::paint (g);
    if (! (showBars || showBeats) || ! isThumbnailReady() || ! isAnalysed())
        return;
    const double spp = getSecondsPerPixel();
    const auto visible = getContentBounds();
    const int top = 1, height = getHeight() - 3;
    g.setColour (lineColour);
    const auto draw = [&] (int x, int thickness) {
        // Lines outside the visible part are skipped; adding the thickness keeps one that is cut
        // by the left edge.
        if (x + thickness >= visible.getX() && x <= visible.getRight())
            g.fillRect (x, top, thickness, height);
    };
    if (showBeats)
        for (int x : beatLineXs (beatPositions, spp))
            draw (x, 1);
    if (showBars)
        for (int x : barLineXs (record.barVector, spp))
            draw (x, showBeats ? 2 : 1);
}

void SongInfoThumbClip::resized()
{
    // x is worked out again from the marker's time, which keeps the marker on its place in the
    // music when a zoom changes the clip's size.
    firstBarMarker->setBounds ((int) (firstBarMarker->getTime() / getSecondsPerPixel()), 1, firstBarMarker->getWidth(),
                               juce::jmax (0, getHeight() - 2));
}

//==============================================================================
juce::MouseCursor SongInfoThumbClip::getMouseCursor()
{
    // A control-click places the first bar.
    return juce::ModifierKeys::getCurrentModifiers().isCtrlDown() ? juce::MouseCursor::IBeamCursor
                                                                  : juce::MouseCursor::NormalCursor;
}

void SongInfoThumbClip::mouseEnter (const juce::MouseEvent& e)
{
    if (e.eventComponent != firstBarMarker.get())
        return;
    // Placed before it is shown, so the label does not appear at an old position.
    placeLabel();
    firstBarLabel->setVisible (true);
}

void SongInfoThumbClip::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == firstBarMarker.get())
        firstBarLabel->setVisible (false);
}

void SongInfoThumbClip::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent != firstBarMarker.get())
        return;
    // The lines describe the old first bar: hidden until the edit is in.
    savedShowBars = showBars;
    // The flags are saved before being cleared, since setSongData restores the lines from these
    // copies.
    savedShowBeats = showBeats;
    const bool wereShown = showBars || showBeats;
    showBars = showBeats = false;
    if (wereShown)
        repaint();
}

void SongInfoThumbClip::componentMovedOrResized (juce::Component& c, bool, bool)
{
    // Moving the marker, by dragging or by zooming, takes the label with it.
    if (&c == firstBarMarker.get())
        placeLabel();
}

void SongInfoThumbClip::placeLabel()
{
    const auto c = getContentBounds();
    const int x = firstBarMarker->getX();
    // The label sits on the side with more room. With visible content from 0 to 400, a marker at
    // 250 is past the middle at 200, so the label ends at the marker's left edge; at 150 it starts
    // at the right edge.
    if (x >= c.getX() + c.getWidth() / 2)
    {
        firstBarLabel->setJustificationType (juce::Justification::centredRight);
        firstBarLabel->setTopLeftPosition (x - labelWidth, 0);
    }
    else
    {
        firstBarLabel->setJustificationType (juce::Justification::centredLeft);
        firstBarLabel->setTopLeftPosition (x + firstBarMarker->getWidth(), 0);
    }
    repaint();
}
