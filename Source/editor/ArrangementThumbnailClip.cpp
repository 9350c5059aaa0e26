/*
 * Shows one song on the timeline: a tempo-mapped waveform with the automation curves painted over
 * it. setSongId loads the song and picks up its thumbnail, while setClipIndex numbers the
 * thumbnail and the automation controller; pendingIndex lets the index arrive before the
 * thumbnail. Mouse input is shared between the playback marker, the automation controller and the
 * clip's own menu and transition selection. The view, the container, the arrangement and the
 * thumbnail can each be absent, so they are tested before use.
 */
#include "editor/ArrangementThumbnailClip.h"

#include "editor/ArrangementView.h"
#include "editor/ArrangementViewTopContainer.h"
#include "editor/AutomationController.h"
#include "editor/MixBoundingBox.h"
#include "editor/TempoAudioThumbnail.h"
#include "editor/ThumbnailCache.h"
#include "library/audio/AudioFormatRegistry.h"
#include "mix/ArrangementManager.h"
#include "shell/AppCommands.h"

namespace
{
constexpr int titleMinLength = 10, titleMaxLength = 18, titleCutLength = 15;
} // namespace

const juce::Array<int>& ArrangementThumbnailClip::getControlTypes()
{
    static const juce::Array<int> types { AutomationType::crossfades, AutomationType::volume, AutomationType::lowGain,
                                          AutomationType::midGain, AutomationType::highGain };
    return types;
}

// Holds the same five types as getControlTypes, but lists the gains from high down to low.
const juce::Array<int>& ArrangementThumbnailClip::getMenuOrder()
{
    static const juce::Array<int> order { AutomationType::crossfades, AutomationType::volume, AutomationType::highGain,
                                          AutomationType::midGain, AutomationType::lowGain };
    return order;
}

ArrangementThumbnailClip::ArrangementThumbnailClip (ArrangementView* owner, ArrangementViewTopContainer* container)
    : AudioThumbnailClip (true, true),
      view (owner),
      topContainer (container),
      transitionBox (container != nullptr ? container->getMixBoundingBox() : nullptr)
{
    setSize (100, 60);
}

ArrangementThumbnailClip::~ArrangementThumbnailClip()
{
    // The controller was given a pointer to this clip, so it goes first, while the clip's members
    // still exist.
    automation.reset();
}

std::unique_ptr<SongItem> ArrangementThumbnailClip::getSong() const
{
    // Returns a copy looked up by id, or null when there is no arrangement.
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    return arrangement != nullptr ? arrangement->copySongById (songId) : nullptr;
}

void ArrangementThumbnailClip::setSongId (int clipId)
{
    loadSong (clipId);
    // A second, non-owning pointer to the object that thumbnail owns, so it is fetched again after
    // each load. It is null when createThumbnail had no cache to work with.
    tempoThumbnail = dynamic_cast<TempoAudioThumbnail*> (thumbnail.get());
    if (tempoThumbnail != nullptr)
    {
        tempoThumbnail->setClipId (clipId);
        // Hands on an index that was set before this thumbnail existed.
        if (pendingIndex >= 0)
            tempoThumbnail->setClipIndex (pendingIndex);
    }
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    // Without an arrangement or a matching song the index is -1 and the clip's name becomes empty.
    const int index = arrangement != nullptr ? arrangement->getSongIndexByClipId (clipId) : -1;
    setName (index >= 0 ? arrangement->getSongTitle (index) : juce::String());
    repaint();
}

std::unique_ptr<juce::AudioThumbnail> ArrangementThumbnailClip::createThumbnail()
{
    auto* cache = getThumbnailCache();
    if (cache == nullptr)
        return nullptr;
    return std::make_unique<TempoAudioThumbnail> (samplesPerThumbnailSample, getAudioFormatManager(), *cache, view);
}

double ArrangementThumbnailClip::getSecondsPerPixel() const
{
    return view != nullptr ? view->getSecondsPerPixel() : 1.0;
}

void ArrangementThumbnailClip::setClipIndex (int index)
{
    pendingIndex = index;
    if (tempoThumbnail != nullptr)
        tempoThumbnail->setClipIndex (index);
    // The first call creates the controller; later calls only renumber it, so the clip keeps the
    // same one when songs change places.
    if (automation != nullptr)
        automation->setSongIndex (index);
    else
        automation = std::make_unique<AutomationController> (index, getControlTypes(), this, view);
}

int ArrangementThumbnailClip::getClipIndex() const
{
    // The thumbnail keeps the index; a clip without one (no cache) keeps it itself.
    return tempoThumbnail != nullptr ? tempoThumbnail->getClipIndex() : juce::jmax (pendingIndex, 0);
}

void ArrangementThumbnailClip::drawWaveform (juce::Graphics& g, const SongItem& song, int x, int y, int w, int h,
                                             double, double, int channel, float zoom)
{
    // The parent's left edge in this clip's coordinates: a clip placed at x = 300 gives -300.
    const int origin = -getX();
    if (tempoThumbnail != nullptr)
        tempoThumbnail->drawTempoMapped (g, song, x, y, w, h, channel, zoom, origin);
    if (automation != nullptr)
    {
        const double start = song.getArrangementStart();
        // The beat position handed to the curves as their origin: a start of 64 with a one-beat
        // index of 2 gives 62. A start of exactly 0 keeps the origin at 0 instead of going
        // negative.
        const double beatOrigin = start != 0.0 ? start - song.getOneBeatIndex() : 0.0;
        automation->paint (g, { x, y, w, h }, beatOrigin, origin);
    }
}

