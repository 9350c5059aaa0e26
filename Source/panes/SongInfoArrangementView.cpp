/*
 * Lays out one song's waveform clip on a zoomable timeline and ties the play head to the preview
 * player. setSong loads the clip; once its thumbnail is ready, the clip's change message sizes the
 * view and scrolls to the first bar. Changes of the transport source start or stop the timer that
 * follows playback. Positions and times are converted through getSecondsPerPixel, with time 0 at x
 * = 0. The mini transport may be null, but one that is passed in must outlive the view, since the
 * destructor still uses it.
 */
#include "panes/SongInfoArrangementView.h"

#include "common/ExceptionReporting.h"
#include "editor/ArrangementViewBottomContainer.h"
#include "editor/ArrangementViewTopContainer.h"
#include "editor/MiniTransport.h"
#include "editor/TimeMarker.h"
#include "editor/WaveformHorizontalRuler.h"
#include "engine/AudioFilePlayer.h"
#include "panes/SongInfoThumbClip.h"

namespace
{
constexpr const char* source = "SongInfoArrangementView";
constexpr int bottomHeight = 29;
constexpr int followIntervalMs = 100;
constexpr auto loadingText = "Loading...";
} // namespace

SongInfoArrangementView::SongInfoArrangementView (juce::Viewport* vp, juce::Slider* slider, MiniTransport* mini)
    : ArrangementView (*vp, *slider, true), zoomSlider (slider), miniTransport (mini)
{
    clip = std::make_unique<SongInfoThumbClip> (this);
    // The top container shows the clip but this class owns it, so the destructor takes it out of
    // the container before deleting it.
    getTopContainer()->addAndMakeVisible (*clip);
    clip->addChangeListener (this);
    getTopContainer()->setNumLanes (1);
    getZoomRuler()->setTooltip ("Timeline - Drag to Zoom");
    if (miniTransport != nullptr)
    {
        miniTransport->getAudioFilePlayer()->addChangeListener (this);
        miniTransport->getAudioFilePlayer()->getTransportSource().addChangeListener (this);
        miniTransport->getStopButton()->addListener (this);
        // referTo makes both values share one source, so toggling the follow button changes the
        // view's setting directly and the reverse.
        getFollowPlaybackValue().referTo (miniTransport->getFollowCursorButton()->getToggleStateValue());
    }
}

SongInfoArrangementView::~SongInfoArrangementView()
{
    if (miniTransport != nullptr)
    {
        miniTransport->getAudioFilePlayer()->removeChangeListener (this);
        miniTransport->getAudioFilePlayer()->getTransportSource().removeChangeListener (this);
        miniTransport->getStopButton()->removeListener (this);
    }
    // Pointing at a fresh value cuts the link to the button's toggle state.
    getFollowPlaybackValue().referTo (juce::Value (juce::var (false)));
    clip->removeChangeListener (this);
    getTopContainer()->clearClips();
    getTopContainer()->removeChildComponent (clip.get());
    clip.reset();
}

bool SongInfoArrangementView::holdsClip() const
{
    // A clip without a song has id -1 and counts as not held, so layout leaves it alone.
    return clip != nullptr && clip->getParentComponent() == getTopContainer() && clip->getSongId() != -1;
}

//==============================================================================
void SongInfoArrangementView::resized()
{
    const int w = getWidth(), h = getHeight();
    getTopContainer()->setBounds (0, 0, w, h - bottomHeight);
    getBottomContainer()->setBounds (0, h - bottomHeight, w, bottomHeight);
    getZoomDragMarker()->setSize (1, h);
    // Follows the container's new bounds, because the clip's height is taken from the top
    // container.
    placeClip();
    updatePlaybackMarkerBounds();
}

void SongInfoArrangementView::placeClip()
{
    if (! holdsClip())
        return;
    auto* top = getTopContainer();
    // Width is length over scale: 180 seconds at 0.5 seconds per pixel gives 360 pixels.
    const int width = (int) (clip->getThumbnailLength() / getSecondsPerPixel());
    const int y = top->getDragAreaHeight();
    clip->setBounds (0, y, width, juce::jmax (0, top->getHeight() - y));
    clip->repaint();
}

void SongInfoArrangementView::setSong (int songId, bool fromLibrary)
{
    JUCE_ASSERT_MESSAGE_THREAD
    getTopContainer()->clearClips();
    // The source flag must be set before the id, because the clip's getSong uses it to choose
    // between library and arrangement.
    clip->setFromLibrary (fromLibrary);
    clip->setSongId (songId);
    // clearClips may have taken the clip out of the container, so it is put back if needed.
    if (clip->getParentComponent() != getTopContainer())
        getTopContainer()->addAndMakeVisible (*clip);
    applyZoom (false);
    updateStatusText();
}

void SongInfoArrangementView::setSongData (const SongItem& song)
{
    clip->setSongData (song);
}

