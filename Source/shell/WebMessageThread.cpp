/*
 * Sends queued requests one after another on a worker thread and delivers replies and upload
 * progress through an async update. addMessage() starts the worker when none is running, and run()
 * ends it when the queue is empty. A request moves from `pending` to the worker's local pointer
 * and, once its reply is read, to `finished`, which handleAsyncUpdate() empties. The queue lock
 * guards these lists, the cancelled ids, `inFlight` and `workerRunning`; streamLock guards just
 * the stream that stopQueue() may have to cancel.
 */
#include "shell/WebMessageThread.h"

#include "common/LazySingleton.h"
#include "shell/WebMessage.h"
#include "shell/WebMessenger.h"

#include <cmath>

namespace
{
LazySingleton<WebMessageThread> slot;
juce::CriticalSection slotLock;

// The order of the cuts matters. "me:pw@host:8443/a@b" first loses its path, so the later "@"
// cannot be mistaken for the end of the password, and then gives "host". A bracketed IPv6 host is
// taken out before the cut at ":", which would split it.
juce::String hostOf (const juce::URL& url)
{
    auto rest = url.toString (false).fromFirstOccurrenceOf ("://", false, false);
    rest = rest.upToFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("?", false, false)
               .upToFirstOccurrenceOf ("#", false, false);
    rest = rest.fromLastOccurrenceOf ("@", false, false); // user and password, if any
    if (rest.startsWithChar ('['))
        return rest.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false);
    return rest.upToFirstOccurrenceOf (":", false, false);
}
} // namespace

// Relays the stream's upload reports to the queue.
class WebMessageThread::ProgressListener : public juce::WebInputStream::Listener
{
public:
    ProgressListener (WebMessageThread& q, WebMessage& m) : queue (q), message (m) {}
    bool postDataSendProgress (juce::WebInputStream&, int bytesSent, int totalBytes) override
    {
        return queue.uploadProgress (message, bytesSent, totalBytes);
    }

private:
    WebMessageThread& queue;
    WebMessage& message;
};

WebMessageThread* WebMessageThread::getInstance()
{
    return slot.getOrCreate (slotLock, [] { return new WebMessageThread(); });
}

WebMessageThread* WebMessageThread::getInstanceWithoutCreating()
{
    return slot.get();
}

juce::CriticalSection& WebMessageThread::getQueueLock()
{
    // Belongs to the function and not to the queue object, so it can be taken without creating a
    // queue.
    static juce::CriticalSection lock;
    return lock;
}

WebMessageThread::WebMessageThread() : juce::Thread ("Web Message") {}

WebMessageThread::~WebMessageThread()
{
    // The worker can trigger an update until it ends, so it is stopped before the pending update
    // is cancelled.
    stopQueue (3000);
    cancelPendingUpdate();
}

bool WebMessageThread::isLoopbackHost (const juce::String& host)
{
    if (host == "::1" || host == "0:0:0:0:0:0:0:1")
        return true;
    const auto parts = juce::StringArray::fromTokens (host, ".", {});
    if (parts.size() != 4 || parts[0] != "127")
        return false;
    // The limit of three digits is tested before the conversion, so getIntValue() cannot overflow.
    for (const auto& p : parts)
        if (p.isEmpty() || p.length() > 3 || ! p.containsOnly ("0123456789") || p.getIntValue() > 255)
            return false;
    return true;
}

bool WebMessageThread::isAllowedAddress (const juce::URL& url)
{
    const auto scheme = url.getScheme().toLowerCase();
    if (scheme == "https")
        return hostOf (url).isNotEmpty();
    return scheme == "http" && isLoopbackHost (hostOf (url));
}

// Leaves out what may be private: "me:pw@host:8443/a?k=1" is logged as its scheme, "host" and
// "/a".
juce::String WebMessageThread::describeForLog (const juce::URL& url)
{
    auto path = url.toString (false).fromFirstOccurrenceOf ("://", false, false).fromFirstOccurrenceOf ("/", true, false);
    path = path.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    return url.getScheme() + "://" + hostOf (url) + path;
}

double WebMessageThread::progressFraction (int bytesSent, int totalBytes)
{
    if (totalBytes <= 0)
        return 1.0; // nothing to send: all of it is sent
    // 50 of 200 bytes give 0.25; a count beyond the total is held at 1.0.
    const double p = (double) bytesSent / (double) totalBytes;
    return std::isfinite (p) ? juce::jlimit (0.0, 1.0, p) : 0.0;
}

int WebMessageThread::addMessage (WebMessage* message)
{
    const juce::ScopedLock sl (getQueueLock());
    pending.add (message);
    if (! workerRunning)
    {
        // A worker that has decided to stop only has to return; wait for that
        // so that this start is not lost.
        waitForThreadToExit (-1);
        workerRunning = true;
        startThread();
    }
    // Read while the lock is still held; once it is released the worker may take and delete the
    // message.
    return message->id;
}

void WebMessageThread::cancelMessage (int id)
{
    // Just notes the id. It is looked up during the upload, after the stream has opened and again
    // before delivery, so a cancel still works when the reply has been read but not delivered.
    const juce::ScopedLock sl (getQueueLock());
    cancelled.addIfNotAlreadyThere (id);
}

