#pragma once

#include "mix/AutomationMessageListener.h"
#include "mix/PostingListenerList.h"

class AutomationMessage;

// The sender of automation edits: each post sends its own copy of the message
// to every registered listener. Posting is safe from any thread.
class AutomationMessageBroadcaster
{
public:
    AutomationMessageBroadcaster() = default;
    virtual ~AutomationMessageBroadcaster() = default;

    // A null listener or one already present is ignored.
    void addListener (AutomationMessageListener* listener) { listeners.add (listener); }
    void removeListener (AutomationMessageListener* listener) { listeners.remove (listener); }

    void postPointsDragged (int songIndex, int controlType, double fromBeat, double fromValue, double toBeat,
                            double toValue);
    void postEditStarted (int songIndex, int controlType, double beat, double value);
    void postPointsDragEnded (int songIndex, int controlType);
    void postSelectionDeleted (int songIndex, int controlType);
    void postPointAdded (int songIndex, int controlType, double beat, double value);
    void postPointChanged (int songIndex, int controlType, double beat, double value);
    void postDefaultRestored (int songIndex, int controlType);
    void postCopySongTempo (int songIndex);

private:
    void post (const AutomationMessage& message) const;

    PostingListenerList<AutomationMessageListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationMessageBroadcaster)
};
