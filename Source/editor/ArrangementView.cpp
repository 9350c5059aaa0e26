/*
 * Shows a mix as a horizontally scrolling timeline, with the song clips above, a resizer bar, and
 * the master track below, and keeps its zoom, scroll position and play head in step with the
 * transport. The zoom slider sets the seconds per pixel, and times become x positions through that
 * scale. A zoom step or a notification from the arrangement leads to resizeToContent(), which lays
 * out the clips, derives the view's width from them and so triggers resized(). Mouse events from
 * child components arrive here through listeners and are sorted by the component they came from.
 * Where locks nest, the order is updateLock, then segmentLock, then the arrangement manager's
 * lock.
 */
#include "editor/ArrangementView.h"

#include "common/ExceptionReporting.h"
#include "common/Settings.h"
#include "editor/ArrangementNotifier.h"
#include "editor/ArrangementResizerBar.h"
#include "editor/ArrangementThumbnailClip.h"
#include "editor/ArrangementViewBottomContainer.h"
#include "editor/ArrangementViewTopContainer.h"
#include "editor/MixBoundingBox.h"
#include "editor/TimeMarker.h"
#include "editor/WaveformHorizontalRuler.h"
#include "mix/ArrangementManager.h"
#include "mix/MixSessionDocument.h"
#include "mix/MixTiming.h"
#include "panes/PlaylistView.h"
#include "shell/AppCommands.h"
#include "shell/ApplicationView.h"
#include "timebase/Timebase.h"

namespace
{
// The play head is moved ten times a second while the transport runs.
constexpr int followIntervalMs = 100;
// Blank pixels kept to the right of the last clip.
constexpr int contentMargin = 50;
// One pixel of vertical drag on the zoom ruler changes the slider by six of its intervals.
constexpr double zoomPixelsFactor = 6.0;
// When removing songs leaves the play head past the end of the mix, it is put this far before the
// new end.
constexpr double endBackoffSeconds = 10.0;
// The part of the visible width in which a followed position may move without scrolling: about 50
// to 950 in a 1000-pixel view.
constexpr float followLow = 0.05f, followHigh = 0.95f;
} // namespace

// The viewport and the slider are held by reference and used again in the destructor, so both must
// outlive the view. The children are created before setSize(), because that call runs resized(),
// which positions them.
ArrangementView::ArrangementView (juce::Viewport& vp, juce::Slider& slider, bool hideResizer)
    : ArrangementManagerListener (true), zoomSlider (slider), viewport (vp)
{
    setName ("Arrangement");
    topContainer = std::make_unique<ArrangementViewTopContainer> (this);
    addAndMakeVisible (*topContainer);
    bottomContainer = std::make_unique<ArrangementViewBottomContainer> (this);
    addAndMakeVisible (*bottomContainer);
    resizerBar = std::make_unique<ArrangementResizerBar> (&layout);
    addAndMakeVisible (*resizerBar);
    resizerBar->setName ("verticalResizerBar");

    zoomSlider.addListener (this);
    if (hideResizer)
    {
        resizerBar->setVisible (false);
        resizerBar->setEnabled (false);
    }

    dragThumb = std::make_unique<DragAreaThumb>();
    addChildComponent (*dragThumb);
    dragThumb->addMouseListener (this, false);
    playbackMarker = std::make_unique<PlaybackMarker>();
    addChildComponent (*playbackMarker);
    playbackMarker->setBounds (0, 0, 4, getHeight());
    playbackMarker->addMouseListener (this, false);

    // The ruler, clips area, transition box and drag area are borrowed from the two containers, so
    // these pointers are valid just as long as the containers are.
    zoomRuler = bottomContainer->getZoomRuler();
    zoomRuler->addMouseListener (this, false);
    clipsArea = topContainer->getClipsArea();
    clipsArea->addMouseListener (this, false);
    transitionBox = topContainer->getMixBoundingBox();
    playbackMarker->setAlwaysOnTop (true);
    zoomDragMarker = std::make_unique<ZoomDragMarker>();
    addChildComponent (*zoomDragMarker);

    dragArea = topContainer->getDragArea();
    dragArea->addMouseListener (this, false);
    // Lets the drag thumb follow the marker's position and visibility through the component
    // callbacks.
    playbackMarker->addComponentListener (this);
    dragThumb->setAlwaysOnTop (true);
    zoomRuler->setTooltip ("Drag to Zoom, Double-click for Master Track");

    for (int i = 0; i < 3; ++i)
    {
        auto* placeholder = layoutPlaceholders.add (new juce::Component());
        addChildComponent (placeholder);
        placeholder->toBack();
    }

    // Listening to nested components as well catches presses on the scroll bar's own child
    // buttons.
    viewport.getHorizontalScrollBar().addMouseListener (this, true);

    setSize (840, 184);
    if (auto* timebase = Timebase::getInstance())
        timebase->addChangeListener (this);
    autoselect = Settings::isAutoselectEnabled();

    resetLayoutItems();
    // The setter returns early when the state is unchanged, so the flag is cleared first to make
    // the initial collapse take effect. It runs without notifying the application view.
    masterTrackCollapsed = false;
    setMasterTrackCollapsed (true, true, false);
    zoomSlider.setSkewFactor (2.0);
}

