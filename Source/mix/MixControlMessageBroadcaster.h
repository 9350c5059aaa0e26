#pragma once

#include "mix/MixControlMessageListener.h"
#include "mix/PostingListenerList.h"

class MixControlMessage;

// The sender of transition changes: each post sends its own copy of the
// message, marked with this broadcaster's sender id, to every registered
// listener. Sender ids come from one process-wide counter starting at 0.
// Posting is safe from any thread.
class MixControlMessageBroadcaster
{
public:
    MixControlMessageBroadcaster();
    virtual ~MixControlMessageBroadcaster() = default;

    int getSenderId() const noexcept { return senderId; }

    // A null listener or one already present is ignored.
    void addListener (MixControlMessageListener* listener) { listeners.add (listener); }
    void removeListener (MixControlMessageListener* listener) { listeners.remove (listener); }

    void postMixSelected (int previousMix, int newMix);
    void postMixEdit (int mix, const MixSettings& settings);
    void postMixDragStart (int mix);
    void postMixDrag (int mix, const MixSettings& settings);
    void postScratchVolumeChange (int mix, float oldVolume, float newVolume);
    void postFadeTypeChange (int mix, bool fadeOut, int crossfadeType);

private:
    void postSettings (int kind, int mix, const MixSettings& settings);
    void post (const MixControlMessage& message) const;

    const int senderId;
    PostingListenerList<MixControlMessageListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixControlMessageBroadcaster)
};
