#pragma once

#include <juce_core/juce_core.h>

class WebMessenger;

// One web request: a URL (with its parameters and any file to upload) sent as
// an HTTP POST by the web queue (WebMessageThread), and the messenger that is
// to receive the reply. The queue owns it from post until delivery.
class WebMessage
{
public:
    WebMessage (const juce::URL& url, WebMessenger* messenger);
    virtual ~WebMessage();

    // Queues a request; returns its id (ids count from 0 in a run).
    static int post (const juce::URL& url, WebMessenger* messenger);
    static void cancelMessage (int id);
    static void cancelMessages (const juce::Array<int>& ids);
    static int nextMessageId();

    int getId() const noexcept { return id; }
    const juce::URL& getUrl() const noexcept { return url; }
    WebMessenger* getMessenger() const noexcept { return messenger; }
    // A copy of the reply's bytes (empty before the reply is read).
    juce::MemoryBlock getResponseData() const { return response; }
    // The share of the request body sent, 0..1.
    double getProgress() const;

private:
    friend class WebMessageThread;

    const int id;
    const juce::URL url;
    juce::MemoryBlock response;
    bool finished = false; // worker thread only
    double progress = 0.0; // under the queue lock
    WebMessenger* const messenger;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebMessage)
};