// Listeners come off before the children go, because the ruler, drag area and clips area are
// destroyed together with their containers. The timers stop first so that no callback meets a
// half-destroyed view.
ArrangementView::~ArrangementView()
{
    stopTimer (followTimer);
    stopTimer (clickBlockTimer);
    viewport.getHorizontalScrollBar().removeMouseListener (this);
    zoomSlider.removeListener (this);
    if (auto* timebase = Timebase::getInstance())
        timebase->removeChangeListener (this);
    zoomRuler->removeMouseListener (this);
    playbackMarker->removeMouseListener (this);
    playbackMarker->removeComponentListener (this);
    dragArea->removeMouseListener (this);
    clipsArea->removeMouseListener (this);
    dragThumb->removeMouseListener (this);

    resizerBar.reset();
    bottomContainer.reset();
    topContainer.reset();
    dragThumb.reset();
    playbackMarker.reset();
    zoomDragMarker.reset();
}

void ArrangementView::setPlaylist (MainPanes::PlaylistPane* playlist)
{
    // A pane that is not a PlaylistView reaches the container as null.
    topContainer->setPlaylistView (dynamic_cast<PlaylistView*> (playlist));
}

MixControlMessageBroadcaster* ArrangementView::getTransitionBoxMessages() noexcept { return transitionBox; }

void ArrangementView::addMixControlListener (MixControlMessageListener* document)
{
    ArrangementNotifier::addMixControlListener (document);
}

void ArrangementView::removeMixControlListener (MixControlMessageListener* document)
{
    ArrangementNotifier::removeMixControlListener (document);
}

//==============================================================================
double ArrangementView::getSecondsPerPixel() const
{
    // The slider's value is the single source of the horizontal scale. Callers divide by the
    // result, so it must not be zero.
    return zoomToSecondsPerPixel (zoomSlider.getValue());
}

int ArrangementView::getNumClips() const
{
    return topContainer->getNumClips();
}

void ArrangementView::refreshClip (int index)
{
    topContainer->refreshClip (index);
}

bool ArrangementView::isDraggingPosition() const
{
    // The thumb's highlight doubles as the drag flag: beginPlaybackMarkerDrag() sets it and
    // endPlaybackMarkerDrag() clears it.
    return dragThumb->isHighlighted();
}

bool ArrangementView::isMouseOverPlaybackMarker() const
{
    // The contains() tests use the pointer's current position, so a marker that has moved under a
    // still pointer can count too.
    return playbackMarker->isMouseOver (false) || dragThumb->isMouseOver (false)
           || playbackMarker->contains (playbackMarker->getMouseXYRelative())
           || dragThumb->contains (dragThumb->getMouseXYRelative());
}

juce::Rectangle<int> ArrangementView::getVisibleArea() const
{
    // The part not clipped by the parents (the viewport's window, the window's edges).
    auto visible = getLocalBounds();
    // Parent bounds are converted to this view's coordinates before being intersected. A
    // 3000-pixel view scrolled by 500 in an 800-pixel viewport gives x from 500 to 1300.
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        visible = visible.getIntersection (getLocalArea (parent, parent->getLocalBounds()));
    return visible;
}

//==============================================================================
// Layout

void ArrangementView::resized()
{
    // These fixed bounds are the final ones while the master track is collapsed. At a height of
    // 184 the top section covers 0 to 150, the bar 151 to 155 and the bottom section 155 to 184.
    const int w = getWidth(), h = getHeight();
    topContainer->setBounds (0, 0, w, h - 34);
    bottomContainer->setBounds (0, h - 29, w, 29);
    resizerBar->setBounds (0, h - 33, w, 4);
    placeResizerBar();
    zoomDragMarker->setSize (1, h);
    layoutPlaceholders[0]->setBounds (topContainer->getBounds());
    layoutPlaceholders[1]->setBounds (resizerBar->getBounds());
    layoutPlaceholders[2]->setBounds (bottomContainer->getBounds());

    // With the master track open, or while the bar is being dragged, the layout manager positions
    // the real sections. Its last argument leaves widths alone, so the bar keeps the viewport's
    // width.
    if (! masterTrackCollapsed || resizerDragging)
    {
        juce::Component* sections[] = { topContainer.get(), resizerBar.get(), bottomContainer.get() };
        layout.layOutComponents (sections, 3, 0, 0, w, h, true, false);
    }
    else
    {
        juce::Component* sections[] = { layoutPlaceholders[0], layoutPlaceholders[1], layoutPlaceholders[2] };
        layout.layOutComponents (sections, 3, 0, 0, w, h, true, false);
    }
    // The marker reaches down to the bottom container's lower edge, so this has to follow the
    // layout.
    updatePlaybackMarkerBounds();
}

