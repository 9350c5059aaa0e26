#include "shell/WebMessage.h"
#include "shell/WebMessageThread.h"
#include "shell/WebMessenger.h"
#include "support/CommandFixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testing_support::LoopbackHttpServer;
using testing_support::runMessageLoopUntil;

namespace
{
struct Receiver : public WebMessenger
{
    std::vector<std::pair<int, juce::String>> replies; // id, body
    std::vector<double> progress;
    std::function<void (WebMessage*)> onProgress;
    void webMessageReceived (WebMessage* m) override { replies.emplace_back (m->getId(), m->getResponseData().toString()); }
    void webMessageProgress (WebMessage* m) override
    {
        progress.push_back (m->getProgress());
        if (onProgress)
            onProgress (m);
    }
};

bool workerStopped()
{
    auto* q = WebMessageThread::getInstanceWithoutCreating();
    return q == nullptr || ! q->isThreadRunning();
}
} // namespace

TEST (WebMessage, IdsFromZeroRepliesInOrderNullMessengerRestart)
{
    LoopbackHttpServer server;
    Receiver r;
    const juce::URL url (server.url ("/a"));
    EXPECT_EQ (WebMessage::post (url, &r), 0);
    EXPECT_EQ (WebMessage::post (juce::URL (server.url ("/b")), &r), 1);
    EXPECT_EQ (WebMessage::post (juce::URL (server.url ("/c")), nullptr), 2); // performed, delivered to no one
    ASSERT_TRUE (runMessageLoopUntil ([&] { return r.replies.size() == 2 && server.getNumRequests() == 3; }));
    EXPECT_EQ (r.replies[0], std::make_pair (0, juce::String ("reply")));
    EXPECT_EQ (r.replies[1].first, 1);
    const auto seen = server.getRequests();
    EXPECT_EQ (seen[0].method, "POST");
    EXPECT_EQ (seen[0].path, "/a");
    EXPECT_EQ (seen[1].path, "/b");
    EXPECT_EQ (seen[2].path, "/c");
    EXPECT_EQ (r.getPostedIds(), juce::Array<int> ({ 0, 1 }));

    // The worker stops on an empty queue; the next post starts it again.
    ASSERT_TRUE (runMessageLoopUntil (workerStopped));
    WebMessage::post (url, &r);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return r.replies.size() == 3; }));
    EXPECT_EQ (r.replies[2].first, 3);
}

TEST (WebMessage, FormAndMultipartBodies)
{
    LoopbackHttpServer server;
    Receiver r;
    testing_support::FixtureFolder folder;
    const auto file = folder.file ("mix.txt");
    file.replaceWithText ("file content 123");

    WebMessage::post (juce::URL (server.url ("/form")).withParameter ("name", "Night Ferry").withParameter ("bpm", "126"), &r);
    WebMessage::post (juce::URL (server.url ("/upload")).withParameter ("title", "x").withFileToUpload ("track", file, "text/plain"), &r);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return r.replies.size() == 2; }));
    const auto seen = server.getRequests();
    ASSERT_EQ (seen.size(), 2u);
    EXPECT_EQ (seen[0].body.toString(), "name=Night%20Ferry&bpm=126");
    EXPECT_TRUE (seen[0].headers.containsIgnoreCase ("application/x-www-form-urlencoded"));
    EXPECT_TRUE (seen[1].headers.containsIgnoreCase ("multipart/form-data"));
    const auto multipart = seen[1].body.toString();
    EXPECT_TRUE (multipart.contains ("filename=\"mix.txt\""));
    EXPECT_TRUE (multipart.contains ("file content 123"));
    EXPECT_TRUE (multipart.contains ("name=\"title\""));
}

TEST (WebMessage, DestroyedMessengerGetsNothing)
{
    LoopbackHttpServer server;
    server.answerDelayMs = 300;
    Receiver keeper;
    auto doomed = std::make_unique<Receiver>();
    WebMessage::post (juce::URL (server.url ("/first")), &keeper);
    WebMessage::post (juce::URL (server.url ("/doomed")), doomed.get());
    WebMessage::post (juce::URL (server.url ("/last")), &keeper);
    doomed.reset(); // while its request waits in the queue
    ASSERT_TRUE (runMessageLoopUntil ([&] { return keeper.replies.size() == 2; }));
    // The request was opened, and stopped at its first upload report; nothing
    // reached the destroyed messenger (a call would be a use after free).
    EXPECT_EQ (keeper.replies[0].first + 2, keeper.replies[1].first);
}

TEST (WebMessage, CancelledDuringUploadIsNeverDelivered)
{
    LoopbackHttpServer server;
    server.bodyReadDelayMs = 1500; // the upload stalls once the socket buffers are full
    Receiver r;
    int cancelledId = -1;
    r.onProgress = [&] (WebMessage* m) {
        if (cancelledId < 0)
        {
            cancelledId = m->getId();
            WebMessage::cancelMessage (m->getId());
        }
    };
    testing_support::FixtureFolder folder;
    const auto big = folder.file ("big.bin");
    {
        juce::MemoryBlock bytes (16 * 1024 * 1024, true);
        big.replaceWithData (bytes.getData(), bytes.getSize());
    }
    const int id = WebMessage::post (juce::URL (server.url ("/big")).withFileToUpload ("f", big, "application/octet-stream"), &r);
    Receiver after;
    WebMessage::post (juce::URL (server.url ("/after")), &after);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return after.replies.size() == 1; }, 15000));
    testing_support::drainMessages (50);
    EXPECT_EQ (cancelledId, id) << "progress was reported while sending";
    for (double p : r.progress)
        EXPECT_TRUE (p >= 0.0 && p <= 1.0) << p;
    EXPECT_TRUE (r.replies.empty());
}