void WebMessageThread::cancelMessages (const juce::Array<int>& ids)
{
    const juce::ScopedLock sl (getQueueLock());
    cancelled.addArray (ids);
}

bool WebMessageThread::isCancelled (const WebMessage* message) const
{
    const juce::ScopedLock sl (getQueueLock());
    return cancelled.contains (message->id);
}

void WebMessageThread::stopQueue (int timeoutMs)
{
    // Signal first, then cancel: run() publishes its stream before it tests the signal, so it
    // either sees the signal or has its stream cancelled here.
    signalThreadShouldExit();
    {
        const juce::ScopedLock sl (streamLock);
        if (openingStream != nullptr)
            openingStream->cancel();
    }
    if (! waitForThreadToExit (timeoutMs))
        juce::Logger::writeToLog ("Web requests: the request in progress did not stop in time");
}

void WebMessageThread::dropInFlight (const WebMessage* message)
{
    // `inFlight` does not own its message. It must be cleared before the worker deletes that
    // message, or handleAsyncUpdate() would use a dead pointer.
    const juce::ScopedLock sl (getQueueLock());
    if (inFlight == message)
        inFlight = nullptr;
}

// Runs on the worker from inside connect(); returning false breaks the upload off.
bool WebMessageThread::uploadProgress (WebMessage& message, int bytesSent, int totalBytes)
{
    if (threadShouldExit())
        return false;
    const juce::ScopedLock sl (getQueueLock());
    if (cancelled.contains (message.id))
    {
        message.finished = true;
        return false;
    }
    message.progress = progressFraction (bytesSent, totalBytes);
    message.finished = bytesSent >= totalBytes;
    inFlight = &message;
    // Reports that arrive before the message thread responds merge into one update, which shows
    // the latest progress.
    triggerAsyncUpdate();
    return true;
}

void WebMessageThread::run()
{
    for (;;)
    {
        // Owns the request for this round, so each `continue` or `return` below deletes it unless
        // it was released to `finished`.
        std::unique_ptr<WebMessage> message;
        {
            const juce::ScopedLock sl (getQueueLock());
            if (pending.isEmpty() || threadShouldExit())
            {
                workerRunning = false; // decided under the lock that addMessage takes
                return;
            }
            message.reset (pending.removeAndReturn (0));
        }

        if (! isAllowedAddress (message->url))
        {
            // Dropped like a failed connection: the messenger hears nothing.
            juce::Logger::writeToLog ("Web request refused (only https, or http to this computer): "
                                      + describeForLog (message->url));
            dropInFlight (message.get());
            continue;
        }

        // The upload is over once the stream is open: this HTTP layer reports
        // no progress for an empty body and stops reporting when the server
        // answers early, so nothing waits for reports.
        juce::WebInputStream stream (message->url, true);
        // isAllowedAddress() has seen just the first address, so a redirect is not followed to
        // another one.
        stream.withExtraHeaders ({}).withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (0);
        ProgressListener listener (*this, *message);
        {
            const juce::ScopedLock sl (streamLock);
            openingStream = &stream;
        }
        // A refused or unreachable server still "connects" with an error and no status.
        const bool opened = ! threadShouldExit() && stream.connect (&listener) && ! stream.isError()
                            && stream.getStatusCode() != 0;
        {
            const juce::ScopedLock sl (streamLock);
            openingStream = nullptr;
        }

        if (threadShouldExit())
        {
            dropInFlight (message.get());
            const juce::ScopedLock sl (getQueueLock());
            // Without this a later addMessage() would believe a worker is still running and start
            // none.
            workerRunning = false;
            return;
        }
        if (! opened)
        {
            dropInFlight (message.get());
            continue;
        }
        // Catches a cancel for which no upload report came. The id is taken off the list and the
        // reply is left unread.
        if (isCancelled (message.get()))
        {
            const juce::ScopedLock sl (getQueueLock());
            cancelled.removeAllInstancesOf (message->id);
            if (inFlight == message.get())
                inFlight = nullptr;
            continue;
        }

        // Read outside the queue lock, so other threads can post and cancel during a long reply.
        stream.readIntoMemoryBlock (message->response);
        {
            const juce::ScopedLock sl (getQueueLock());
            finished.add (message.release());
            triggerAsyncUpdate();
        }
    }
}

void WebMessageThread::handleAsyncUpdate()
{
    // Held during the messenger calls as well. The lock is re-entrant, so a messenger may post or
    // cancel from its callback, but a slow callback holds up the worker.
    const juce::ScopedLock sl (getQueueLock());
    for (auto* message : finished)
    {
        if (auto* messenger = message->messenger)
        {
            if (cancelled.contains (message->id))
                cancelled.removeAllInstancesOf (message->id);
            else
                messenger->webMessageReceived (message);
        }
        // A request that is done gets no progress call after its reply, and no pointer to it stays
        // behind when the list is emptied.
        if (inFlight == message)
            inFlight = nullptr;
    }
    finished.clear();

    if (inFlight != nullptr && inFlight->messenger != nullptr && ! cancelled.contains (inFlight->id))
        inFlight->messenger->webMessageProgress (inFlight);
    // Each upload report sets this again, so one report leads to at most one progress call.
    inFlight = nullptr;
}
