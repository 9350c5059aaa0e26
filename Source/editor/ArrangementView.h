/*
 * Declares the component that sits between the sources of change to the mix timeline (arrangement
 * callbacks, the zoom slider, the viewport, two timers, shared juce::Values) and the two
 * containers it owns, which show the result. Times become x positions by dividing seconds by
 * getSecondsPerPixel(), so a new zoom means laying the clips out again. Clip positions are kept in
 * a table with its own lock. The containers hold a plain pointer back to the view and ask it for
 * the scale, the visible area and whether a content resize is under way, so those getters must
 * keep working while the containers exist.
 */
#pragma once

#include "editor/ClipSegments.h"
#include "mix/ArrangementManagerListener.h"
#include "mix/AutomationMessageBroadcaster.h"
#include "mix/SynthEngineMixInfo.h"
#include "shell/AppViewChangeListener.h"
#include "shell/AppViewUpdater.h"
#include "shell/MainPanes.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ArrangementResizerBar;
class ArrangementViewBottomContainer;
class ArrangementViewTopContainer;
class ClipsAreaComponent;
class DragAreaComponent;
class DragAreaThumb;
class MixBoundingBox;
class PlaybackMarker;
class WaveformHorizontalRuler;
class ZoomDragMarker;

// The mix timeline shown in the main window's scrolling viewport: the song
// clips on a time axis in seconds, the play head, the zoom, the split between
// the clips and the master track, and the scrolling rules (follow playback,
// keep the selected transition in view). It never edits the arrangement itself.
class ArrangementView : public juce::Component,
                        public juce::ComponentListener,
                        public ArrangementManagerListener,
                        public juce::ChangeListener,
                        public SynthEngineUtil,
                        public juce::MultiTimer,
                        public juce::Value::Listener,
                        public AutomationMessageBroadcaster,
                        public AppViewUpdater,
                        public AppViewChangeListener,
                        public juce::Slider::Listener,
                        public MainPanes::TimelinePane
{
public:
    // `hideResizer`: the view keeps no resizer bar of its own.
    ArrangementView (juce::Viewport& viewport, juce::Slider& zoomSlider, bool hideResizer);
    ~ArrangementView() override;

    // Timer ids.
    enum { followTimer = 0, clickBlockTimer = 1 };

    // Layout divides seconds by this: at 0.1, a song of 200 s becomes 2000 pixels wide. It must
    // stay above zero.
    double getSecondsPerPixel() const;
    // Runs downwards: a slider value of 0 gives 0.5 s per pixel and 0.9 gives 0.05, or 20 pixels
    // per second. A value of 1 would give 0, which layout cannot divide by, so the slider's range
    // has to end below 1.
    static double zoomToSecondsPerPixel (double sliderValue) { return 0.5 - 0.5 * sliderValue; }
    double getMinimumSecondsPerPixel() const { return zoomToSecondsPerPixel (zoomSlider.getMaximum()); }

    // Callers check for null: the bottom container falls back to a constant track height when
    // there is no top container.
    ArrangementViewTopContainer* getTopContainer() const noexcept { return topContainer.get(); }
    ArrangementViewBottomContainer* getBottomContainer() const noexcept { return bottomContainer.get(); }
    MixBoundingBox* getMixBoundingBox() const noexcept { return transitionBox; }
    PlaybackMarker* getPlaybackMarker() const noexcept { return playbackMarker.get(); }
    DragAreaThumb* getDragThumb() const noexcept { return dragThumb.get(); }
    ZoomDragMarker* getZoomDragMarker() const noexcept { return zoomDragMarker.get(); }
    ArrangementResizerBar* getResizerBar() const noexcept { return resizerBar.get(); }
    WaveformHorizontalRuler* getZoomRuler() const noexcept { return zoomRuler; }
    juce::Viewport& getViewport() const noexcept { return viewport; }
    int getNumClips() const override;
    void refreshClip (int index) override;

    juce::Value& getFollowPlaybackValue() noexcept override { return followPlayback; }

    juce::Component& getComponent() noexcept override { return *this; }
    void setPlaylist (MainPanes::PlaylistPane* playlist) override;
    MixControlMessageBroadcaster* getTransitionBoxMessages() noexcept override;
    void addMixControlListener (MixControlMessageListener* document) override;
    void removeMixControlListener (MixControlMessageListener* document) override;
    void setFollowPlayback (bool follow) { followPlayback = follow; }
    bool isFollowingPlayback() const { return (bool) followPlayback.getValue(); }

    bool isDraggingPosition() const;
    bool isZoomDragging() const noexcept { return zoomDragging; }
    // While this is true the top container's resized() leaves clips and boxes where they are, so
    // their placement is up to a later layoutClipsFrom() call.
    bool isResizingToContent() const noexcept { return resizingToContent; }
    // Asked whenever the clips area is queried for its mouse cursor, so it should stay quick and
    // change nothing.
    bool isMouseOverPlaybackMarker() const;
    bool isMasterTrackCollapsed() const noexcept { return masterTrackCollapsed; }

    void beginPlaybackMarkerDrag (const juce::MouseEvent&);
    void dragPlaybackMarker (const juce::MouseEvent&);
    void endPlaybackMarkerDrag (const juce::MouseEvent&);

    void scrollToX (int x, bool force);
    void scrollToPlaybackMarker (bool force);
    void followPlaybackIfEnabled();
    void scrollToClip (int index);
    void scrollToSelectedMix();
    void scrollToSelectedMixEnd();
    // In this view's own coordinates: the top container converts the rectangle with getLocalArea()
    // to frame the drop target.
    juce::Rectangle<int> getVisibleArea() const;

    void setMasterTrackCollapsed (bool collapsed, bool relayout, bool notify);
    void setResizerDragging (bool dragging);
    bool isBottomAtMinimum() const;

    void resizeToContent (int fromIndex);
    void tryResizeToContent (int fromIndex);

    void setPlaybackMarkerTime (double seconds);
    void blockMarkerClicks (int milliseconds);
    void restoreMarkerClicks();
    void selectTransitionAt (double seconds);

    // The clip table: read under the lock.
    const ClipSegmentTable& getClipSegments() const noexcept { return clipSegments; }
    // The table is handed out by reference, so hold this lock for as long as the reference or an
    // iterator into it is in use, not just while fetching it.
    juce::CriticalSection& getSegmentLock() noexcept { return segmentLock; }

    //==============================================================================
    void songsAdded (int firstIndex, const juce::Array<int>& clipIds) override;
    void songsRemoved (const juce::Array<int>& indices) override;
    void songsMoved (const juce::Array<int>& newOrder) override;
    void songChanged (int index) override;
    void mixChanged (int fromIndex) override;
    void selectedMixChanged (int senderId) override;
    void automationChanged (int songIndex, int controlType) override;
    void arrangementReloaded() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    // Serves both timers; juce::MultiTimer passes the id, so a new timer needs an id not yet in
    // the enum.
    void timerCallback (int timerId) override;
    void masterTrackVisibilityChanged (int sourceId) override;
    void sliderValueChanged (juce::Slider*) override;
    virtual void setPlaybackState (bool playing);
    void valueChanged (juce::Value&) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component&) override;
    virtual int layoutClips (int width, int height, int fromIndex);
    virtual void applyZoom (bool byZoomDrag);
    virtual bool startPlayback();
    virtual void scrubToMarker();
    virtual void seekToMarker();
    virtual void endScrub();
    virtual double getPlaybackTime();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void moved() override;

