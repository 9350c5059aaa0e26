/*
 * Lets the user drag the start or the length of the transition between two neighbouring songs. A
 * press picks a zone and beginDrag takes a copy of the mix data with the limits for the gesture;
 * each mouse move then becomes a step that is written to the arrangement at once, and the release
 * posts the result if it differs from the settings at the press. At most one of the two drag flags
 * is set, and isDragging() guards the move and release handlers. Mix i joins song i, the outgoing
 * one, to song i + 1, the incoming one.
 */
#include "editor/MixBoundingBox.h"

#include "common/ExceptionReporting.h"
#include "editor/ArrangementThumbnailClip.h"
#include "editor/ArrangementView.h"
#include "editor/ArrangementViewTopContainer.h"
#include "editor/TransitionRules.h"
#include "mix/ArrangementManager.h"
#include "mix/MixTiming.h"
#include "timebase/Timebase.h"

namespace
{
// Keeps a very short transition wide enough to see and grab.
constexpr int minimumWidth = 6;
constexpr int outlineThickness = 3, automationOutlineThickness = 1;
// With beats of 500000 microseconds this is 0.015625 seconds, so a zoom of 0.02 seconds per pixel
// makes a drag coarse and 0.01 makes it fine.
constexpr double finePerBeat = 0.03125;
} // namespace

MixBoundingBox::MixBoundingBox (ArrangementView* owner, ArrangementViewTopContainer* container)
    : view (owner), topContainer (container)
{
    setName ("Transition Box");
    setSize (20, 128);
    setWantsKeyboardFocus (true);
}

MixBoundingBox::~MixBoundingBox() = default;

void MixBoundingBox::copyMixInfo()
{
    if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating())
    {
        // The lock keeps the mix data from changing halfway through the copy; afterwards the box
        // works on its own copy without it.
        const juce::ScopedLock sl (ArrangementManager::getLock());
        copySynthEngineMixInfo (mixInfo, arrangement->getMixInfo());
    }
}

void MixBoundingBox::setMixIndex (int i)
{
    // Stored before the checks, so -1 deselects the mix while the box keeps its old bounds.
    mixIndex = i;
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    auto* timebase = Timebase::getInstance();
    if (i < 0 || arrangement == nullptr || timebase == nullptr || view == nullptr)
        return;

    copyMixInfo();
    const double spp = view->getSecondsPerPixel();
    // The box begins where the incoming song begins. At 0.5 seconds per pixel, a start at 100
    // seconds gives x 200 and an overlap of 16 seconds a width of 32; one of 2 seconds would give
    // 4 and is raised to 6.
    const int x = (int) (timebase->beatToTime (arrangement->getSongStartBeat (i + 1)) / spp);
    int w = (int) (transitionDurationSeconds (i, mixInfo) / spp);
    if (w < minimumWidth)
        w = minimumWidth;
    setBounds (x, getY(), w, getHeight());
}

void MixBoundingBox::selectMix (int i)
{
    if (i == mixIndex)
        return;
    // Kept because setMixIndex overwrites it and the message carries both the old and the new
    // index.
    const int previous = mixIndex;
    setMixIndex (i);
    postMixSelected (previous, i);
}

bool MixBoundingBox::setAutomationEditing (bool editing)
{
    if (editing == automationEditing)
        return false;
    automationEditing = editing;
    repaint();
    return true;
}

//==============================================================================
MixBoundingBox::Zone MixBoundingBox::zoneAt (juce::Point<int> p, bool forPress) const
{
    // The edges are tested first, so they win over the incoming half where the two overlap.
    const int w = getWidth(), e = transition::edgeWidth (w);
    if (p.x >= 0 && p.x < e)
        return Zone::leftEdge;
    // A hover position can lie outside the box and needs the upper bound; a press has landed on
    // the box already.
    if (p.x > w - e && (forPress || p.x <= w))
        return Zone::rightEdge;
    // In a box 128 high, mix 0 is grabbed at y 65 or more and mix 1 at y 63 or less; y 64 belongs
    // to neither.
    const int half = getHeight() / 2;
    // Songs alternate lanes: an even mix brings its next song in on the lower lane.
    if (mixIndex % 2 == 0 ? p.y > half : p.y < half)
        return Zone::incoming;
    return Zone::none;
}

juce::MouseCursor MixBoundingBox::getMouseCursor()
{
    const auto p = getMouseXYRelative();
    const auto zone = zoneAt (p, false);
    // A running point drag keeps the hand over whatever zone the pointer crosses.
    if (zone == Zone::leftEdge || pointDragActive)
        return juce::MouseCursor::DraggingHandCursor;
    if (zone == Zone::rightEdge || lengthDragActive)
        return juce::MouseCursor::LeftRightResizeCursor;
    if (zone == Zone::incoming)
        return juce::MouseCursor::DraggingHandCursor;
    return juce::MouseCursor::NormalCursor;
}

void MixBoundingBox::mouseDown (const juce::MouseEvent& e)
{
    guarded ("MixBoundingBox", __LINE__, [&] {
        // Otherwise a playing mix could scroll the view during the drag.
        if (view != nullptr)
            view->setFollowPlayback (false);
        auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
        // A transition needs its incoming song, so the last song has none to drag.
        if (mixIndex < 0 || arrangement == nullptr || mixIndex + 1 >= arrangement->getNumSongs())
            return;

        if (e.mods.isPopupMenu())
        {
            // The clip underneath owns the menu.
            if (topContainer == nullptr)
                return;
            auto* clip = topContainer->getClipUnderTransitionBox (e.getEventRelativeTo (topContainer).getPosition());
            if (clip != nullptr)
                clip->mouseDown (e.getEventRelativeTo (clip));
            return;
        }

        const auto zone = zoneAt (e.getPosition(), true);
        if (zone == Zone::none)
            return;
        const double spp = view != nullptr ? view->getSecondsPerPixel() : 1.0;
        // Time from the box's left edge to the pointer. The drag subtracts it, so a grab 30 pixels
        // in does not make the start jump by 30 pixels. An edge grab follows the pointer itself.
        grabOffsetSeconds = zone == Zone::incoming ? e.x * spp : 0.0;
        // Whole bars while 1/32 beat of the outgoing song is narrower than a pixel.
        coarse = spp > finePerBeat * arrangement->getSongInfoAt (mixIndex).beattime / 1000000.0;
        beginDrag (zone == Zone::rightEdge);
    });
}

