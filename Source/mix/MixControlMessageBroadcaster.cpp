/*
 * Turns each transition change into one MixControlMessage and hands it to the listener list. Each
 * post method fills just the fields its kind needs and leaves the rest at their defaults, so a
 * handler must read the same fields for that kind.
 */
#include "mix/MixControlMessageBroadcaster.h"

#include "mix/MixControlMessage.h"

#include <atomic>

namespace
{
// Atomic, so that broadcasters built on different threads still get different ids; the
// post-increment gives the first one 0 and the next 1.
std::atomic<int> nextSenderId { 0 };
}

MixControlMessageBroadcaster::MixControlMessageBroadcaster() : senderId (nextSenderId++)
{
}

void MixControlMessageBroadcaster::postMixSelected (int previousMix, int newMix)
{
    MixControlMessage m (MixControlMessage::mixSelected, senderId);
    m.previous = previousMix;
    m.mix = newMix;
    post (m);
}

void MixControlMessageBroadcaster::postMixEdit (int mix, const MixSettings& settings)
{
    postSettings (MixControlMessage::mixEdited, mix, settings);
}

void MixControlMessageBroadcaster::postMixDragStart (int mix)
{
    MixControlMessage m (MixControlMessage::mixDragStarted, senderId);
    m.mix = mix;
    post (m);
}

void MixControlMessageBroadcaster::postMixDrag (int mix, const MixSettings& settings)
{
    postSettings (MixControlMessage::mixDragged, mix, settings);
}

void MixControlMessageBroadcaster::postSettings (int kind, int mix, const MixSettings& settings)
{
    MixControlMessage m (kind, senderId);
    m.mix = mix;
    m.after = settings;
    post (m);
}

void MixControlMessageBroadcaster::postScratchVolumeChange (int mix, float oldVolume, float newVolume)
{
    MixControlMessage m (MixControlMessage::scratchVolumeChanged, senderId);
    m.mix = mix;
    m.before.scratchVolume = oldVolume;
    m.after.scratchVolume = newVolume;
    post (m);
}

// Only the type on the changed side is filled in; the other one in after keeps its default and
// must not be read as the mix's current type.
void MixControlMessageBroadcaster::postFadeTypeChange (int mix, bool fadeOut, int crossfadeType)
{
    MixControlMessage m (fadeOut ? MixControlMessage::fadeOutTypeChanged : MixControlMessage::fadeInTypeChanged,
                         senderId);
    m.mix = mix;
    if (fadeOut)
        m.after.fadeOutType = crossfadeType;
    else
        m.after.fadeInType = crossfadeType;
    post (m);
}

void MixControlMessageBroadcaster::post (const MixControlMessage& message) const
{
    listeners.post (message);
}