// Scrolling the viewport moves this view, so the bar has to be placed again to stay in sight.
void ArrangementView::moved()
{
    placeResizerBar();
}

void ArrangementView::resetLayoutItems (bool bottomAtMinimum)
{
    // Negative sizes are proportions of the total and positive ones are pixels. The top section
    // may take 60 to 99 percent of the height and prefers 80.
    layout.setItemLayout (0, -0.6, -0.99, -0.8);
    layout.setItemLayout (1, resizerBar->getHeight(), resizerBar->getHeight(), resizerBar->getHeight());
    const int minimum = bottomContainer->getMinimumHeight();
    layout.setItemLayout (2, minimum, -0.99, bottomAtMinimum ? minimum : bottomContainer->getPreferredHeight());
}

void ArrangementView::setMasterTrackCollapsed (bool collapsed, bool relayout, bool notify)
{
    // A repeated request changes nothing and sends no notification, which also stops the view and
    // the application view from answering each other endlessly.
    if (collapsed == masterTrackCollapsed)
        return;
    masterTrackCollapsed = collapsed;
    if (relayout)
    {
        // Pushing the bar to the lower edge leaves the bottom section as little room as its limits
        // allow. Opening restores the preferred sizes instead.
        if (collapsed)
            layout.setItemPosition (1, getHeight());
        else
            resetLayoutItems();
        resized();
    }
    // The sourceId travels with the change so that masterTrackVisibilityChanged() can recognise
    // the view's own request.
    if (notify)
        if (auto* appView = ApplicationView::getInstance())
            appView->setMasterTrackVisible (! collapsed, sourceId);
}

void ArrangementView::setResizerDragging (bool dragging)
{
    if (dragging == resizerDragging)
        return;
    resizerDragging = dragging;
    // A drag that starts collapsed switches resized() to the real sections. Preferring the minimum
    // height makes the master track grow from its smallest size instead of jumping to its
    // preferred one.
    if (dragging && masterTrackCollapsed)
        resetLayoutItems (true);
}

bool ArrangementView::isBottomAtMinimum() const
{
    return bottomContainer->getHeight() <= bottomContainer->getMinimumHeight();
}

void ArrangementView::placeResizerBar()
{
    // Scrolling gives the view a negative x, and the bar is shifted back by the same amount. With
    // the view at -300 in an 800-pixel viewport, the bar covers 300 to 1100.
    resizerBar->setBounds (juce::jmax (0, -getX()), resizerBar->getY(), viewport.getWidth(), resizerBar->getHeight());
}

void ArrangementView::masterTrackVisibilityChanged (int source)
{
    guarded ("ArrangementView", __LINE__, [&] {
        // Changes that began in this view or its resizer bar are skipped. Others are applied
        // without notifying, so they are not sent back.
        if (source == sourceId || source == resizerBar->getSourceId())
            return;
        if (auto* appView = ApplicationView::getInstance())
            setMasterTrackCollapsed (! appView->isMasterTrackVisible(), true, false);
    });
}