//==============================================================================
// Mouse

void ArrangementThumbnailClip::mouseDown (const juce::MouseEvent& e)
{
    // Comes before the other branches, so a press that only opens the menu also stops the view
    // from following playback.
    if (view != nullptr)
        view->setFollowPlayback (false);
    if (e.mods.isPopupMenu())
    {
        showPopupMenu (e);
        return;
    }
    // A press the controller takes turns automation mode on and ends here, so it doesn't select a
    // transition as well.
    if (automation != nullptr && automation->mouseDown (e))
    {
        if (topContainer != nullptr)
            topContainer->setAutomationMode (true);
        return;
    }
    if (topContainer == nullptr || transitionBox == nullptr)
        return;
    // The event's position is relative to this clip, while the mixes are looked up in the
    // container's coordinates; -1 means that none lies there.
    const int mix = topContainer->findMixAt (e.getEventRelativeTo (topContainer).getPosition());
    if (mix != -1)
    {
        transitionBox->selectMix (mix);
        topContainer->setAutomationMode (false);
    }
}

void ArrangementThumbnailClip::mouseDrag (const juce::MouseEvent& e)
{
    // A marker drag in progress has priority, so one gesture can't move the marker and an
    // automation curve together. mouseUp makes the same test.
    if (view != nullptr && view->isDraggingPosition())
        view->dragPlaybackMarker (e);
    else if (automation != nullptr)
        automation->mouseDrag (e);
}

void ArrangementThumbnailClip::mouseUp (const juce::MouseEvent& e)
{
    if (view != nullptr && view->isDraggingPosition())
        view->endPlaybackMarkerDrag (e);
    else if (automation != nullptr)
        automation->mouseUp (e);
}

void ArrangementThumbnailClip::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (automation != nullptr && automation->mouseDoubleClick (e))
        return;
    // Reached only when the controller leaves the double-click alone; it then opens the file
    // browser, and only for a song whose file is missing.
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    if (arrangement != nullptr && arrangement->isSongFileMissing (getClipIndex()))
        AppCommands::invokeBrowseForPlaylistSong (getClipIndex());
}

void ArrangementThumbnailClip::mouseMove (const juce::MouseEvent& e)
{
    if (automation != nullptr)
        automation->mouseMove (e);
}

void ArrangementThumbnailClip::mouseExit (const juce::MouseEvent& e)
{
    if (automation != nullptr)
        automation->mouseExit (e);
}

void ArrangementThumbnailClip::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    if (automation != nullptr)
        automation->modifierKeysChanged (mods);
}

juce::MouseCursor ArrangementThumbnailClip::getMouseCursor()
{
    return automation != nullptr ? automation->getDragCursor() : juce::MouseCursor::NormalCursor;
}

//==============================================================================
// Menu

juce::String ArrangementThumbnailClip::menuTitle (const juce::String& songTitle)
{
    // Short titles are padded to 10 characters and titles of up to 18 stay whole. One of 19 or
    // more keeps its first 15 plus three dots, which makes 18 again.
    auto title = songTitle.paddedRight (' ', titleMinLength);
    if (title.length() > titleMaxLength)
        title = title.substring (0, titleCutLength) + "...";
    return title;
}

void ArrangementThumbnailClip::showPopupMenu (const juce::MouseEvent& e)
{
    // The controller may show a menu of its own at this position; the clip's menu is then skipped.
    if (automation != nullptr && automation->showPopupMenuAt (e))
        return;
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    if (arrangement == nullptr)
        return;
    // Read once, so the chosen command acts on the song named in the header even if the clip is
    // renumbered while the menu is open.
    const int i = getClipIndex();
    juce::PopupMenu menu;
    menu.addSectionHeader ("Track " + juce::String (i + 1) + " - " + menuTitle (arrangement->getSongTitle (i)));
    // With the file missing, browsing for it is the only item offered.
    if (arrangement->isSongFileMissing (i))
        menu.addItem (browseItem, "Browse for Missing File...");
    else
    {
        menu.addItem (songInformationItem, "Song Information...");
        if (arrangement->isTempoMapChanged())
            menu.addItem (copyTempoItem, "Copy Tempo to Master Track");
        menu.addSeparator();
        if (automation != nullptr)
            automation->addVisibilityItems (menu, getMenuOrder(), getMenuOrder());
    }

    const int result = AutomationController::showMenuAtMouse (menu, this, e);
    // Takes the same two lists as addVisibilityItems above; change them together, so that a result
    // is matched against the items that were shown. The clip's own items are tried only if this
    // call doesn't take the result.
    if (automation != nullptr && automation->applyVisibilityItem (result, getMenuOrder(), getMenuOrder()))
        return;
    switch (result)
    {
        case songInformationItem: AppCommands::invokeShowPlaylistSongInfo (i); break;
        case copyTempoItem:
            if (view != nullptr)
                view->postCopySongTempo (i);
            break;
        case browseItem: AppCommands::invokeBrowseForPlaylistSong (i); break;
        // A result that matches none of the clip's items ends here without effect.
        default: break;
    }
}
