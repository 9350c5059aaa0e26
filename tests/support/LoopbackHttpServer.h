/*
 * Accepts connections on one background thread and handles them one at a time: read a request,
 * store it, then answer or hang up. The test thread sees the stored requests as copies taken under
 * the lock, and steers the answers through the public fields. Construction binds the port and
 * starts the thread; destruction ends it.
 */
#pragma once

// A small HTTP/1.1 server on a free 127.0.0.1 port, run by the test process
// itself: records each request's method, path, headers and body, and can
// answer late, answer with a status and headers of the test's choosing, or
// close without answering.
#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

namespace testing_support
{
class LoopbackHttpServer : private juce::Thread
{
public:
    struct Request
    {
        juce::String method, path, headers;
        juce::MemoryBlock body;
    };

    LoopbackHttpServer() : juce::Thread ("test HTTP server")
    {
        // Port 0 lets the system pick a free one; without a bound listener the thread is not
        // started.
        if (listener.createListener (0, "127.0.0.1"))
            startThread();
    }

    ~LoopbackHttpServer() override
    {
        signalThreadShouldExit();
        // Closing the listener wakes a thread blocked in waitForNextConnection, which then returns
        // null and ends run(); so this must come before the wait in stopThread.
        listener.close();
        stopThread (5000);
    }

    int getPort() const { return listener.getBoundPort(); }
    juce::String url (const juce::String& path = "/") const { return "http://127.0.0.1:" + juce::String (getPort()) + path; }

    std::vector<Request> getRequests() const
    {
        const juce::ScopedLock sl (lock);
        return requests;
    }
    int getNumRequests() const
    {
        const juce::ScopedLock sl (lock);
        return (int) requests.size();
    }

    // What the next answers are.
    std::atomic<int> answerDelayMs { 0 };      // after the whole request was read
    std::atomic<int> bodyReadDelayMs { 0 };    // after the headers, before the body
    std::atomic<bool> closeWithoutAnswer { false };
    juce::String status = "200 OK", extraHeaders, answerBody = "reply"; // set before requests arrive

    // A port that nothing listens on.
    static int closedPort()
    {
        juce::StreamingSocket s;
        s.createListener (0, "127.0.0.1");
        const int port = s.getBoundPort();
        s.close();
        return port;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            if (client == nullptr)
                break;
            serve (*client);
        }
    }

    void serve (juce::StreamingSocket& client)
    {
        juce::MemoryBlock head;
        char c;
        while (! head.toString().endsWith ("\r\n\r\n"))
        {
            // One byte at a time, so the loop stops exactly at the blank line and leaves the body
            // in the socket.
            if (client.read (&c, 1, true) != 1)
                return;
            head.append (&c, 1);
        }
        Request r;
        const auto text = head.toString();
        r.headers = text;
        r.method = text.upToFirstOccurrenceOf (" ", false, false);
        r.path = text.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
        const auto lower = text.toLowerCase();
        // Without the header the search yields an empty string, so the length is 0 and no body is
        // read.
        const int length = lower.fromFirstOccurrenceOf ("content-length:", false, false).getIntValue();
        // Such a client may hold its body back until this reply, so it goes out before the body is
        // read.
        if (lower.contains ("expect: 100-continue"))
            write (client, "HTTP/1.1 100 Continue\r\n\r\n");

        if (bodyReadDelayMs > 0)
            juce::Thread::sleep (bodyReadDelayMs);
        juce::HeapBlock<char> buffer (65536);
        while ((int) r.body.getSize() < length)
        {
            // Two seconds of silence end the read, and the request is stored with the bytes that
            // came.
            if (client.waitUntilReady (true, 2000) <= 0)
                break;
            const int n = client.read (buffer, juce::jmin (65536, length - (int) r.body.getSize()), false);
            if (n <= 0)
                break; // ready but nothing: the client closed
            r.body.append (buffer, (size_t) n);
        }
        {
            // Stored before any answer, so a client holding its reply finds its request recorded;
            // the lock is released before the delay.
            const juce::ScopedLock sl (lock);
            requests.push_back (r);
        }
        if (closeWithoutAnswer)
            return;
        // Sleeps in 10 ms slices so shutdown can cut it short; 25 ms becomes three slices, 30 ms.
        for (int waited = 0; waited < answerDelayMs && ! threadShouldExit(); waited += 10)
            juce::Thread::sleep (10);
        // Each line in extraHeaders must bring its own "\r\n", since the next one ends the
        // headers.
        write (client, "HTTP/1.1 " + status + "\r\nContent-Length: " + juce::String (answerBody.getNumBytesAsUTF8())
                           + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + answerBody);
    }

    static void write (juce::StreamingSocket& s, const juce::String& text)
    {
        s.write (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
    }

    juce::StreamingSocket listener;
    juce::CriticalSection lock;
    std::vector<Request> requests;
};
} // namespace testing_support