// Lays out the clips from fromIndex on and returns the width the view needs. Timing data is copied
// under the arrangement manager's lock, which is released before the segments are built, while
// segmentLock stays held until the clips have used them.
int ArrangementView::layoutClips (int width, int height, int fromIndex)
{
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    auto* timebase = Timebase::getInstance();
    const double spp = getSecondsPerPixel();
    int rightEdge = 0;
    {
        const juce::ScopedLock sl (segmentLock);
        SynthEngineMixInfo info;
        std::vector<ClipPlacement> placements;
        if (arrangement != nullptr && timebase != nullptr)
        {
            const juce::ScopedLock al (ArrangementManager::getLock());
            copySynthEngineMixInfo (info, arrangement->getMixInfo());
            const int n = arrangement->getNumSongs();
            placements.resize ((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                auto& p = placements[(size_t) i];
                p.clipId = arrangement->getSongClipId (i);
                p.startSeconds = timebase->beatToTime (arrangement->getSongStartBeat (i));
                // Mix i - 1 joins songs i - 1 and i, so the first song has no incoming overlap. In
                // a mix of three songs, song 2 reads mix 1.
                if (i > 0 && i - 1 < info.getNumMixes())
                {
                    p.overlapSeconds = transitionDurationSeconds (i - 1, info);
                    p.mixHasLength = info.MixLengths[(size_t) i - 1] != 0.0;
                }
            }
        }
        buildClipSegments (clipSegments, fromIndex, placements, spp);
        rightEdge = topContainer->layoutClipsFrom (fromIndex, spp, clipSegments, info);
    }
    juce::ignoreUnused (height);
    // A new zoom can leave the view's size unchanged, and then resized() does not run, so the
    // marker is updated here too.
    updatePlaybackMarkerBounds();
    zoomDragMarker->toFront (false);
    bottomContainer->repaint();
    // The view is at least as wide as the viewport. In an 800-pixel viewport, a right edge at 1000
    // gives 1050 and one at 500 gives 800.
    return juce::jmax (rightEdge + contentMargin, width);
}

void ArrangementView::resizeToContent (int fromIndex)
{
    const juce::ScopedValueSetter<bool> resizing (resizingToContent, true);
    // Leaving out the scroll bar's thickness keeps the content from being taller than the space
    // above the horizontal bar.
    const int h = viewport.getHeight() - viewport.getScrollBarThickness();
    setSize (layoutClips (viewport.getWidth(), h, fromIndex), h);
    zoomRuler->repaint();
    dragArea->repaint();
}

void ArrangementView::tryResizeToContent (int fromIndex)
{
    // If another thread holds the lock, this layout is skipped rather than waited for. The thread
    // that already holds it passes, because the lock is re-entrant.
    const juce::ScopedTryLock tl (updateLock);
    if (tl.isLocked())
        resizeToContent (fromIndex);
}

//==============================================================================
// Scrolling and zoom

void ArrangementView::scrollToX (int x, bool force)
{
    // Nothing moves while x lies inside the follow band, even with force, which just picks the
    // edge to scroll to. In a 1000-pixel view, an x 1200 pixels from the left ends at about 950
    // without force and at about 50 with it, leaving room ahead of a moving play head.
    const auto visible = getVisibleArea();
    const int lo = (int) ((float) visible.getWidth() * followLow);
    const int hi = (int) ((float) visible.getWidth() * followHigh);
    const int p = x - viewport.getViewPositionX();
    if (p >= lo && p <= hi)
        return;
    const int position = (p < lo || force) ? x - lo : x - hi;
    viewport.setViewPosition (juce::jlimit (0, juce::jmax (0, getWidth() - visible.getWidth()), position), 0);
}

void ArrangementView::scrollToPlaybackMarker (bool force)
{
    scrollToX (playbackMarker->getX(), force);
}

void ArrangementView::followPlaybackIfEnabled()
{
    // Following pauses while the slider or the play head is held, so the view does not scroll away
    // under the user's hand.
    if (isFollowingPlayback() && ! zoomSlider.isMouseButtonDown() && ! isDraggingPosition())
        scrollToPlaybackMarker (true);
}

void ArrangementView::scrollToClip (int index)
{
    const int w = getWidth();
    // The proportion applies to the scrollable distance, so the clip lands inside the view, not
    // necessarily at its left edge. A clip at 1500 in a 3000-pixel view, with a 1000-pixel
    // viewport, scrolls to 1000 and appears 500 pixels in.
    viewport.setViewPositionProportionately (w > 0 ? topContainer->getClipX (index) / (double) w : 0.0, 0.0);
}

void ArrangementView::scrollToSelectedMix()
{
    const int m = transitionBox->getMixIndex();
    // Transition m leads into song m + 1, whose clip is the one to show. An index of -1 means that
    // no transition is selected.
    if (m != -1)
        scrollToClip (m + 1);
}

void ArrangementView::scrollToSelectedMixEnd()
{
    const int m = transitionBox->getMixIndex();
    int x = 0;
    if (m != -1)
    {
        SynthEngineMixInfo info;
        if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating())
        {
            const juce::ScopedLock sl (ArrangementManager::getLock());
            copySynthEngineMixInfo (info, arrangement->getMixInfo());
        }
        // The end of the transition is the start of the incoming clip plus the transition's
        // duration in pixels. Without a selection, x stays 0 and the view goes to the start.
        x = topContainer->getClipX (m + 1) + (int) (transitionDurationSeconds (m, info) / getSecondsPerPixel());
    }
    scrollToX (x, false);
}

void ArrangementView::sliderValueChanged (juce::Slider*)
{
    // Dragging the zoom ruler also sets the slider, so both kinds of zoom arrive here and the flag
    // tells them apart.
    guarded ("ArrangementView", __LINE__, [this] { applyZoom (zoomDragging); });
}

