/*
 * Keeps a row of clip components and places them in time. Inserting, removing and moving change
 * the clip list; layoutClipsFrom() must follow to give the clips their x from the segment table,
 * their width from the song length and their lane from the index, and to place the transition box
 * and scratch boxes. A later resize adjusts vertical placement alone. Pointer events from clips
 * and boxes arrive here as listener callbacks and decide whether the transition box catches
 * clicks. The mix and its timing info are copied under the ArrangementManager lock, then read
 * without it.
 */
#include "editor/ArrangementViewTopContainer.h"

#include "common/VerticalGradient.h"
#include "editor/ArrangementThumbnailClip.h"
#include "editor/ArrangementView.h"
#include "editor/AutomationController.h"
#include "editor/MixBoundingBox.h"
#include "editor/ScratchFXBox.h"
#include "editor/WaveformHorizontalRuler.h"
#include "mix/ArrangementManager.h"
#include "mix/MixTiming.h"
#include "panes/LibraryView.h"
#include "panes/PlaylistView.h"
#include "shell/ApplicationView.h"
#include "shell/brevandLookAndFeel.h"
#include "timebase/Timebase.h"

namespace
{
constexpr int dragAreaHeight = 15;
constexpr int minimumScratchBoxSize = 25;
constexpr int noScratch = 1; // the scratch id "None"
} // namespace

ClipsAreaComponent::ClipsAreaComponent (ArrangementView* owner) : view (owner) {}

juce::MouseCursor ClipsAreaComponent::getMouseCursor()
{
    return view != nullptr && view->isMouseOverPlaybackMarker() ? juce::MouseCursor::DraggingHandCursor
                                                                : juce::MouseCursor::NormalCursor;
}

ArrangementViewTopContainer::ArrangementViewTopContainer (ArrangementView* owner) : view (owner)
{
    setName ("Arrangement Top");
    dragArea = std::make_unique<DragAreaComponent> (view);
    addAndMakeVisible (*dragArea);
    dragArea->setName ("dragArea");
    clipsArea = std::make_unique<ClipsAreaComponent> (view);
    addAndMakeVisible (*clipsArea);
    clipsArea->setName ("clipsArea");
    transitionBox = std::make_unique<MixBoundingBox> (view, this);
    addChildComponent (*transitionBox);
    transitionBox->addMouseListener (this, false);
    transitionBox->setAlwaysOnTop (true);
    // Comes last because it triggers resized(), which already needs the ruler, the clips area and
    // the transition box.
    setSize (840, 150);
}

ArrangementViewTopContainer::~ArrangementViewTopContainer()
{
    transitionBox->removeMouseListener (this);
    // Scratch boxes were given a plain pointer to the transition box, so they go while it still
    // exists.
    scratchBoxes.clear();
    clips.clear();
}

int ArrangementViewTopContainer::getDragAreaHeight() const
{
    return dragArea->getHeight() + 2;
}

int ArrangementViewTopContainer::getClipX (int index) const
{
    auto* clip = clips[index];
    return clip != nullptr ? clip->getX() : 0;
}

juce::Array<int> ArrangementViewTopContainer::getClipIds() const
{
    juce::Array<int> ids;
    for (auto* clip : clips)
        ids.add (clip->getSongId());
    return ids;
}

void ArrangementViewTopContainer::refreshClip (int index)
{
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    if (auto* clip = clips[index]; clip != nullptr && arrangement != nullptr)
        clip->setSongId (arrangement->getSongClipId (index));
}

void ArrangementViewTopContainer::refreshClipSongs (int fromIndex)
{
    for (int i = juce::jmax (fromIndex, 0); i < clips.size(); ++i)
        clips.getUnchecked (i)->refreshSong();
}

void ArrangementViewTopContainer::clearClips()
{
    for (auto* clip : clips)
    {
        clip->removeMouseListener (this);
        removeChildComponent (clip);
    }
    clips.clear (true);
}

