#pragma once

#include <juce_events/juce_events.h>

struct MixSettings;

// Receives the transition changes of the views on the message thread; the
// handler turns each message kind into one callback.
class MixControlMessageListener : public juce::MessageListener
{
public:
    ~MixControlMessageListener() override = default;

    // Ignores other message classes and unknown kinds.
    void handleMessage (const juce::Message& message) override;

    virtual void mixSelected (int senderId, int previousMix, int newMix) = 0;
    virtual void mixEdited (int senderId, int mix, const MixSettings& newSettings) = 0;
    virtual void mixDragStarted (int senderId, int mix) = 0;
    virtual void mixDragged (int senderId, int mix, const MixSettings& newSettings) = 0;
    virtual void scratchVolumeChanged (int senderId, int mix, float oldVolume, float newVolume) = 0;
    virtual void fadeTypeChanged (int senderId, int mix, bool fadeOut, int crossfadeType) = 0;
};