void ArrangementView::applyZoom (bool byZoomDrag)
{
    // The layout comes first because the scroll positions below depend on the new width and clip
    // positions.
    tryResizeToContent (0);
    if (byZoomDrag)
    {
        // Keeps the time grabbed at mouse-down at the same distance from the viewport's left edge.
        // For 60 seconds at 0.05 seconds per pixel, x is 1200, and with an offset of 300 the view
        // scrolls to 900.
        const int x = (int) (zoomAnchorTime / getSecondsPerPixel());
        zoomDragMarker->setTopLeftPosition (x, 0);
        viewport.setViewPosition (juce::jlimit (0, juce::jmax (0, getWidth() - viewport.getWidth()), x - zoomAnchorOffset), 0);
    }
    else if (playbackMarker->isPlaying() && isFollowingPlayback())
        viewport.setViewPositionProportionately (getWidth() > 0 ? playbackMarker->getX() / (double) getWidth() : 0.0, 0.0);
    else
        scrollToSelectedMix();
}

//==============================================================================
// Play head

void ArrangementView::setPlaybackMarkerTime (double seconds)
{
    playbackMarker->setTopLeftPosition ((int) (seconds / getSecondsPerPixel()), playbackMarker->getY());
    // The exact time is stored beside the whole-pixel position, so later zoom changes start from
    // the time and do not add up rounding losses.
    playbackMarker->setTime (seconds);
}

void ArrangementView::updatePlaybackMarkerBounds()
{
    playbackMarker->setBounds ((int) (playbackMarker->getTime() / getSecondsPerPixel()), playbackMarker->getY(),
                               playbackMarker->getWidth(), bottomContainer->getBottom());
}

void ArrangementView::showMarker (bool show)
{
    playbackMarker->setVisible (show);
}

void ArrangementView::componentMovedOrResized (juce::Component& c, bool, bool)
{
    // Centres the thumb on the marker: for a marker 4 wide at x 100 and a thumb 20 wide, the thumb
    // goes to 92.
    if (&c == playbackMarker.get())
        dragThumb->setTopLeftPosition (playbackMarker->getX() + playbackMarker->getWidth() / 2 - dragThumb->getWidth() / 2, 0);
}

void ArrangementView::componentVisibilityChanged (juce::Component& c)
{
    if (&c == playbackMarker.get())
        dragThumb->setVisible (playbackMarker->isVisible());
}

void ArrangementView::seekToMarker()
{
    // The time is read back from the marker's pixel, so a drag seeks in steps of one pixel's worth
    // of seconds.
    const double t = playbackMarker->getX() * getSecondsPerPixel();
    playbackMarker->setTime (t);
    if (auto* timebase = Timebase::getInstance())
        timebase->setPosition (t, true, true);
}

void ArrangementView::scrubToMarker()
{
    const double t = playbackMarker->getX() * getSecondsPerPixel();
    playbackMarker->setTime (t);
    if (auto* timebase = Timebase::getInstance())
        timebase->scrubTo (t);
}

void ArrangementView::endScrub()
{
    // Ends the scrubbing that scrubToMarker() began when the drag started.
    if (auto* timebase = Timebase::getInstance())
        timebase->setScrubbing (false);
}

double ArrangementView::getPlaybackTime()
{
    auto* timebase = Timebase::getInstance();
    return timebase != nullptr ? timebase->getTime() : 0.0;
}

void ArrangementView::setPlaybackState (bool playing)
{
    playbackMarker->setPlaying (playing);
}

bool ArrangementView::startPlayback()
{
    // A mix that is already playing counts as success, and the command is not sent again.
    if (playbackMarker->isPlaying())
        return true;
    return AppCommands::invokeStartMixPlayback();
}

void ArrangementView::beginPlaybackMarkerDrag (const juce::MouseEvent& e)
{
    // The highlight has to be set here, since mouseDrag() and mouseUp() rely on it to recognise a
    // play head drag.
    dragThumb->setHighlighted (true);
    showMarker (true);
    if (e.eventComponent != nullptr)
        e.eventComponent->setMouseCursor (playbackMarker->getMouseCursor());
    // A press elsewhere brings the marker to the pointer. A press on the marker or its thumb
    // leaves it in place, so it does not jump by the grab offset.
    if (e.eventComponent != playbackMarker.get() && e.eventComponent != dragThumb.get())
        playbackMarker->setTopLeftPosition (e.getEventRelativeTo (this).x, playbackMarker->getY());
    scrubToMarker();
    // The amounts are for top, left, bottom and right. The large vertical ones hold the marker's
    // height inside the view, and 16 exceeds its width of 4, so the whole marker stays inside at
    // the sides.
    markerConstrainer.setMinimumOnscreenAmounts (65536, 16, 65536, 16);
    // The dragger records where the pointer is relative to the marker, so this must come after the
    // marker has been moved.
    markerDragger.startDraggingComponent (playbackMarker.get(), e);
}

