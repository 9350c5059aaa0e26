/*
 * Creates web requests with unique ids and passes them to the shared queue, which sends them.
 * Cancelling goes by id, so a caller needs no pointer to a request that may already be deleted.
 */
#include "shell/WebMessage.h"

#include "shell/WebMessageThread.h"
#include "shell/WebMessenger.h"

WebMessage::WebMessage (const juce::URL& u, WebMessenger* m) : id (nextMessageId()), url (u), messenger (m) {}

WebMessage::~WebMessage() = default;

int WebMessage::nextMessageId()
{
    static juce::CriticalSection lock;
    static int next = 0;
    const juce::ScopedLock sl (lock);
    return next++;
}

int WebMessage::post (const juce::URL& url, WebMessenger* messenger)
{
    auto* message = new WebMessage (url, messenger);
    // Taken before addMessage(), which gives the request away; it may be sent and deleted before
    // this function returns.
    const int id = message->id;
    if (auto* queue = WebMessageThread::getInstance())
        queue->addMessage (message);
    else
        delete message; // only while the queue itself is being made
    if (messenger != nullptr)
        messenger->postedIds.addIfNotAlreadyThere (id);
    return id;
}

void WebMessage::cancelMessage (int id)
{
    if (auto* queue = WebMessageThread::getInstance())
        queue->cancelMessage (id);
}

void WebMessage::cancelMessages (const juce::Array<int>& ids)
{
    if (auto* queue = WebMessageThread::getInstance())
        queue->cancelMessages (ids);
}

double WebMessage::getProgress() const
{
    // The worker writes `progress` under this same lock while it uploads.
    const juce::ScopedLock sl (WebMessageThread::getQueueLock());
    return progress;
}
