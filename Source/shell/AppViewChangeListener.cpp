/*
 * Posts view changes as messages and, on delivery, calls the hook for their kind; an unknown kind
 * is dropped.
 */
#include "shell/AppViewChangeListener.h"

void AppViewChangeListener::handleMessage (const juce::Message& message)
{
    const auto* change = dynamic_cast<const ChangeMessage*> (&message);
    if (change == nullptr)
        return;
    if (change->kind == viewModeKind)
        viewModeChanged (change->sourceId);
    else if (change->kind == masterTrackKind)
        masterTrackVisibilityChanged (change->sourceId);
}

void AppViewChangeListener::postViewModeMessage (int sourceId)
{
    // postMessage() takes ownership of the message, which is deleted after delivery.
    postMessage (new ChangeMessage (viewModeKind, sourceId));
}

void AppViewChangeListener::postMasterTrackMessage (int sourceId)
{
    postMessage (new ChangeMessage (masterTrackKind, sourceId));
}