void ArrangementView::dragPlaybackMarker (const juce::MouseEvent& e)
{
    // The steps depend on each other: the drag moves the marker, the seek reads its new x, and the
    // scroll brings that x back into the follow band.
    markerDragger.dragComponent (playbackMarker.get(), e, &markerConstrainer);
    seekToMarker();
    scrollToPlaybackMarker (false);
}

void ArrangementView::endPlaybackMarkerDrag (const juce::MouseEvent&)
{
    dragThumb->setHighlighted (false);
    endScrub();
}

void ArrangementView::blockMarkerClicks (int milliseconds)
{
    // A press in the drag or clips area puts the marker under the pointer. Letting clicks pass
    // through it sends the second click of a double-click to the same component as the first.
    playbackMarker->setInterceptsMouseClicks (false, false);
    dragThumb->setInterceptsMouseClicks (false, false);
    startTimer (clickBlockTimer, milliseconds);
}

void ArrangementView::restoreMarkerClicks()
{
    // The timer repeats until stopped, and a double-click can bring us here before it has fired.
    stopTimer (clickBlockTimer);
    playbackMarker->setInterceptsMouseClicks (true, true);
    dragThumb->setInterceptsMouseClicks (true, true);
}

//==============================================================================
// Mouse

bool ArrangementView::isHorizontalScrollBar (juce::Component* c) const
{
    auto* bar = &viewport.getHorizontalScrollBar();
    return c != nullptr && (c == bar || c->getParentComponent() == bar);
}

void ArrangementView::mouseDown (const juce::MouseEvent& e)
{
    auto* c = e.eventComponent;
    if (c == playbackMarker.get() || c == dragThumb.get())
        beginPlaybackMarkerDrag (e);
    else if (c == dragArea || c == clipsArea)
    {
        blockMarkerClicks (2 * juce::MouseEvent::getDoubleClickTimeout());
        beginPlaybackMarkerDrag (e);
    }
    else if (isHorizontalScrollBar (c))
        setFollowPlayback (false);
    else if (c == zoomRuler)
    {
        zoomDragging = true;
        setFollowPlayback (false);
        // The drag is measured from this starting value, so steps that get clamped do not shift
        // later ones.
        zoomAtDragStart = zoomSlider.getValue();
        const auto inView = e.getEventRelativeTo (this).getPosition();
        zoomAnchorTime = inView.x * getSecondsPerPixel();
        // The grabbed point is kept both as a time and as a distance from the viewport's left
        // edge. applyZoom() needs both to hold it still.
        zoomAnchorOffset = inView.x - viewport.getViewPositionX();
        zoomDragMarker->setTopLeftPosition (inView.x, 0);
        zoomDragMarker->setVisible (true);
        zoomDragMarker->toFront (false);
    }
}

void ArrangementView::mouseDrag (const juce::MouseEvent& e)
{
    if (isDraggingPosition())
        dragPlaybackMarker (e);
    else if (e.eventComponent == zoomRuler && zoomDragging)
    {
        // Dragging up raises the value. With an interval of 0.01, ten pixels up add 0.6, held
        // within the slider's range.
        const double v = juce::jlimit (zoomSlider.getMinimum(), zoomSlider.getMaximum(),
                                       zoomAtDragStart - e.getDistanceFromDragStartY() * zoomSlider.getInterval() * zoomPixelsFactor);
        // Equal values are skipped to spare a layout. The synchronous notification makes
        // applyZoom() run while zoomDragging is still set.
        if (v != zoomSlider.getValue())
            zoomSlider.setValue (v, juce::sendNotificationSync);
    }
}

void ArrangementView::mouseUp (const juce::MouseEvent& e)
{
    if (isDraggingPosition())
        endPlaybackMarkerDrag (e);
    else if (e.eventComponent == zoomRuler && zoomDragging)
    {
        // Adding the view's x turns the marker's position into viewport coordinates. If the anchor
        // is still in sight, the pointer returns to it, otherwise to the middle of the viewport,
        // at the height where the drag began.
        const int a = zoomDragMarker->getX() + getX();
        const auto markerOnScreen = zoomDragMarker->getScreenPosition();
        const auto viewportOnScreen = viewport.getScreenPosition();
        const int screenX = (a >= 0 && a < viewport.getWidth()) ? markerOnScreen.x
                                                                 : viewportOnScreen.x + viewport.getWidth() / 2;
        juce::Desktop::setMousePosition ({ screenX, e.getMouseDownScreenY() });
        zoomDragMarker->setVisible (false);
        zoomDragging = false;
        repaint();
    }
}

