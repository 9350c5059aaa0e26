#pragma once

#include "mix/ArrangementManagerListener.h"
#include "mix/MixControlMessageBroadcaster.h"

// The relay between the arrangement and the timeline's automation controllers:
// one process-wide listener of the arrangement that forwards its changes, and
// the mix-control broadcaster those controllers post through.
class ArrangementNotifier : public ArrangementManagerListener
{
public:
    static ArrangementNotifier* getInstance();
    static ArrangementNotifier* getInstanceWithoutCreating();
    static void deleteInstance();

    // Null and duplicates are ignored.
    static void addMixControlListener (MixControlMessageListener*);
    static void removeMixControlListener (MixControlMessageListener*);

    MixControlMessageBroadcaster& getMixControls() noexcept { return mixControls; }

    void arrangementReloaded() override {}

    ~ArrangementNotifier() override;

private:
    ArrangementNotifier();

    MixControlMessageBroadcaster mixControls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangementNotifier)
};
