#pragma once

#include "mix/ArrangementManagerListener.h"
#include "mix/MixControlMessageBroadcaster.h"

// The relay between the arrangement and the timeline's automation controllers:
// one process-wide listener of the arrangement that forwards its changes, and
// the mix-control broadcaster those controllers post through.
class ArrangementNotifier : public ArrangementManagerListener
{
public:
    // What the relay calls on each live controller (the automation controllers implement it).
    class Controller
    {
    public:
        virtual ~Controller() = default;
        virtual void songChanged (int songIndex) = 0;
        virtual void mixesChanged (int firstIndex) = 0;
        virtual void automationChanged (int songIndex, int controlType) = 0;
        virtual void trackReset (int songIndex) = 0;
        virtual void arrangementReloaded() = 0;
    };

    static ArrangementNotifier* getInstance();
    static ArrangementNotifier* getInstanceWithoutCreating();
    static void deleteInstance();

    // Null and duplicates are ignored.
    static void addController (Controller*);
    // The last controller's removal deletes the instance.
    static void removeController (Controller*);
    static int getNumControllers();

    // A fade-curve choice: kind 6 for a fade-out, 5 for a fade-in.
    static void sendMixControlMessage (int mixIndex, bool fadeOut, int curveCode);

    // Null and duplicates are ignored. The registration outlives a deletion
    // of the instance, so fade-curve choices keep reaching the session document.
    static void addMixControlListener (MixControlMessageListener*);
    static void removeMixControlListener (MixControlMessageListener*);

    MixControlMessageBroadcaster& getMixControls() noexcept { return mixControls; }

    void songChanged (int songIndex) override;
    void mixChanged (int firstIndex) override;
    void automationChanged (int songIndex, int controlType) override;
    void trackReset (int songIndex) override;
    void arrangementReloaded() override;

    ~ArrangementNotifier() override;

private:
    ArrangementNotifier();

    template <typename Call>
    void relay (Call&&);

    MixControlMessageBroadcaster mixControls;
    juce::ListenerList<Controller> controllers;
    int relayDepth = 0;
    bool emptiedDuringRelay = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangementNotifier)
};