void ArrangementView::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* c = e.eventComponent;
    if (c == dragArea || c == clipsArea || c == playbackMarker.get() || c == dragThumb.get())
    {
        // The presses of the double-click have already moved the play head, so playback is
        // requested from the clicked place.
        startPlayback();
        restoreMarkerClicks();
    }
    else if (c == zoomRuler)
        setMasterTrackCollapsed (! masterTrackCollapsed, true, true);
}

void ArrangementView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The view also listens to its children's mice: the wheel is taken once,
    // when it reaches the view itself.
    if (e.eventComponent != this)
        return;
    // Vertical movement goes past the viewport to its parent, and a wheel event with both
    // directions counts as vertical. Purely horizontal movement scrolls the timeline and ends
    // following.
    if (wheel.deltaY != 0.0f)
    {
        if (auto* parent = viewport.getParentComponent())
            parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
    }
    else if (wheel.deltaX != 0.0f)
    {
        setFollowPlayback (false);
        viewport.mouseWheelMove (e.getEventRelativeTo (&viewport), wheel);
    }
}

//==============================================================================
// Transport, timers, autoselect

void ArrangementView::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* timebase = Timebase::getInstance();
    if (source == nullptr || source != timebase)
        return;
    if (timebase->isPlaying())
    {
        startTimer (followTimer, followIntervalMs);
        setPlaybackState (true);
    }
    else
    {
        stopTimer (followTimer);
        setPlaybackState (false);
    }
    // Also done when the transport has stopped, so the marker shows the final position after the
    // timer's last tick.
    setPlaybackMarkerTime (timebase->getTime());
    followPlaybackIfEnabled();
}

void ArrangementView::timerCallback (int timerId)
{
    if (timerId == followTimer)
    {
        // During a drag the pointer decides where the marker is, and a tick would pull it back to
        // the transport's time.
        if (! isDraggingPosition())
        {
            setPlaybackMarkerTime (getPlaybackTime());
            followPlaybackIfEnabled();
        }
    }
    else if (timerId == clickBlockTimer)
        restoreMarkerClicks();
}

void ArrangementView::valueChanged (juce::Value& v)
{
    if (! v.refersToSameSourceAs (Settings::getAutoselectValue()))
        return;
    autoselect = v.getValue();
    // Switching autoselect on selects a transition for the current time at once.
    if ((bool) autoselect.getValue())
        if (auto* timebase = Timebase::getInstance())
            selectTransitionAt (timebase->getTime());
}

void ArrangementView::selectTransitionAt (double seconds)
{
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    auto* timebase = Timebase::getInstance();
    if (arrangement == nullptr || timebase == nullptr)
        return;
    const double b = timebase->timeToBeat (seconds);
    int n = 0;
    {
        const juce::ScopedLock sl (ArrangementManager::getLock());
        n = arrangement->getMixInfo().getNumMixes();
    }
    int i = 0;
    double previous = 0.0;
    // Neighbouring transitions are divided at the midpoint between the two beats read here. With
    // beats 100 and 140 in the first pass the border is 120, so beat 110 selects transition 0 and
    // beat 130 moves on. The last transition is not tested: it takes whatever the earlier ones did
    // not match.
    while (i < n - 1)
    {
        const double mid = (arrangement->getMixEndBeat (i + 1) + arrangement->getSongStartBeat (i + 2)) / 2.0;
        if (b >= previous && mid > b)
            break;
        previous = mid;
        ++i;
    }
    if (transitionBox->getMixIndex() != i)
        transitionBox->selectMix (i);
}

//==============================================================================
// The arrangement's notifications

void ArrangementView::checkClipsMatchArrangement()
{
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    if (arrangement == nullptr)
        return;
    juce::Array<int> ids;
    arrangement->getSongClipIdList (ids);
    // The comparison covers order as well as content, so clips in the wrong order also cause a
    // rebuild.
    if (ids != topContainer->getClipIds())
        reloadClips();
}

// Rebuilds the clips from the arrangement. Without one, the id list stays empty and the selection
// -1, which leaves an empty timeline with the marker hidden.
void ArrangementView::reloadClips()
{
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    juce::Array<int> ids;
    int selected = -1;
    if (arrangement != nullptr)
    {
        arrangement->getSongClipIdList (ids);
        selected = arrangement->getSelectedMix();
    }
    const juce::ScopedLock ul (updateLock);
    topContainer->clearClips();
    topContainer->insertClips (0, ids);
    {
        const juce::ScopedLock sl (segmentLock);
        // The old segments describe clips that no longer exist. The layout from index 0 below
        // builds them anew.
        clipSegments.clear();
    }
    showMarker (! ids.isEmpty());
    transitionBox->setMixIndex (selected);
    topContainer->setAutomationMode (false);
    resizeToContent (0);
}