TEST (WebMessage, UnreachableRedirectAndSelfSignedDeliverNothingAndFollowNothing)
{
    LoopbackHttpServer server;
    server.status = "307 Temporary Redirect";
    server.extraHeaders = "Location: " + server.url ("/elsewhere") + "\r\n";
    server.answerBody = "moved";
    Receiver r;
    WebMessage::post (juce::URL ("http://127.0.0.1:" + juce::String (LoopbackHttpServer::closedPort()) + "/"), &r);
    WebMessage::post (juce::URL (server.url ("/login")).withParameter ("password", "hunter2"), &r);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return r.replies.size() == 1; }, 15000));
    testing_support::drainMessages (200);
    ASSERT_EQ (r.replies.size(), 1u) << "the closed port gives no call";
    EXPECT_EQ (r.replies[0].second, "moved") << "the redirect's own answer, not followed";
    EXPECT_EQ (server.getNumRequests(), 1);

    // A local HTTPS server with a certificate no one vouches for.
    testing_support::FixtureFolder folder;
    const auto key = folder.file ("key.pem"), cert = folder.file ("cert.pem");
    ASSERT_EQ (testing_support::runCommand ({ "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                              "/CN=127.0.0.1", "-keyout", key.getFullPathName(), "-out", cert.getFullPathName() }),
               0);
    const int port = LoopbackHttpServer::closedPort();
    juce::ChildProcess tls;
    juce::StringArray serverCommand { "openssl", "s_server", "-quiet", "-www", "-accept" };
    serverCommand.addArray ({ "127.0.0.1:" + juce::String (port), "-key", key.getFullPathName(), "-cert", cert.getFullPathName() });
    ASSERT_TRUE (tls.start (serverCommand, 0));
    juce::StreamingSocket probe;
    for (int i = 0; i < 100 && ! probe.connect ("127.0.0.1", port, 100); ++i)
        juce::Thread::sleep (50);
    probe.close();
    WebMessage::post (juce::URL ("https://127.0.0.1:" + juce::String (port) + "/"), &r);
    server.status = "200 OK";
    server.extraHeaders = {};
    WebMessage::post (juce::URL (server.url ("/after")), &r);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return r.replies.size() == 2; }, 15000));
    EXPECT_EQ (r.replies[1].second, "moved"); // the plain one after it; the HTTPS one gave nothing
    tls.kill();
}

TEST (WebMessage, AddressCheckAndLogText)
{
    struct Case
    {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        { "https://api.example.com/oauth2/token", true },
        { "HTTPS://api.example.com/", true },
        { "http://127.0.0.1:8080/x", true },
        { "http://127.255.3.4/", true },
        { "http://[::1]:9000/", true },
        { "http://api.example.com/oauth2/token", false },
        { "http://10.0.0.1/", false },
        { "http://192.168.1.1/", false },
        { "http://localhost/", false },
        { "http://127.0.0.1.example.com/", false },
        { "http://user:pw@127.0.0.1@evil.example/", false },
        { "http://1270.0.0.1/", false },
        { "ftp://127.0.0.1/", false },
        { "file:///etc/passwd", false },
        { "https:///nohost", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (WebMessageThread::isAllowedAddress (juce::URL (c.url)), c.allowed) << c.url;

    const auto text = WebMessageThread::describeForLog (
        juce::URL ("https://me:secret@api.example.com/oauth2/token?client_secret=abc#frag").withParameter ("password", "hunter2"));
    EXPECT_EQ (text, "https://api.example.com/oauth2/token");

    // A refused request is logged without its fields (refused before any connection).
    testing_support::CapturingLogger log;
    Receiver r;
    WebMessage::post (juce::URL ("ftp://127.0.0.1/upload?token=abc").withParameter ("password", "hunter2"), &r);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return log.lines.size() > 0; }));
    EXPECT_TRUE (log.lines[0].contains ("ftp://127.0.0.1/upload")) << log.lines[0];
    EXPECT_FALSE (log.lines.joinIntoString ("\n").contains ("hunter2"));
    EXPECT_FALSE (log.lines.joinIntoString ("\n").contains ("abc"));
    EXPECT_TRUE (r.replies.empty());
}

TEST (WebMessage, ProgressStaysWithinZeroAndOne)
{
    const std::tuple<int, int, double> cases[] = { { -1, 100, 0.0 }, { 0, 0, 1.0 }, { 50, 100, 0.5 }, { 100, 100, 1.0 }, { 150, 100, 1.0 }, { -5, -5, 1.0 } };
    for (auto [sent, total, expected] : cases)
        EXPECT_DOUBLE_EQ (WebMessageThread::progressFraction (sent, total), expected) << sent << "/" << total;
}

TEST (WebMessage, ShutdownStopsARequestInFlightWithinItsBound)
{
    LoopbackHttpServer server;
    server.answerDelayMs = 20000;
    Receiver r;
    WebMessage::post (juce::URL (server.url ("/slow")), &r);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return server.getNumRequests() == 1; }));
    const auto start = juce::Time::getMillisecondCounter();
    WebMessageThread::getInstance()->stopQueue (3000);
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 3500u);
    EXPECT_TRUE (workerStopped());
    testing_support::drainMessages (50);
    EXPECT_TRUE (r.replies.empty());
}
