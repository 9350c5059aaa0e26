#pragma once

#include <juce_events/juce_events.h>

// The listeners of a message broadcaster. Posting may come from any thread
// while the views add and remove listeners on the message thread, so the list
// has its own lock. Listeners are not owned; no null entries, no duplicates.
template <typename Listener>
class PostingListenerList
{
public:
    void add (Listener* listener)
    {
        if (listener == nullptr)
            return;
        const juce::ScopedLock sl (lock);
        listeners.addIfNotAlreadyThere (listener);
    }

    void remove (Listener* listener)
    {
        const juce::ScopedLock sl (lock);
        listeners.removeFirstMatchingValue (listener);
    }

    int size() const
    {
        const juce::ScopedLock sl (lock);
        return listeners.size();
    }

    // Posts one copy of `message` to every listener, the last added first. Each
    // copy is delivered later on the message thread, and dropped when its
    // listener is gone by then.
    template <typename MessageType>
    void post (const MessageType& message) const
    {
        const juce::ScopedLock sl (lock);
        for (int i = listeners.size(); --i >= 0;)
            listeners.getUnchecked (i)->postMessage (message.clone());
    }

private:
    juce::Array<Listener*> listeners;
    juce::CriticalSection lock;
};
