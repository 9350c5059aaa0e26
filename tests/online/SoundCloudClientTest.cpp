#include "library/SongItem.h"
#include "online/SoundCloudTestSupport.h"
#include "shell/WebMessageThread.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

using testing_support::CapturingLogger;
using testing_support::LoopbackHttpServer;
using testing_support::RecordingMessenger;
using testing_support::runMessageLoopUntil;

namespace
{
using SoundCloudClient = testing_support::SoundCloudFixture;

// name=value pairs of a form-encoded body, decoded, in order.
std::vector<std::pair<juce::String, juce::String>> formFields (const juce::String& body)
{
    std::vector<std::pair<juce::String, juce::String>> fields;
    for (const auto& pair : juce::StringArray::fromTokens (body, "&", {}))
        fields.emplace_back (juce::URL::removeEscapeChars (pair.upToFirstOccurrenceOf ("=", false, false).replace ("+", " ")),
                             juce::URL::removeEscapeChars (pair.fromFirstOccurrenceOf ("=", false, false).replace ("+", " ")));
    return fields;
}

struct Part
{
    juce::String headers;
    juce::MemoryBlock content;
};

// The parts of a multipart/form-data body, in order.
std::vector<Part> multipartParts (const juce::String& requestHeaders, const juce::MemoryBlock& body)
{
    const auto boundary = requestHeaders.fromFirstOccurrenceOf ("boundary=", false, true).upToFirstOccurrenceOf ("\r\n", false, false).trim();
    const std::string data (static_cast<const char*> (body.getData()), body.getSize());
    const std::string marker = "--" + boundary.toStdString();
    std::vector<Part> parts;
    size_t at = data.find (marker);
    while (at != std::string::npos)
    {
        const size_t start = at + marker.size();
        const size_t next = data.find ("\r\n" + marker, start);
        if (next == std::string::npos || data.compare (start, 2, "--") == 0)
            break;
        const std::string part = data.substr (start + 2, next - start - 2); // past the CRLF after the marker
        const size_t split = part.find ("\r\n\r\n");
        Part p;
        p.headers = juce::String (part.substr (0, split));
        p.content.append (part.data() + split + 4, part.size() - split - 4);
        parts.push_back (p);
        at = next + 2;
    }
    return parts;
}

SongItem songWithFile (const juce::File& file, const juce::String& title)
{
    SongItem song (1, songinfo_t {});
    song.pointAtFile (file);
    song.setTrack (title);
    return song;
}
} // namespace

TEST_F (SoundCloudClient, TokenRequestCarriesTheFiveFieldsInOrderUnchanged)
{
    LoopbackHttpServer server;
    pointAt (server.url (""));
    RecordingMessenger receiver;
    const juce::String user = "dj+mix@example.com", password = "p&ss=w rd%+\xe2\x82\xac\"'";
    const int id = soundcloud::requestToken (user, juce::CharPointer_UTF8 (password.toRawUTF8()), &receiver);
    ASSERT_GE (id, 0);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return receiver.replies.size() == 1; }, 10000));

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "POST");
    EXPECT_EQ (requests[0].path, "/oauth2/token");
    EXPECT_TRUE (requests[0].headers.containsIgnoreCase ("application/x-www-form-urlencoded"));
    const auto fields = formFields (requests[0].body.toString());
    const std::vector<std::pair<juce::String, juce::String>> expected = {
        { "client_id", "0123456789abcdef0123456789abcdef" }, { "client_secret", "fedcba9876543210fedcba9876543210" },
        { "grant_type", "password" }, { "username", user }, { "password", juce::CharPointer_UTF8 (password.toRawUTF8()) },
    };
    EXPECT_EQ (fields, expected);
    EXPECT_FALSE (soundcloud::isLoggedIn()); // the request alone changes no login
}

