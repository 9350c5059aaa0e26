/*
 * Routes a posted message to the callback for its kind, passing on the fields that the broadcaster
 * fills for that kind. The two fade kinds share one callback and are told apart by its flag.
 */
#include "mix/MixControlMessageListener.h"

#include "mix/MixControlMessage.h"

void MixControlMessageListener::handleMessage (const juce::Message& message)
{
    const auto* m = dynamic_cast<const MixControlMessage*> (&message);
    if (m == nullptr)
        return;

    switch (m->kind)
    {
        case MixControlMessage::mixSelected:    mixSelected (m->senderId, m->previous, m->mix); break;
        case MixControlMessage::mixEdited:      mixEdited (m->senderId, m->mix, m->after); break;
        case MixControlMessage::mixDragStarted: mixDragStarted (m->senderId, m->mix); break;
        case MixControlMessage::mixDragged:     mixDragged (m->senderId, m->mix, m->after); break;
        case MixControlMessage::scratchVolumeChanged:
            // postScratchVolumeChange stored float values in these settings, so narrowing them
            // back to float gives the same numbers.
            scratchVolumeChanged (m->senderId, m->mix, (float) m->before.scratchVolume, (float) m->after.scratchVolume);
            break;
        case MixControlMessage::fadeInTypeChanged:  fadeTypeChanged (m->senderId, m->mix, false, m->after.fadeInType); break;
        case MixControlMessage::fadeOutTypeChanged: fadeTypeChanged (m->senderId, m->mix, true, m->after.fadeOutType); break;
        default: break;
    }
}