void ArrangementView::songsAdded (int firstIndex, const juce::Array<int>& clipIds)
{
    guarded ("ArrangementView", 733, [&] {
        const juce::ScopedLock ul (updateLock);
        const MixSessionDocument::ScopedModalOperation modal;
        // While this flag is set, selectedMixChanged() records a new selection instead of
        // scrolling. The scroll then happens once, below, after the new clips have their
        // positions. Both flags return to their earlier values on leaving.
        const juce::ScopedValueSetter<bool> adding (addingSongs, true);
        const juce::ScopedValueSetter<bool> answered (selectionChangedWhileAdding, false);
        if (topContainer->insertClips (firstIndex, clipIds) > 0)
        {
            showMarker (true);
            // The clips may already differ from the arrangement (a posted change overtaken).
            checkClipsMatchArrangement();
            resizeToContent (firstIndex);
            // During playback the view is left where it is.
            if (! playbackMarker->isPlaying())
            {
                if (selectionChangedWhileAdding)
                    scrollToSelectedMix();
                else
                    scrollToClip (firstIndex);
            }
        }
    });
}

void ArrangementView::songsRemoved (const juce::Array<int>& indices)
{
    guarded ("ArrangementView", 758, [&] {
        const int left = topContainer->removeClips (indices);
        // Measured after the removal. If 300 seconds remain and the play head is beyond them, it
        // goes to 290, and if 6 remain, it goes to 0.
        const double duration = mixDurationSeconds();
        if (playbackMarker->getTime() > duration)
            if (auto* timebase = Timebase::getInstance())
            {
                const double t = juce::jmax (0.0, duration - endBackoffSeconds);
                timebase->setPosition (t, true, true);
                setPlaybackMarkerTime (t);
            }
        if (left == 0)
            showMarker (false);
        checkClipsMatchArrangement();
        // The indices need not be sorted, so the layout starts from the smallest: for 5, 2 and 7
        // that is 2.
        int first = indices.isEmpty() ? 0 : indices.getFirst();
        for (int index : indices)
            first = juce::jmin (first, index);
        tryResizeToContent (juce::jmax (first, 0));
    });
}

void ArrangementView::songsMoved (const juce::Array<int>& newOrder)
{
    guarded ("ArrangementView", 769, [&] {
        // If the clips cannot be put into the new order, they are rebuilt from the arrangement.
        if (! topContainer->moveClips (newOrder))
            reloadClips();
        checkClipsMatchArrangement();
        tryResizeToContent (0);
    });
}

void ArrangementView::songChanged (int index)
{
    guarded ("ArrangementView", 812, [&] {
        topContainer->setAutomationMode (false);
        // Later clips can shift when a song changes, so the layout runs from this index on.
        // Earlier clips are not part of it.
        tryResizeToContent (index);
    });
}

void ArrangementView::mixChanged (int fromIndex)
{
    guarded ("ArrangementView", 823, [&] {
        topContainer->setAutomationMode (false);
        tryResizeToContent (fromIndex);
    });
}

void ArrangementView::selectedMixChanged (int senderId)
{
    guarded ("ArrangementView", 801, [&] {
        auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
        if (arrangement == nullptr)
            return;
        const int m = arrangement->getSelectedMix();
        // The transition box may already show this selection, and then neither it nor the scroll
        // position changes.
        if (transitionBox->getMixIndex() == m)
            return;
        transitionBox->setMixIndex (m);
        topContainer->updateTransitionBoxVisibility();
        topContainer->setAutomationMode (false);
        // There is no scroll when the box itself made the selection, or when following playback
        // already decides what is in view.
        if (senderId == transitionBox->getSenderId() || (playbackMarker->isPlaying() && isFollowingPlayback()))
            return;
        if (addingSongs)
            selectionChangedWhileAdding = true;
        else
            scrollToSelectedMix();
    });
}

void ArrangementView::automationChanged (int songIndex, int)
{
    // A negative song index leads to a layout from the first clip.
    guarded ("ArrangementView", 833, [&] { tryResizeToContent (juce::jmax (songIndex, 0)); });
}

void ArrangementView::arrangementReloaded()
{
    guarded ("ArrangementView", 862, [&] {
        reloadClips();
        // reloadClips() has already set the box's selection and the clip positions, which this
        // scroll reads.
        scrollToSelectedMix();
    });
}
