#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// The slot of a process-wide service made on first use: created under the
// service's lock with a second check inside it, and refused (null) while one
// is being made, so a constructor that reaches for its own instance gets none.
template <typename Service>
class LazySingleton
{
public:
    template <typename Make>
    Service* getOrCreate (juce::CriticalSection& lock, Make&& make)
    {
        if (auto* existing = instance.load())
            return existing;
        const juce::ScopedLock sl (lock);
        if (instance.load() == nullptr && ! beingMade)
        {
            beingMade = true;
            Service* made = make();
            instance = made;
            beingMade = false;
        }
        return instance.load();
    }

    Service* get() const noexcept { return instance.load(); }

    void destroy (juce::CriticalSection& lock)
    {
        const juce::ScopedLock sl (lock);
        delete instance.exchange (nullptr);
    }

    // For a destructor: empties the slot only when it still holds `self`.
    void clearIfHolding (Service* self) noexcept { instance.compare_exchange_strong (self, nullptr); }

private:
    std::atomic<Service*> instance { nullptr };
    bool beingMade = false; // under the lock
};
