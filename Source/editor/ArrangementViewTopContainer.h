#pragma once

#include "editor/ClipSegments.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ArrangementView;
class ArrangementThumbnailClip;
class DragAreaComponent;
class MixBoundingBox;
class PlaylistView;
class ScratchFXBox;
class SynthEngineMixInfo;

// The lane background of the timeline; the view handles its clicks.
class ClipsAreaComponent : public juce::Component
{
public:
    explicit ClipsAreaComponent (ArrangementView* view);
    juce::MouseCursor getMouseCursor() override;

private:
    ArrangementView* const view;
};

// The upper part of the timeline: the playback-position ruler, the clips in two
// alternating lanes, the transition box and the scratch boxes. Library songs
// dragged here are handed to the playlist table.
class ArrangementViewTopContainer : public juce::Component, public juce::DragAndDropTarget
{
public:
    explicit ArrangementViewTopContainer (ArrangementView* view);
    ~ArrangementViewTopContainer() override;

    DragAreaComponent* getDragArea() const noexcept { return dragArea.get(); }
    ClipsAreaComponent* getClipsArea() const noexcept { return clipsArea.get(); }
    MixBoundingBox* getMixBoundingBox() const noexcept { return transitionBox.get(); }
    int getNumLanes() const noexcept { return numLanes; }
    void setNumLanes (int lanes) { numLanes = juce::jmax (1, lanes); }
    int getDragAreaHeight() const;
    int getNumClips() const noexcept { return clips.size(); }
    ArrangementThumbnailClip* getClip (int index) const noexcept { return clips[index]; }
    int getClipX (int index) const;
    // The clips' ids in order.
    juce::Array<int> getClipIds() const;
    int getNumScratchBoxes() const noexcept { return scratchBoxes.size(); }
    ScratchFXBox* getScratchBox (int index) const noexcept { return scratchBoxes[index]; }

    void refreshClip (int index);
    // The clips from that index on take what they paint from their songs again.
    void refreshClipSongs (int fromIndex);
    void clearClips();
    // Creates one clip per id at the index; returns how many were made.
    int insertClips (int index, const juce::Array<int>& clipIds);
    // Skips indices with no clip; returns the clip count left.
    int removeClips (const juce::Array<int>& indices);
    // Entry k is the former index of the clip now at k. False (nothing changed)
    // when that is no permutation of the clips.
    bool moveClips (const juce::Array<int>& newOrder);

    // Places the clips from the one before `firstIndex` on, the transition box
    // and the scratch boxes; returns the right edge of the last clip placed.
    int layoutClipsFrom (int firstIndex, double secondsPerPixel, const ClipSegmentTable& positions,
                         const SynthEngineMixInfo& mixInfo);
    // The mix whose overlap lies under a point of this container, -1 for none.
    int findMixAt (juce::Point<int> point) const;

    // The clip of the selected mix under a point of this container: the outgoing
    // clip where the point lies inside it, else the incoming one; null without it.
    ArrangementThumbnailClip* getClipUnderTransitionBox (juce::Point<int> point) const;

    bool isAutomationMode() const;
    void setAutomationMode (bool on);
    void updateTransitionBoxVisibility();
    void bringClipsToFront();

    void setPlaylistView (PlaylistView* view) { playlistView = view; }
    PlaylistView* getPlaylistView() const noexcept { return playlistView; }
    bool isDragOver() const noexcept { return dragOver; }

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    // Also heard from the transition box, the clips and the scratch boxes.
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    // Passed up only when they are this container's own: the children it listens
    // to have already passed theirs up.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify (const juce::MouseEvent&, float scaleFactor) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    void rebuildScratchBoxes (double secondsPerPixel);
    void updateScratchBoxVisibility();
    void setDragOver (bool over);
    void updateTransitionBoxClicks (const juce::MouseEvent&);

    ArrangementView* const view;
    juce::OwnedArray<ArrangementThumbnailClip> clips;
    std::unique_ptr<MixBoundingBox> transitionBox;
    juce::OwnedArray<ScratchFXBox> scratchBoxes;
    int numLanes = 2;
    bool dragOver = false;
    PlaylistView* playlistView = nullptr; // the playlist table; outlives the timeline
    std::unique_ptr<DragAreaComponent> dragArea;
    std::unique_ptr<ClipsAreaComponent> clipsArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangementViewTopContainer)
};
