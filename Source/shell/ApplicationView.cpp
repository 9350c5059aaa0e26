/*
 * Holds the shared view state and tells the listeners when it changes. A setter stores the new
 * values first and only then has each listener post a message carrying the caller's sourceId, so
 * the getters already give the new state when the message is handled. A call that changes nothing
 * announces nothing.
 */
#include "shell/ApplicationView.h"

#include "common/LazySingleton.h"

namespace
{
LazySingleton<ApplicationView> slot;
juce::CriticalSection creationLock;
} // namespace

ApplicationView* ApplicationView::getInstance()
{
    return slot.getOrCreate (creationLock, [] { return new ApplicationView(); });
}

void ApplicationView::addListener (AppViewChangeListener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void ApplicationView::removeListener (AppViewChangeListener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    listeners.removeFirstMatchingValue (listener);
}

void ApplicationView::setViewMode (int mode, int focusIndex, int sourceId)
{
    JUCE_ASSERT_MESSAGE_THREAD
    bool changed = false;
    if (mode != viewMode)
    {
        viewMode = mode;
        changed = true;
    }
    // The focus index counts only in song focus. From mix view with index 2, (1, 5, id) changes
    // both values but announces once, while (0, 5, id) leaves the 2.
    if (viewMode == songFocusView && focusIndex != focusSongIndex)
    {
        focusSongIndex = focusIndex;
        changed = true;
    }
    if (changed)
        announce ([sourceId] (AppViewChangeListener& l) { l.postViewModeMessage (sourceId); });
}

void ApplicationView::setMasterTrackVisible (bool visible, int sourceId)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (visible == masterTrackVisible)
        return;
    masterTrackVisible = visible;
    announce ([sourceId] (AppViewChangeListener& l) { l.postMasterTrackMessage (sourceId); });
}
