/*
 * Turns changes of the arrangement into messages and, on arrival, back into the matching virtual
 * callback. The post and send methods build a message of the right type and hand it to one private
 * method, which either runs the callback before returning or leaves it to the message queue. Both
 * routes end in the same handler, so only the thread and the moment of the callback differ.
 */
#include "mix/ArrangementManagerListener.h"

#include "mix/ArrangementManager.h"

ArrangementManagerListener::ArrangementManagerListener (bool acceptsImmediate) : immediate (acceptsImmediate) {}

// Asking for the instance without creating it keeps a listener that outlives the arrangement from
// bringing a new one into being.
ArrangementManagerListener::~ArrangementManagerListener()
{
    // A forgotten removal must not leave the arrangement a dangling listener.
    if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating())
        arrangement->removeListener (this);
}

void ArrangementManagerListener::handleMessage (const juce::Message& message)
{
    const auto* m = dynamic_cast<const PlainMessage*> (&message);
    if (m == nullptr)
        return;
    switch (m->kind)
    {
        // The kind alone does not prove that a list is attached, so the cast decides; a plain
        // message of kind 0 does nothing.
        case songsAddedKind:
            if (const auto* added = dynamic_cast<const SongsAddedMessage*> (m))
                songsAdded (added->first, added->clipIds);
            break;
        case songsRemovedKind:
        case songsMovedKind:
            if (const auto* listMessage = dynamic_cast<const ListMessage*> (m))
            {
                // Both kinds share one message type: { 2, 0, 1 } is three removed rows under the
                // first, and under the second an order whose first song used to be at index 2.
                if (m->kind == songsRemovedKind)
                    songsRemoved (listMessage->list);
                else
                    songsMoved (listMessage->list);
            }
            break;
        case songChangedKind: songChanged (m->first); break;
        case mixChangedKind: mixChanged (m->first); break;
        case selectedMixChangedKind: selectedMixChanged (m->first); break;
        case cueAdjustChangedKind: cueAdjustChanged (m->first); break;
        case automationChangedKind: automationChanged (m->first, m->second); break;
        case trackResetKind: trackReset (m->first); break;
        case arrangementReloadedKind: arrangementReloaded(); break;
        default: break; // unknown kinds are ignored
    }
}

void ArrangementManagerListener::send (PlainMessage* message, bool atOnce)
{
    if (atOnce)
    {
        // Takes ownership before the callback runs, so the message is freed even if the callback
        // throws.
        const std::unique_ptr<PlainMessage> owned (message);
        handleMessage (*owned);
    }
    else
    {
        // The queue owns the message; it is dropped, with its list, when this listener is gone.
        postMessage (message);
    }
}

void ArrangementManagerListener::postSongChanged (int songIndex) { send (new PlainMessage (songChangedKind, songIndex), false); }

void ArrangementManagerListener::postSelectedMixChanged (int senderId)
{
    send (new PlainMessage (selectedMixChangedKind, senderId), false);
}

void ArrangementManagerListener::postTrackReset (int trackIndex) { send (new PlainMessage (trackResetKind, trackIndex), false); }

void ArrangementManagerListener::postSongsMoved (const juce::Array<int>& permutation)
{
    send (new ListMessage (songsMovedKind, permutation), false);
}

void ArrangementManagerListener::sendSongsRemoved (const juce::Array<int>& indices, bool atOnce)
{
    send (new ListMessage (songsRemovedKind, indices), atOnce);
}

void ArrangementManagerListener::sendMixChanged (int fromMixIndex, bool atOnce)
{
    // With atOnce true but the listener's flag false the message is queued, so the callback does
    // not run inside this call.
    send (new PlainMessage (mixChangedKind, fromMixIndex), atOnce && immediate);
}

void ArrangementManagerListener::sendAutomationChanged (int songIndex, int controlType, bool atOnce)
{
    send (new PlainMessage (automationChangedKind, songIndex, controlType), atOnce && immediate);
}

void ArrangementManagerListener::deliverMessage (const juce::Message& message) { handleMessage (message); }

void ArrangementManagerListener::sendArrangementReloaded() { send (new PlainMessage (arrangementReloadedKind), true); }