void MixBoundingBox::beginDrag (bool lengthDrag)
{
    auto* arrangement = ArrangementManager::getInstance();
    // A fresh copy, since the limits below are worked out once and hold for the whole gesture.
    copyMixInfo();
    const auto i = (size_t) mixIndex;
    // Leaves both flags off, so the moves and the release that follow are ignored.
    if (i >= mixInfo.MixLengths.size() || i >= mixInfo.MixPoints.size())
        return;
    settingsAtPress = arrangement->getMixSettings (mixIndex);
    mixLengthBeats = mixInfo.MixLengths[i];
    if (lengthDrag)
    {
        lengthDragActive = true;
        // The length is limited by way of the incoming song's index, the mix point by way of the
        // mix's own.
        maxLengthBeats = ::maxMixLengthBeats (mixIndex + 1, mixInfo);
    }
    else
    {
        pointDragActive = true;
        maxPointBeats = ::maxMixPointBeats (mixIndex, mixInfo);
        lastMixPointBeats = mixInfo.MixPoints[i];
    }
    // Reached only once a flag is set, so a press that starts no drag is not announced.
    postMixDragStart (mixIndex);
}

void MixBoundingBox::mouseDrag (const juce::MouseEvent& e)
{
    if (! isDragging() || view == nullptr)
        return;
    guarded ("MixBoundingBox", __LINE__, [&] {
        // Measured in the view, because the box's own position changes with the mix being dragged.
        const int x = e.getEventRelativeTo (view).x;
        const double t = x * view->getSecondsPerPixel();
        if (pointDragActive)
            stepMixPoint (t - grabOffsetSeconds);
        else
            stepMixLength (t);
        view->scrollToX (x, false);
    });
}

void MixBoundingBox::stepMixPoint (double seconds)
{
    auto* arrangement = ArrangementManager::getInstance();
    const auto i = (size_t) mixIndex;
    // A coarse drag keeps the cue adjust the mix had at the press; a fine one starts from 0.
    int fine = coarse && i < mixInfo.CueAdjusts.size() ? mixInfo.CueAdjusts[i] : 0;
    const int bars = arrangement->getSongBarAtTime (mixIndex, seconds, fine, coarse);
    const auto step = transition::clampMixPoint (bars, fine, maxPointBeats);
    const double v = transition::mixPointBeats (step);
    // Mouse moves within the same step give the same value and leave the arrangement alone.
    if (v == lastMixPointBeats)
        return;
    lastMixPointBeats = v;
    auto s = arrangement->getMixSettings (mixIndex);
    s.mixPoint = step.bars;
    s.cueAdjust = step.fine;
    // Worked out from the length at the press, not from the previous step's result, so the steps
    // of one drag do not build on each other.
    s.mixLength = transition::lengthAfterPointStep (arrangement->getSongTailBeats (mixIndex), step.bars, mixLengthBeats);
    arrangement->setMixSettings (mixIndex, s, true);
}

void MixBoundingBox::stepMixLength (double seconds)
{
    auto* arrangement = ArrangementManager::getInstance();
    const auto i = (size_t) mixIndex;
    // The pointer's time is turned into beats within the incoming song, and the current length
    // goes in so that the result can say whether anything changes.
    const auto step = transition::mixLengthStep (beatOffsetInSong (mixIndex + 1, seconds), maxLengthBeats, mixLengthBeats, coarse);
    if (! step.apply)
        return;
    mixLengthBeats = step.lengthBeats;
    auto s = arrangement->getMixSettings (mixIndex);
    s.mixLength = step.bars;
    s.cueAdjust = i < mixInfo.CueAdjusts.size() ? mixInfo.CueAdjusts[i] : 0;
    const double pointBeats = i < mixInfo.MixPoints.size() ? mixInfo.MixPoints[i] : 0.0;
    // The start is written back from the copy made at the press, with its beats turned into whole
    // bars plus cue adjust, so that the drag changes only the length.
    s.mixPoint = transition::wholeBarsOfMixPoint (pointBeats, s.cueAdjust);
    arrangement->setMixSettings (mixIndex, s, true);
}

void MixBoundingBox::mouseUp (const juce::MouseEvent&)
{
    if (! isDragging())
        return;
    guarded ("MixBoundingBox", __LINE__, [&] {
        // Must be read before the next line clears both flags.
        const bool wasLengthDrag = ! pointDragActive;
        pointDragActive = lengthDragActive = false;
        auto* arrangement = ArrangementManager::getInstance();
        const auto now = arrangement->getMixSettings (mixIndex);
        // A press and release that changed nothing records no step.
        if (now != settingsAtPress)
            postMixDrag (mixIndex, now);
        if (wasLengthDrag && view != nullptr)
            view->scrollToSelectedMixEnd();
    });
}

bool MixBoundingBox::keyPressed (const juce::KeyPress&)
{
    // Returning true consumes the key, so no shortcut higher up can act in the middle of a drag.
    return isDragging();
}

void MixBoundingBox::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffff0000));
    g.drawRect (getLocalBounds(), automationEditing ? automationOutlineThickness : outlineThickness);
}