int ArrangementViewTopContainer::insertClips (int index, const juce::Array<int>& clipIds)
{
    setAutomationMode (false);
    // Out-of-range positions append: with 3 clips, -1 and 7 both become 3.
    if (index < 0 || index > clips.size())
        index = clips.size();
    for (int j = 0; j < clipIds.size(); ++j)
    {
        auto* clip = clips.insert (index + j, new ArrangementThumbnailClip (view, this));
        clip->setSongId (clipIds[j]);
        addAndMakeVisible (clip);
        clip->addMouseListener (this, false);
    }
    return clipIds.size();
}

int ArrangementViewTopContainer::removeClips (const juce::Array<int>& indices)
{
    setAutomationMode (false);
    // Pointers are gathered first because each removal shifts the later indices: deleting 1 and
    // then 2 by index would take the clips formerly at 1 and 3. A repeated index is gathered once,
    // so no clip is deleted twice.
    juce::Array<ArrangementThumbnailClip*> doomed;
    for (int index : indices)
        if (auto* clip = clips[index])
            doomed.addIfNotAlreadyThere (clip);
    for (auto* clip : doomed)
    {
        clip->removeMouseListener (this);
        removeChildComponent (clip);
        clips.removeObject (clip, true);
    }
    return clips.size();
}

bool ArrangementViewTopContainer::moveClips (const juce::Array<int>& newOrder)
{
    setAutomationMode (false);
    // A list that is no permutation would make two entries own one clip.
    if (newOrder.size() != clips.size())
        return false;
    juce::Array<bool> taken;
    taken.insertMultiple (0, false, clips.size());
    // For three clips {2, 0, 1} passes, while {0, 0, 1} stops at the second 0 before a clip has
    // moved.
    for (int from : newOrder)
    {
        if (from < 0 || from >= clips.size() || taken[from])
            return false;
        taken.set (from, true);
    }

    juce::Array<ArrangementThumbnailClip*> reordered;
    for (int from : newOrder)
        reordered.add (clips[from]);
    // Empties the array without deleting, so for a moment just the local list holds the clips.
    // With {2, 0, 1}, clips A B C come back as C A B.
    clips.clearQuick (false);
    for (auto* clip : reordered)
        clips.add (clip);
    return true;
}

int ArrangementViewTopContainer::layoutClipsFrom (int firstIndex, double spp, const ClipSegmentTable& positions,
                                                  const SynthEngineMixInfo& mixInfo)
{
    const int laneTop = getDragAreaHeight();
    // Integer division: at a height of 150 the two lanes get (150 - 17) / 2 = 66 pixels, and the
    // odd pixel stays free at the bottom.
    const int laneHeight = (getHeight() - laneTop) / numLanes;
    int rightEdge = 0;
    auto entry = positions.cbegin();
    const int boxMix = transitionBox->getMixIndex();
    // Spans both lanes even while no mix is shown: a later selection keeps this height.
    transitionBox->setBounds (transitionBox->getX(), laneTop, transitionBox->getWidth(), 2 * laneHeight);

    // Starts one clip early, since the clip before firstIndex is the outgoing side of the
    // transition into it: 3 starts at 2, and 0 stays at 0.
    for (int i = juce::jmax (firstIndex - 1, 0); i < clips.size(); ++i)
    {
        auto* clip = clips.getUnchecked (i);
        entry = findSegmentWithClip (positions, entry, clip->getSongId());
        // A clip missing from the table ends the pass: it and the clips after it keep their old
        // bounds, and the returned edge belongs to the last clip placed, or is 0.
        if (entry == positions.cend())
            break;
        const int x = entry->first;
        const int width = (int) (songDurationSeconds (i) / spp);
        clip->setBounds (x, laneTop + (i % numLanes) * laneHeight, width, laneHeight);
        clip->setClipIndex (i);
        // Raised in ascending order, so a later clip covers an earlier one where they overlap;
        // false keeps keyboard focus where it is.
        clip->toFront (false);
        clip->repaint();
        rightEdge = x + width;

        // Mix k begins where clip k + 1 does, so the box is placed while handling that incoming
        // clip.
        if (boxMix != -1 && i - 1 == boxMix)
        {
            int w = 0;
            const auto next = std::next (entry);
            // The box reaches to the next table entry: 1000 and 1040 give a width of 40. A zero
            // mix length or no next entry leaves 0, which is widened to 6 below so the box can
            // still be seen.
            if (boxMix < (int) mixInfo.MixLengths.size() && mixInfo.MixLengths[(size_t) boxMix] != 0.0 && next != positions.cend())
                w = next->first - x;
            transitionBox->setBounds (x, laneTop, juce::jmax (w, 6), 2 * laneHeight);
        }
    }

    rebuildScratchBoxes (spp);
    updateTransitionBoxVisibility();
    return rightEdge;
}

