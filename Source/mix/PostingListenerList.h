#pragma once

#include <juce_events/juce_events.h>

#include <vector>

// The listeners of a message broadcaster. Posting may come from any thread
// while the views add and remove listeners on the message thread, so the list
// has its own lock. Listeners are not owned; no null entries, no duplicates.
// A listener deleted without being removed is skipped, not posted to.
template <typename Listener>
class PostingListenerList
{
public:
    void add (Listener* listener)
    {
        if (listener == nullptr)
            return;
        const juce::ScopedLock sl (lock);
        if (indexOf (listener) < 0)
            listeners.push_back ({ listener, listener });
    }

    void remove (Listener* listener)
    {
        const juce::ScopedLock sl (lock);
        if (const int i = indexOf (listener); i >= 0)
            listeners.erase (listeners.begin() + i);
    }

    int size() const
    {
        const juce::ScopedLock sl (lock);
        return (int) listeners.size();
    }

    // Posts one copy of `message` to every listener, the last added first. Each
    // copy is delivered later on the message thread, and dropped when its
    // listener is gone by then.
    template <typename MessageType>
    void post (const MessageType& message) const
    {
        const juce::ScopedLock sl (lock);
        for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
            if (it->alive != nullptr)
                it->listener->postMessage (message.clone());
    }

private:
    struct Entry
    {
        Listener* listener;
        juce::WeakReference<juce::MessageListener> alive;
    };

    int indexOf (Listener* listener) const
    {
        for (size_t i = 0; i < listeners.size(); ++i)
            if (listeners[i].listener == listener)
                return (int) i;
        return -1;
    }

    std::vector<Entry> listeners;
    juce::CriticalSection lock;
};