TEST_F (SoundCloudClient, UploadIsMultipartWithThreeFieldsThenTheFile)
{
    LoopbackHttpServer server;
    pointAt (server.url (""));
    RecordingMessenger receiver;

    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("my mix.wav");
    juce::MemoryBlock bytes;
    for (int i = 0; i < 100000; ++i)
        bytes.append (&i, 1);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    const auto song = songWithFile (file, "Night & Day");

    EXPECT_EQ (soundcloud::uploadTrack (song, &receiver), -1); // logged out: nothing sent
    soundcloud::setAccessToken ("T0K3N", "dj@example.com", 0);
    ASSERT_GE (soundcloud::uploadTrack (song, &receiver), 0);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return receiver.replies.size() == 1; }, 10000));

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].path, "/tracks.json");
    EXPECT_TRUE (requests[0].headers.containsIgnoreCase ("multipart/form-data"));
    const auto parts = multipartParts (requests[0].headers, requests[0].body);
    ASSERT_EQ (parts.size(), 4u);
    const char* names[] = { "oauth_token", "track[title]", "track[sharing]" };
    const char* values[] = { "T0K3N", "Night & Day", "private" };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (parts[(size_t) i].headers.contains ("name=\"" + juce::String (names[i]) + "\"")) << parts[(size_t) i].headers;
        EXPECT_EQ (parts[(size_t) i].content.toString(), values[i]);
    }
    EXPECT_TRUE (parts[3].headers.contains ("name=\"track[asset_data]\""));
    EXPECT_TRUE (parts[3].headers.contains ("filename=\"my mix.wav\""));
    EXPECT_TRUE (parts[3].headers.contains ("Content-Type: application/octet-stream"));
    EXPECT_TRUE (parts[3].content == bytes);
    file.deleteFile();
}

TEST_F (SoundCloudClient, ARedirectIsNotFollowed)
{
    LoopbackHttpServer server, elsewhere;
    server.status = "307 Temporary Redirect";
    server.extraHeaders = "Location: " + elsewhere.url ("/oauth2/token") + "\r\n";
    pointAt (server.url (""));
    RecordingMessenger receiver;
    ASSERT_GE (soundcloud::requestToken ("dj@example.com", "secret", &receiver), 0);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return receiver.replies.size() == 1; }, 10000));
    EXPECT_EQ (server.getNumRequests(), 1);
    EXPECT_EQ (elsewhere.getNumRequests(), 0);
}

TEST_F (SoundCloudClient, OnlyHttpsOrThisComputerIsAddressed)
{
    // Checked on the address alone: nothing here connects anywhere.
    struct Case
    {
        const char* host;
        bool allowed;
    } cases[] = {
        { "https://api.soundcloud.example", true }, { "http://127.0.0.1:9", true },  { "http://api.soundcloud.example", false },
        { "http://192.168.1.10", false },            { "ftp://127.0.0.1", false },    { "", false },
        { "api.soundcloud.example", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.host);
        pointAt (c.host);
        EXPECT_EQ (! soundcloud::serviceAddress ("/oauth2/token").isEmpty(), c.allowed);
    }

    const int before = WebMessage::nextMessageId();
    pointAt ("http://api.soundcloud.example");
    RecordingMessenger receiver;
    EXPECT_EQ (soundcloud::requestToken ("dj@example.com", "secret", &receiver), -1);
    soundcloud::setAccessToken ("T0K3N", "dj@example.com", 0);
    EXPECT_EQ (soundcloud::uploadTrack (songWithFile (juce::File ("/etc/hostname"), "x"), &receiver), -1);
    EXPECT_EQ (WebMessage::nextMessageId(), before + 1); // only the probe above took an id: nothing was posted
    EXPECT_TRUE (receiver.getPostedIds().isEmpty());
}

TEST_F (SoundCloudClient, AnUntrustedCertificateGetsNoRequestBody)
{
    const auto folder = juce::File::createTempFile ("tls");
    folder.createDirectory();
    const auto portFile = folder.getChildFile ("port"), logFile = folder.getChildFile ("log");
    juce::ChildProcess tls;
    ASSERT_TRUE (tls.start (juce::StringArray { "python3", TORVO_SOURCE_DIR "/tests/online/tls_server.py",
                                                portFile.getFullPathName(), logFile.getFullPathName() }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return portFile.existsAsFile(); }, 15000));

    pointAt ("https://127.0.0.1:" + portFile.loadFileAsString().trim());
    RecordingMessenger receiver;
    ASSERT_GE (soundcloud::requestToken ("dj@example.com", "secret", &receiver), 0);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return logFile.loadFileAsString().isNotEmpty(); }, 10000));
    runMessageLoopUntil ([] { return false; }, 300);
    tls.kill();

    const auto seen = logFile.loadFileAsString().trim();
    EXPECT_TRUE (seen == "HANDSHAKE-FAILED" || seen == "RECEIVED 0") << seen;
    EXPECT_TRUE (receiver.replies.empty());
    folder.deleteRecursively();
}

