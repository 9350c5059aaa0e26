#pragma once

#include <juce_events/juce_events.h>

// How the views learn that the arrangement changed. Each notification is a
// message whose kind picks the callback; most are posted to the message thread,
// kinds 0 and 9 are handed over on the message thread while the sender waits,
// kind 1 (and kinds 4 and 7 for listeners that accept it) can run inside the edit.
// A listener unregisters from the arrangement on destruction.
class ArrangementManagerListener : public juce::MessageListener
{
public:
    enum Kind
    {
        songsAddedKind = 0,
        songsRemovedKind = 1,
        songsMovedKind = 2,
        songChangedKind = 3,
        mixChangedKind = 4,
        selectedMixChangedKind = 5,
        cueAdjustChangedKind = 6,
        automationChangedKind = 7,
        trackResetKind = 8,
        arrangementReloadedKind = 9
    };

    explicit ArrangementManagerListener (bool acceptsImmediateDelivery);
    ~ArrangementManagerListener() override;

    bool acceptsImmediateDelivery() const { return immediate; }

    void handleMessage (const juce::Message&) override;

    // Lists are valid during the call only.
    virtual void songsAdded (int firstIndex, const juce::Array<int>& clipIds) {}
    virtual void songsRemoved (const juce::Array<int>& indices) {}
    // Entry k is the former index of the song now at k.
    virtual void songsMoved (const juce::Array<int>& permutation) {}
    virtual void songChanged (int songIndex) {}
    virtual void mixChanged (int fromMixIndex) {}
    // -1 when the arrangement itself changed the selection.
    virtual void selectedMixChanged (int senderId) {}
    virtual void cueAdjustChanged (int cueAdjust) {}
    // Song index -1 is the master track.
    virtual void automationChanged (int songIndex, int controlType) {}
    virtual void trackReset (int trackIndex) {}
    virtual void arrangementReloaded() = 0;

    //==============================================================================
    // Delivery, called by the arrangement once per registered listener.
    void postSongChanged (int songIndex);
    void postSelectedMixChanged (int senderId);
    void postTrackReset (int trackIndex);
    void postSongsMoved (const juce::Array<int>& permutation);
    // Immediate: to this listener at once, whatever its flag.
    void sendSongsRemoved (const juce::Array<int>& indices, bool immediate);
    // At once only when immediate and this listener accepts it.
    void sendMixChanged (int fromMixIndex, bool immediate);
    void sendAutomationChanged (int songIndex, int controlType, bool immediate);
    void deliverMessage (const juce::Message&);
    void sendArrangementReloaded();

    //==============================================================================
    // Kind, first and second int argument; kind 0 points at the sender's list.
    class PlainMessage : public juce::Message
    {
    public:
        PlainMessage (int k, int a = 0, int b = 0) : kind (k), first (a), second (b) {}
        const int kind, first, second;
    };

    // Kind 0: only ever delivered synchronously, so it points at the sender's list.
    class SongsAddedMessage : public PlainMessage
    {
    public:
        SongsAddedMessage (int firstIndex, const juce::Array<int>& ids)
            : PlainMessage (songsAddedKind, firstIndex), clipIds (ids) {}
        const juce::Array<int>& clipIds;
    };

    // Kinds 1 and 2: the message owns its copy of the list, so a message dropped
    // with its listener frees it.
    class ListMessage : public PlainMessage
    {
    public:
        ListMessage (int k, const juce::Array<int>& l) : PlainMessage (k), list (l) {}
        const juce::Array<int> list;
    };

private:
    void send (PlainMessage* message, bool atOnce);

    const bool immediate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangementManagerListener)
};