void SongInfoArrangementView::updateStatusText()
{
    // The status stays at loading until the thumbnail is there and the song is analysed; either
    // one alone is not enough.
    if (miniTransport != nullptr)
        miniTransport->setStatusText (clip->isThumbnailLoaded() && clip->isAnalysed() ? juce::String()
                                                                                      : juce::String (loadingText));
}

int SongInfoArrangementView::layoutClips (int width, int, int)
{
    int result = width;
    if (holdsClip())
    {
        placeClip();
        // The view never gets narrower than the width asked for, and grows when the clip needs
        // more.
        result = juce::jmax (width, clip->getWidth());
    }
    updatePlaybackMarkerBounds();
    getZoomDragMarker()->toFront (false);
    return result;
}

void SongInfoArrangementView::applyZoom (bool byZoomDrag)
{
    // The clip takes the new scale first, since the widths and marker positions read below depend
    // on it.
    clip->setZoom (zoomSlider->getValue());
    if ((getPlaybackMarker()->isPlaying() && isFollowingPlayback()) || byZoomDrag)
    {
        ArrangementView::applyZoom (byZoomDrag);
        return;
    }
    tryResizeToContent (0);
    // The first bar stays in sight.
    auto* marker = clip->getFirstBarMarker();
    const int x = getLocalPoint (clip.get(), marker->getPosition()).x;
    // The proportion applies to the scrollable distance, which keeps the bar visible: with x = 300
    // in a view 1200 wide and a viewport of 400, 0.25 of 800 scrolls by 200 and the bar appears at
    // 100. The width test avoids a division by zero.
    if (getWidth() > 0)
        getViewport().setViewPositionProportionately (x / (double) getWidth(), 0.0);
}

//==============================================================================
// The preview in place of the mix

void SongInfoArrangementView::changeListenerCallback (juce::ChangeBroadcaster* changed)
{
    guarded (source, __LINE__, [this, changed] {
        if (changed == clip.get())
        {
            // The thumbnail has its length now: the clip gets its width, and the
            // first bar is brought into sight.
            tryResizeToContent (0);
            scrollToX (getLocalPoint (clip.get(), clip->getFirstBarMarker()->getPosition()).x, true);
            updateStatusText();
            return;
        }
        // The player itself is also listened to, but only its transport source is acted on.
        if (miniTransport == nullptr || changed != &miniTransport->getAudioFilePlayer()->getTransportSource())
            return;
        auto* player = miniTransport->getAudioFilePlayer();
        if (player->isPlaying())
        {
            showMarker (true);
            startTimer (followTimer, followIntervalMs);
            setPlaybackState (true);
        }
        else
        {
            stopTimer (followTimer);
            setPlaybackState (false);
        }
        // While the user drags the play head, the player's position must not pull it away.
        if (! isDraggingPosition())
        {
            setPlaybackMarkerTime (player->getCurrentPosition());
            followPlaybackIfEnabled();
        }
    });
}

double SongInfoArrangementView::getPlaybackTime()
{
    return miniTransport != nullptr ? miniTransport->getAudioFilePlayer()->getCurrentPosition() : 0.0;
}

bool SongInfoArrangementView::startPlayback()
{
    if (miniTransport != nullptr)
        miniTransport->playFrom (getPlaybackMarker()->getX() * getSecondsPerPixel());
    // The result is true even without a mini transport, when nothing is played.
    return true;
}

void SongInfoArrangementView::scrubToMarker()
{
    // The result of stopPreview is kept so that endScrub knows whether to start the preview again.
    resumeAfterScrub = miniTransport != nullptr && miniTransport->stopPreview();
    seekToMarker();
}

void SongInfoArrangementView::seekToMarker()
{
    // At 0.25 seconds per pixel a marker at x = 40 stands for 10 seconds.
    const double t = getPlaybackMarker()->getX() * getSecondsPerPixel();
    getPlaybackMarker()->setTime (t);
    if (miniTransport != nullptr)
        miniTransport->setPosition (t);
}

void SongInfoArrangementView::endScrub()
{
    if (! resumeAfterScrub)
        return;
    // Cleared before playback starts, so a second call does not start it again.
    resumeAfterScrub = false;
    if (miniTransport != nullptr)
        miniTransport->playFrom (getPlaybackMarker()->getX() * getSecondsPerPixel());
}

void SongInfoArrangementView::buttonClicked (juce::Button* button)
{
    guarded (source, __LINE__, [this, button] {
        if (miniTransport == nullptr || button != miniTransport->getStopButton())
            return;
        // Stopped, the play head waits on the first bar, out of sight.
        auto* marker = clip->getFirstBarMarker();
        auto* playhead = getPlaybackMarker();
        // The marker's position is relative to the clip and the play head's to this view, hence
        // the conversion. Position and time are both set so that the two agree.
        playhead->setTopLeftPosition (getLocalPoint (clip.get(), marker->getPosition()).x, playhead->getY());
        playhead->setTime (marker->getTime());
        showMarker (false);
        scrollToPlaybackMarker (false);
    });
}
