#pragma once

#include <juce_events/juce_events.h>

class WebMessage;

// The one web request queue: performs posted requests one at a time as HTTP
// POSTs on the "Web Message" thread and hands each reply to its messenger on
// the message thread, in order. The thread starts with a post while idle and
// stops when the queue is empty.
//
// Requests may carry passwords and client secrets: only https:// addresses
// (certificates checked) and plain http:// to a loopback address are opened,
// no redirect is followed, and no address is logged with its fields.
class WebMessageThread : public juce::Thread, private juce::AsyncUpdater
{
public:
    // Created on first use; null while it is being constructed.
    static WebMessageThread* getInstance();
    static WebMessageThread* getInstanceWithoutCreating();
    // Guards pending, finished, the in-flight message, cancelled ids and progress values.
    static juce::CriticalSection& getQueueLock();

    ~WebMessageThread() override;

    int addMessage (WebMessage*);
    void cancelMessage (int id);
    void cancelMessages (const juce::Array<int>& ids);
    bool isCancelled (const WebMessage*) const;

    // Shutdown: asks the worker to stop, abandoning the request in flight,
    // and waits for it at most `timeoutMs`. Queued requests stay queued; a
    // later post starts the worker again.
    void stopQueue (int timeoutMs);

    // Whether an address may be opened: https, or http to 127.0.0.0/8 or ::1.
    static bool isAllowedAddress (const juce::URL&);
    static bool isLoopbackHost (const juce::String& host);
    // The address for a log line: scheme, host and path, never a field.
    static juce::String describeForLog (const juce::URL&);
    // Bytes sent / total, kept within 0..1; an empty body counts as sent.
    static double progressFraction (int bytesSent, int totalBytes);

    static constexpr int connectionTimeoutMs = 30000;

private:
    WebMessageThread();

    void run() override;
    void handleAsyncUpdate() override;
    bool uploadProgress (WebMessage&, int bytesSent, int totalBytes);
    void dropInFlight (const WebMessage*);

    class ProgressListener;

    juce::OwnedArray<WebMessage> pending, finished;
    WebMessage* inFlight = nullptr;
    juce::Array<int> cancelled;
    bool workerRunning = false; // under the queue lock: the worker has not yet decided to stop

    juce::CriticalSection streamLock;
    juce::WebInputStream* openingStream = nullptr; // under streamLock, for stopQueue to cancel
};