protected:
    void updatePlaybackMarkerBounds();
    void showMarker (bool show);

private:
    void resetLayoutItems (bool bottomAtMinimum = false);
    void placeResizerBar();
    // The clips must show the arrangement's clips in order; anything else is
    // rebuilt as on reload.
    void checkClipsMatchArrangement();
    void reloadClips();
    bool isHorizontalScrollBar (juce::Component*) const;

    juce::CriticalSection segmentLock;
    ClipSegmentTable clipSegments;
    std::unique_ptr<ZoomDragMarker> zoomDragMarker;
    double zoomAnchorTime = 0.0;
    double zoomAtDragStart = 0.0;
    int zoomAnchorOffset = 0;
    bool zoomDragging = false;
    // Held by reference and read on each getMinimumSecondsPerPixel() call, so the slider must
    // outlive the view, and a changed range takes effect at once.
    juce::Slider& zoomSlider;
    juce::OwnedArray<juce::Component> layoutPlaceholders;
    juce::StretchableLayoutManager layout;
    bool masterTrackCollapsed = true;
    bool resizerDragging = false;
    bool resizingToContent = false;
    juce::Viewport& viewport;
    // Following starts switched on. Code that gets this through getFollowPlaybackValue() shares
    // the same object and can listen to it or change it.
    juce::Value followPlayback { juce::var (true) };
    juce::Value autoselect { juce::var (false) };
    std::unique_ptr<PlaybackMarker> playbackMarker;
    juce::ComponentDragger markerDragger;
    juce::ComponentBoundsConstrainer markerConstrainer;
    // Not owned: the top container creates the box and deletes it, so this pointer must not be
    // used after that container has gone.
    MixBoundingBox* transitionBox = nullptr;
    juce::CriticalSection updateLock;
    std::unique_ptr<DragAreaThumb> dragThumb;
    bool addingSongs = false;
    bool selectionChangedWhileAdding = false;
    WaveformHorizontalRuler* zoomRuler = nullptr;
    DragAreaComponent* dragArea = nullptr;
    ClipsAreaComponent* clipsArea = nullptr;
    // Members are destroyed in reverse order, so unless the destructor releases them earlier, the
    // resizer bar goes first, then the bottom and top containers, and the locks and clip table
    // they can reach through the view go later. Keep the containers below that state.
    std::unique_ptr<ArrangementViewTopContainer> topContainer;
    std::unique_ptr<ArrangementViewBottomContainer> bottomContainer;
    std::unique_ptr<ArrangementResizerBar> resizerBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangementView)
};
