#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>
#include <utility>

// Two copies of a value: readers (the audio thread) read the active copy without
// waiting on a lock or allocating; the writer fills the idle copy and switches,
// waiting only for readers still inside the idle copy from before the last switch.
// Writers must be serialised by the caller (one lock around every publish).
template <typename Value>
class PublishedCopy
{
public:
    PublishedCopy() = default;
    explicit PublishedCopy (const Value& initial) : copies { initial, initial } {}

    // Calls reader (const Value&) on a consistent copy and returns its result.
    // Wait-free while no writer publishes; retried at most once per concurrent publish.
    template <typename Reader>
    auto read (Reader&& reader) const
    {
        for (;;)
        {
            const int index = active.load();
            readers[index].fetch_add (1);
            if (active.load() == index)
            {
                // A publish that switched away from this copy waits for us before reusing it.
                struct Leave
                {
                    std::atomic<int>& count;
                    ~Leave() { count.fetch_sub (1); }
                } leave { readers[index] };
                return reader (copies[index]);
            }
            readers[index].fetch_sub (1);
        }
    }

    // Makes value the copy that readers see. Writer side only; may allocate.
    void publish (const Value& value)
    {
        const int idle = 1 - active.load();
        while (readers[idle].load() != 0)
            std::this_thread::yield();
        copies[idle] = value;
        active.store (idle);
    }

private:
    Value copies[2] {};
    std::atomic<int> active { 0 };
    mutable std::atomic<int> readers[2] { { 0 }, { 0 } };

    JUCE_DECLARE_NON_COPYABLE (PublishedCopy)
};