void ArrangementViewTopContainer::rebuildScratchBoxes (double spp)
{
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    auto* timebase = Timebase::getInstance();
    for (auto* box : scratchBoxes)
        removeChildComponent (box);
    scratchBoxes.clear();
    if (arrangement == nullptr || timebase == nullptr || spp <= 0.0)
        return;

    const int laneTop = getDragAreaHeight();
    const int boxHeight = juce::jmax ((getHeight() - laneTop) / 4, minimumScratchBoxSize);
    // Centres the box in the lane area, which is the border between the lanes when there are two:
    // at a height of 150 it is 133 / 4 = 33 high and starts at 17 + 66 - 16 = 67.
    const int boxY = laneTop + ((getHeight() - laneTop) / 2 - boxHeight / 2);
    Mix mix;
    {
        const juce::ScopedLock sl (ArrangementManager::getLock());
        mix = arrangement->getMix();
    }
    for (int i = 0; i < arrangement->getNumSongs() - 1 && i < mix.getNumMixes(); ++i)
    {
        const int scratchId = mix.getScratchId (i);
        if (scratchId == noScratch || clips[i + 1] == nullptr)
            continue;
        const double beats = mix.getScratchBars (i) * 4.0;
        const double start = arrangement->getSongStartBeat (i + 1);
        // Measured backwards from the incoming song's start, so the tempo there counts: 2 bars are
        // 8 beats, at 120 BPM 4 s, or 40 pixels at 0.1 s per pixel.
        const double seconds = timebase->beatToTime (start) - timebase->beatToTime (start - beats);
        const int width = juce::jmax ((int) (seconds / spp), minimumScratchBoxSize);
        auto* box = new ScratchFXBox (i, scratchId, transitionBox.get());
        scratchBoxes.add (box);
        addChildComponent (box);
        box->addMouseListener (this, false);
        // The right edge lies 4 pixels inside the incoming clip: with x 1000 and width 40 the box
        // covers 964 to 1004.
        box->setBounds (clips[i + 1]->getX() - width + 4, boxY, width, boxHeight);
    }
    updateScratchBoxVisibility();
}

void ArrangementViewTopContainer::updateScratchBoxVisibility()
{
    for (auto* box : scratchBoxes)
        box->setVisible (! isAutomationMode() && box->getScratchId() != noScratch);
}

int ArrangementViewTopContainer::findMixAt (juce::Point<int> point) const
{
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    auto* timebase = Timebase::getInstance();
    if (arrangement == nullptr || timebase == nullptr || view == nullptr)
        return -1;
    // The box's bottom marks the lower end of the lanes, so this test depends on layoutClipsFrom()
    // and resized() keeping its height current even without a selected mix.
    if (point.y > transitionBox->getBottom())
        return -1;

    SynthEngineMixInfo info;
    {
        const juce::ScopedLock sl (ArrangementManager::getLock());
        copySynthEngineMixInfo (info, arrangement->getMixInfo());
    }
    const double spp = view->getSecondsPerPixel();
    for (int i = 0; i < info.getNumMixes(); ++i)
    {
        const int x1 = (int) (timebase->beatToTime (arrangement->getSongStartBeat (i + 1)) / spp);
        // Relies on song starts rising with the index: once one lies right of the point, no later
        // mix can match.
        if (x1 > point.x)
            return -1;
        const int w = (int) (transitionDurationSeconds (i, info) / spp);
        // Both ends count. A mix without length still gets 3 pixels to hit: at x1 = 1000 it
        // answers for 1000 to 1003.
        if (point.x <= x1 + w + (w == 0 ? 3 : 0))
            return i;
    }
    return -1;
}

