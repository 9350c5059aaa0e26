/*
 * Keeps named secrets in the desktop's secret service, through libsecret, or in a map in memory.
 * get() hands out one shared store, built on first use, which tries the desktop first when storing
 * and falls back to memory. Lookups go the other way, memory first, so a secret the desktop
 * refused is found before an older one it may still hold. One lock guards the choice of store, and
 * the memory store has another for its map.
 */
#include "common/SecretStore.h"

#include <libsecret/secret.h>

#include <map>

namespace
{
class MemoryStore : public SecretStore
{
public:
    bool store (const juce::String& name, const juce::String& secret) override
    {
        const juce::ScopedLock sl (lock);
        secrets[name] = secret;
        return true;
    }
    juce::String lookup (const juce::String& name) override
    {
        const juce::ScopedLock sl (lock);
        const auto it = secrets.find (name);
        return it == secrets.end() ? juce::String() : it->second;
    }
    void remove (const juce::String& name) override
    {
        const juce::ScopedLock sl (lock);
        secrets.erase (name);
    }
    bool keepsAcrossRuns() const override { return false; }

private:
    juce::CriticalSection lock;
    std::map<juce::String, juce::String> secrets;
};

const SecretSchema* schema()
{
    // Items are told apart by the single attribute "name"; the entry with the null name ends the
    // list. Changing the schema's name or attribute would leave secrets already stored unfound.
    static const SecretSchema s = { "org.quillmoor.Torvo.Secret",
                                    SECRET_SCHEMA_NONE,
                                    { { "name", SECRET_SCHEMA_ATTRIBUTE_STRING }, { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING } },
                                    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
    return &s;
}

class DesktopStore : public SecretStore
{
public:
    bool store (const juce::String& name, const juce::String& secret) override
    {
        GError* error = nullptr;
        // The label is for people looking through their keyring; lookups go by the attribute.
        const auto label = juce::String ("Quillmoor Torvo! ") + name;
        const bool ok = secret_password_store_sync (schema(), SECRET_COLLECTION_DEFAULT, label.toRawUTF8(),
                                                    secret.toRawUTF8(), nullptr, &error, "name", name.toRawUTF8(), nullptr);
        return ok && finish (error);
    }
    juce::String lookup (const juce::String& name) override
    {
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync (schema(), nullptr, &error, "name", name.toRawUTF8(), nullptr);
        // A null result without an error just means that nothing is stored under the name, so that
        // case logs nothing.
        finish (error);
        if (found == nullptr)
            return {};
        // The text is copied first, because libsecret's buffer has to be released with its own
        // function.
        const auto text = juce::String::fromUTF8 (found);
        secret_password_free (found);
        return text;
    }
    void remove (const juce::String& name) override
    {
        GError* error = nullptr;
        secret_password_clear_sync (schema(), nullptr, &error, "name", name.toRawUTF8(), nullptr);
        finish (error);
    }
    bool keepsAcrossRuns() const override { return true; }

private:
    // Takes over the error: logs it, frees it and returns false, or returns true when there is
    // none.
    static bool finish (GError* error)
    {
        if (error == nullptr)
            return true;
        juce::Logger::writeToLog ("Secret store: " + juce::String::fromUTF8 (error->message));
        g_error_free (error);
        return false;
    }
};

// The desktop's store, and process memory where it is missing or refuses.
class DesktopOrMemoryStore : public SecretStore
{
public:
    // The desktop store is looked for once, here; a session bus that appears later goes unnoticed
    // by this object.
    DesktopOrMemoryStore() : desktop (createDesktopStore()), memory (createMemoryStore()) {}

    bool store (const juce::String& name, const juce::String& secret) override
    {
        if (desktop != nullptr && desktop->store (name, secret))
        {
            // Lookup asks memory first, so a copy left there by an earlier refusal would hide the
            // secret just stored.
            memory->remove (name);
            return true;
        }
        juce::Logger::writeToLog ("No desktop secret store: the secret \"" + name + "\" is kept only until the application quits");
        return memory->store (name, secret);
    }
    juce::String lookup (const juce::String& name) override
    {
        auto found = memory->lookup (name);
        // An empty text in memory counts as not found, so the desktop is asked next.
        if (found.isEmpty() && desktop != nullptr)
            found = desktop->lookup (name);
        return found;
    }
    void remove (const juce::String& name) override
    {
        memory->remove (name);
        if (desktop != nullptr)
            desktop->remove (name);
    }
    bool keepsAcrossRuns() const override { return desktop != nullptr; }

private:
    std::unique_ptr<SecretStore> desktop, memory;
};

std::unique_ptr<SecretStore>& current()
{
    static std::unique_ptr<SecretStore> store;
    return store;
}

juce::CriticalSection& currentLock()
{
    static juce::CriticalSection lock;
    return lock;
}
} // namespace

std::unique_ptr<SecretStore> SecretStore::createMemoryStore()
{
    return std::make_unique<MemoryStore>();
}

std::unique_ptr<SecretStore> SecretStore::createDesktopStore()
{
    // Without a session bus libsecret would try to start one itself.
    if (juce::SystemStats::getEnvironmentVariable ("DBUS_SESSION_BUS_ADDRESS", {}).isEmpty())
        return nullptr;
    return std::make_unique<DesktopStore>();
}

SecretStore& SecretStore::get()
{
    const juce::ScopedLock sl (currentLock());
    auto& store = current();
    if (store == nullptr)
        store = std::make_unique<DesktopOrMemoryStore>();
    return *store;
}

void SecretStore::use (std::unique_ptr<SecretStore> store)
{
    const juce::ScopedLock sl (currentLock());
    // The replaced store is destroyed here, so a reference from an earlier get() must not be used
    // afterwards. Passing null makes the next get() build the default store again.
    current() = std::move (store);
}
