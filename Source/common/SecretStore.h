#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Where secrets the user sets (a client secret) are kept: never in the
// settings file. The desktop's secret service when one answers; otherwise
// process memory, so the secret lasts until the application quits.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    virtual bool store (const juce::String& name, const juce::String& secret) = 0;
    // Empty when nothing is stored under the name.
    virtual juce::String lookup (const juce::String& name) = 0;
    virtual void remove (const juce::String& name) = 0;
    // False for the in-memory store: what it holds is lost at quit.
    virtual bool keepsAcrossRuns() const = 0;

    // The store in use, made on first use.
    static SecretStore& get();
    // Replaces the store in use (tests install an in-memory one).
    static void use (std::unique_ptr<SecretStore>);

    static std::unique_ptr<SecretStore> createMemoryStore();
    // The desktop's secret service (libsecret), or none when no session bus
    // is there to reach it.
    static std::unique_ptr<SecretStore> createDesktopStore();
};