ArrangementThumbnailClip* ArrangementViewTopContainer::getClipUnderTransitionBox (juce::Point<int> point) const
{
    const int k = transitionBox->getMixIndex();
    if (k < 0)
        return nullptr;
    if (auto* outgoing = clips[k]; outgoing != nullptr && outgoing->getBounds().contains (point))
        return outgoing;
    return clips[k + 1];
}

void ArrangementViewTopContainer::mouseMove (const juce::MouseEvent& e)
{
    updateTransitionBoxClicks (e);
}

void ArrangementViewTopContainer::mouseEnter (const juce::MouseEvent& e)
{
    updateTransitionBoxClicks (e);
}

void ArrangementViewTopContainer::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.eventComponent == this)
        Component::mouseWheelMove (e, wheel);
}

void ArrangementViewTopContainer::mouseMagnify (const juce::MouseEvent& e, float scaleFactor)
{
    if (e.eventComponent == this)
        Component::mouseMagnify (e, scaleFactor);
}

// The box lies over both clips of its mix: it lets the pointer through to an
// envelope within reach (or one being dragged), and to every clip while the
// user edits automation, so points under it stay reachable.
void ArrangementViewTopContainer::updateTransitionBoxClicks (const juce::MouseEvent& e)
{
    if (e.mods.isAnyMouseButtonDown())
        return;
    const auto clipWantsPointer = [] (ArrangementThumbnailClip* clip, const juce::MouseEvent& event) {
        auto* controller = clip != nullptr ? clip->getAutomationController() : nullptr;
        return controller != nullptr && (controller->isDragging() || controller->isOverPath (event));
    };

    bool takesClicks = true;
    if (isAutomationMode())
        takesClicks = false;
    else if (e.eventComponent == transitionBox.get())
    {
        // The event arrives in the box's coordinates; it is converted to this container's to find
        // the clip, then to the clip's to test its envelope.
        auto* clip = getClipUnderTransitionBox (e.getEventRelativeTo (this).getPosition());
        takesClicks = clip == nullptr || ! clipWantsPointer (clip, e.getEventRelativeTo (clip));
    }
    else
        takesClicks = ! clipWantsPointer (dynamic_cast<ArrangementThumbnailClip*> (e.eventComponent), e);
    // The second flag covers the box's children, which would otherwise still catch the pointer.
    // Outside automation mode, an event from a scratch box or this container casts to a null clip,
    // so the box takes clicks.
    transitionBox->setInterceptsMouseClicks (takesClicks, takesClicks);
}

bool ArrangementViewTopContainer::isAutomationMode() const
{
    return transitionBox->isAutomationEditing();
}

void ArrangementViewTopContainer::setAutomationMode (bool on)
{
    if (transitionBox->setAutomationEditing (on))
        updateScratchBoxVisibility();
}

void ArrangementViewTopContainer::updateTransitionBoxVisibility()
{
    const int m = transitionBox->getMixIndex();
    // Mix m joins clips m and m + 1, so with 3 clips just 0 and 1 qualify.
    transitionBox->setVisible (m != -1 && clips.size() >= 2 && m < clips.size() - 1);
}

void ArrangementViewTopContainer::bringClipsToFront()
{
    auto* appView = ApplicationView::getInstance();
    if (appView != nullptr && appView->isSongFocusView())
    {
        if (auto* clip = clips[appView->getFocusSongIndex()])
            clip->toFront (false);
        return;
    }
    for (auto* clip : clips)
        clip->toFront (false);
    transitionBox->toFront (false);
}

