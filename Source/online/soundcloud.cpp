/*
 * Keeps one login in memory and posts token requests and track uploads through the web queue.
 * requestToken() only sends; the login begins when setAccessToken() is given the token, and the
 * timer started there clears it again. The token and user name are read and written under the
 * login lock. Both requests take their address from serviceAddress() and are not sent when it
 * comes back empty.
 */
#include "online/soundcloud.h"

#include "common/SecretStore.h"
#include "common/Settings.h"
#include "library/SongItem.h"
#include "shell/WebMessage.h"
#include "shell/WebMessageThread.h"

#include <atomic>

namespace
{
// A local static is constructed on first use, so the lock is ready whatever the order of static
// initialisation.
juce::CriticalSection& loginLock()
{
    static juce::CriticalSection lock;
    return lock;
}

const char* const clientSecretName = "SoundCloudClientSecret";
} // namespace

soundcloud::~soundcloud() = default;

soundcloud* soundcloud::getInstance()
{
    static std::atomic<soundcloud*> instance { nullptr };
    static bool making = false;
    // The atomic lets later calls skip the lock. The lock is re-entrant, so it would not stop a
    // call made by the constructing thread itself; `making` does, and that call gets null.
    if (auto* existing = instance.load())
        return existing;
    const juce::ScopedLock sl (loginLock());
    if (instance.load() == nullptr && ! making)
    {
        making = true;
        instance = new soundcloud(); // kept for the process, as the login lives until quit
        making = false;
    }
    return instance.load();
}

juce::URL soundcloud::serviceAddress (const juce::String& path)
{
    const auto host = Settings::getSoundCloudApiHost().trim();
    if (host.isEmpty())
        return {};
    // Paths start with a slash, so a host ending in one would otherwise give two in a row.
    const juce::URL address (host.trimCharactersAtEnd ("/") + path);
    return WebMessageThread::isAllowedAddress (address) ? address : juce::URL();
}

juce::String soundcloud::getClientSecret()
{
    const auto set = SecretStore::get().lookup (clientSecretName);
    return set.isNotEmpty() ? set : juce::String (TORVO_SOUNDCLOUD_CLIENT_SECRET);
}

void soundcloud::setClientSecret (const juce::String& secret)
{
    if (secret.isEmpty())
        SecretStore::get().remove (clientSecretName);
    else
        SecretStore::get().store (clientSecretName, secret);
}

int soundcloud::requestToken (const juce::String& user, const juce::String& password, WebMessenger* target)
{
    const auto address = serviceAddress ("/oauth2/token");
    if (address.isEmpty())
    {
        juce::Logger::writeToLog ("SoundCloud: no login sent, the service's address is missing or not https");
        return -1;
    }
    const auto request = address.withParameter ("client_id", Settings::getSoundCloudClientId())
                             .withParameter ("client_secret", getClientSecret())
                             .withParameter ("grant_type", "password")
                             .withParameter ("username", user)
                             .withParameter ("password", password);
    return WebMessage::post (request, target);
}

void soundcloud::setAccessToken (const juce::String& token, const juce::String& user, int lifetimeMs)
{
    auto* self = getInstance();
    if (self == nullptr)
        return;
    // Token and name change under one lock, so isLoggedIn() cannot pair a new token with an old
    // name.
    const juce::ScopedLock sl (loginLock());
    self->accessToken = token;
    self->userName = user;
    // A reply without a usable lifetime keeps the login rather than ending it at once.
    if (lifetimeMs > 0)
        self->startTimer (lifetimeMs);
    else
        self->stopTimer();
}

bool soundcloud::isLoggedIn()
{
    auto* self = getInstance();
    const juce::ScopedLock sl (loginLock());
    return self != nullptr && self->accessToken.isNotEmpty() && self->userName.isNotEmpty();
}

juce::String soundcloud::getUserName()
{
    auto* self = getInstance();
    const juce::ScopedLock sl (loginLock());
    return self != nullptr ? self->userName : juce::String();
}

int soundcloud::uploadTrack (const SongItem& song, WebMessenger* target)
{
    juce::String token;
    if (auto* self = getInstance())
    {
        const juce::ScopedLock sl (loginLock());
        // Copied out so that the lock is not held while the request is built and posted. A login
        // that expires meanwhile does not change this request.
        token = self->accessToken;
    }
    if (token.isEmpty())
        return -1;
    const auto address = serviceAddress ("/tracks.json");
    if (address.isEmpty())
    {
        juce::Logger::writeToLog ("SoundCloud: no upload sent, the service's address is missing or not https");
        return -1;
    }
    const auto request = address.withParameter ("oauth_token", token)
                             .withParameter ("track[title]", song.getTrack())
                             .withParameter ("track[sharing]", "private")
                             .withFileToUpload ("track[asset_data]", song.getFile(), "application/octet-stream");
    return WebMessage::post (request, target);
}

void soundcloud::timerCallback()
{
    {
        const juce::ScopedLock sl (loginLock());
        accessToken.clear();
        userName.clear();
        // JUCE timers repeat until stopped, and one lifetime ends one login.
        stopTimer();
    }
    // Logged after the lock is released, so the logger never runs while holding it.
    juce::Logger::writeToLog ("SoundCloud: the login has expired");
}
