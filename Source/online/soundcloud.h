#pragma once

#include <juce_events/juce_events.h>

class SongItem;
class WebMessenger;

// The SoundCloud client: a password-grant login held until it expires, and
// private uploads. One instance per process holds the login, in memory only.
// Requests go through the web queue, https only (plain http to this computer
// for tests), no redirect followed; nothing here logs a field of a request.
class soundcloud : public juce::Timer
{
public:
    ~soundcloud() override;

    // Made on first use; null while it is being made.
    static soundcloud* getInstance();

    // Posts the token request; the web message id, or -1 when the service's
    // address is missing or not https (nothing is sent).
    static int requestToken (const juce::String& userName, const juce::String& password, WebMessenger* target);
    // Logs in; a lifetime above 0 ms ends the login after it, none keeps it
    // until the application quits. A second call restarts the lifetime.
    static void setAccessToken (const juce::String& token, const juce::String& userName, int lifetimeMs);
    static bool isLoggedIn();
    // The e-mail address of the login; empty when logged out.
    static juce::String getUserName();
    // Posts the song's file as a private track; -1 when logged out or the
    // address is refused (nothing is sent).
    static int uploadTrack (const SongItem& song, WebMessenger* target);

    static juce::String accessTokenKey() { return "access_token"; }
    static juce::String expiresInKey() { return "expires_in"; }

    // The client secret: the one the user set (secret store), else the build's.
    static juce::String getClientSecret();
    // An empty secret returns to the build's.
    static void setClientSecret (const juce::String& secret);

    // The service address with a path, or none when it may not be used.
    static juce::URL serviceAddress (const juce::String& path);

    void timerCallback() override;

private:
    soundcloud() = default;

    juce::String userName, accessToken; // under the login lock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (soundcloud)
};