void ArrangementViewTopContainer::paint (juce::Graphics& g)
{
    const auto azure = juce::Colours::azure;
    VerticalGradient (azure.brighter (0.6f), 0.0f, azure.darker (0.3f), (float) getHeight()).fill (g, getLocalBounds());
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds().toFloat(), 0.8f);
}

void ArrangementViewTopContainer::paintOverChildren (juce::Graphics& g)
{
    if (! dragOver)
        return;
    g.fillAll (getDropHighlightFillColour());
    auto visible = getLocalArea (view, view != nullptr ? view->getVisibleArea() : getLocalBounds());
    // Limits the frame to the part scrolled into view, below the ruler, so its edges show on a
    // timeline wider than the window.
    visible = visible.getIntersection (getLocalBounds()).withTop (dragArea->getHeight());
    g.setColour (getDropHighlightColour());
    g.drawRect (visible, 2);
}

void ArrangementViewTopContainer::resized()
{
    dragArea->setBounds (0, 0, getWidth(), dragAreaHeight);
    clipsArea->setBounds (0, dragAreaHeight, getWidth(), getHeight() - dragAreaHeight);
    // During a content resize the clips are left to layoutClipsFrom(); just the ruler and the lane
    // background follow.
    if (view != nullptr && view->isResizingToContent())
        return;

    const int laneTop = getDragAreaHeight();
    const int laneHeight = (getHeight() - laneTop) / numLanes;
    for (int i = 0; i < clips.size(); ++i)
    {
        auto* clip = clips.getUnchecked (i);
        // The x and width depend on time and zoom and stay as laid out; a height change affects
        // the lanes alone.
        clip->setBounds (clip->getX(), laneTop + (i % numLanes) * laneHeight, clip->getWidth(), laneHeight);
    }
    const int boxHeight = juce::jmax ((getHeight() - laneTop) / 4, minimumScratchBoxSize);
    // Same result as in rebuildScratchBoxes(); change both together, or the boxes jump at the next
    // layout.
    const int boxY = (getHeight() - laneTop) / 2 - boxHeight / 2 + laneTop;
    for (auto* box : scratchBoxes)
        box->setBounds (box->getX(), boxY, box->getWidth(), boxHeight);
    transitionBox->setBounds (transitionBox->getX(), laneTop, transitionBox->getWidth(), 2 * laneHeight);
}

bool ArrangementViewTopContainer::isInterestedInDragSource (const SourceDetails& details)
{
    auto* source = details.sourceComponent.get();
    // The dragged component has to be a direct child of the library view. Without a playlist view
    // the drag is refused, as itemDropped() would have nowhere to send the songs.
    return playlistView != nullptr && source != nullptr
           && dynamic_cast<LibraryView*> (source->getParentComponent()) != nullptr;
}

void ArrangementViewTopContainer::itemDragEnter (const SourceDetails&)
{
    setDragOver (true);
}

void ArrangementViewTopContainer::itemDragExit (const SourceDetails&)
{
    setDragOver (false);
}

void ArrangementViewTopContainer::itemDropped (const SourceDetails& details)
{
    auto* source = details.sourceComponent.get();
    auto* library = source != nullptr ? dynamic_cast<LibraryView*> (source->getParentComponent()) : nullptr;
    // Songs dropped anywhere on the timeline go after the last song: the
    // playlist checks its limit and sends the one "Songs Added" step.
    if (library != nullptr && playlistView != nullptr)
        playlistView->addLibrarySongs (getNumClips(), library, ListView::parseDragDescription (details.description.toString()));
    // JUCE ends a drop without calling itemDragExit(), so the highlight is cleared here.
    setDragOver (false);
}

void ArrangementViewTopContainer::setDragOver (bool over)
{
    dragOver = over;
    repaint();
}