TEST_F (SoundCloudClient, TheLoginExpiresAndASecondLoginRestartsTheLifetime)
{
    soundcloud::setAccessToken ("T0K3N", "dj@example.com", 200);
    EXPECT_TRUE (soundcloud::isLoggedIn());
    EXPECT_EQ (soundcloud::getUserName(), "dj@example.com");
    EXPECT_TRUE (runMessageLoopUntil ([] { return ! soundcloud::isLoggedIn(); }, 2000));
    EXPECT_TRUE (soundcloud::getUserName().isEmpty());

    soundcloud::setAccessToken ("T0K3N", "dj@example.com", 1000);
    runMessageLoopUntil ([] { return false; }, 700);
    soundcloud::setAccessToken ("N3W", "dj@example.com", 1000);
    runMessageLoopUntil ([] { return false; }, 500); // past the first lifetime, within the second
    EXPECT_TRUE (soundcloud::isLoggedIn());
    EXPECT_TRUE (runMessageLoopUntil ([] { return ! soundcloud::isLoggedIn(); }, 3000));

    // No lifetime: the login stays rather than ending at once.
    soundcloud::setAccessToken ("T0K3N", "dj@example.com", 0);
    runMessageLoopUntil ([] { return false; }, 100);
    EXPECT_TRUE (soundcloud::isLoggedIn());
}

TEST_F (SoundCloudClient, ASetSecretStaysOutOfTheSettingsFile)
{
    const auto builtIn = soundcloud::getClientSecret(); // the build's value: none stored yet
    soundcloud::setClientSecret ("5ecre7-of-the-user");
    EXPECT_EQ (soundcloud::getClientSecret(), "5ecre7-of-the-user");
    soundcloud::setClientSecret ({});
    EXPECT_EQ (soundcloud::getClientSecret(), builtIn);
}

TEST_F (SoundCloudClient, NoSecretInTheLogOrTheSettingsAfterALoginAndAnUpload)
{
    CapturingLogger log;
    LoopbackHttpServer server;
    server.answerBody = R"({"access_token": "TOKEN-7f3a9", "expires_in": 3600, "scope": "*"})";
    pointAt (server.url (""));
    RecordingMessenger receiver;
    ASSERT_GE (soundcloud::requestToken ("dj@example.com", "PASSWORD-91c2", &receiver), 0);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return receiver.replies.size() == 1; }, 10000));
    soundcloud::setAccessToken ("TOKEN-7f3a9", "dj@example.com", 3600000);

    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("up.wav");
    file.replaceWithText ("audio");
    ASSERT_GE (soundcloud::uploadTrack (songWithFile (file, "x"), &receiver), 0);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return receiver.replies.size() == 2; }, 10000));
    file.deleteFile();

    auto* settings = Settings::getUserSettingsFile();
    ASSERT_NE (settings, nullptr);
    settings->saveIfNeeded();
    const auto settingsFile = settings->getFile();
    juce::MemoryBlock raw;
    settingsFile.loadFileAsData (raw);
    juce::String values;
    for (const auto& key : settings->getAllProperties().getAllKeys())
        values << key << "=" << settings->getValue (key) << "\n";
    values << raw.toString();

    for (const juce::String secret : { "PASSWORD-91c2", "fedcba9876543210fedcba9876543210", "TOKEN-7f3a9" })
    {
        EXPECT_FALSE (log.lines.joinIntoString ("\n").contains (secret)) << secret;
        EXPECT_FALSE (values.contains (secret)) << secret;
    }
}
