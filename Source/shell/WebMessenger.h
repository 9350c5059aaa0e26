#pragma once

#include <juce_core/juce_core.h>

class WebMessage;

// A receiver of web replies. Replies and progress arrive on the message thread;
// the message is deleted right after the call, so copy what is needed. A
// messenger that goes away first marks its requests cancelled, so none reaches it.
class WebMessenger
{
public:
    virtual ~WebMessenger();

    virtual void webMessageProgress (WebMessage*) {}
    virtual void webMessageReceived (WebMessage*) = 0;

    // Marks every request posted to this messenger cancelled.
    void cancelPendingMessages();

    const juce::Array<int>& getPostedIds() const noexcept { return postedIds; }

private:
    friend class WebMessage;
    juce::Array<int> postedIds; // in posting order, never emptied
};
