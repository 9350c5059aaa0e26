#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

// The framework's Linux web view runs its page in a helper process and reads
// the helper's messages on a thread of its own, which waits until the message
// thread has handled each one. Deleting the view waits for that thread: with a
// message on its way (a page loading), both wait for ever. The link finds the
// view's two pipes and, at a message boundary, moves the helper's messages over
// to the message thread itself; the framework's reader is left on an empty
// pipe and told to end, so the view can be deleted at any time (and that
// reader, which polls without pause, no longer keeps a processor busy).
//
// Made before the view (it notes the open descriptors) and destroyed after it
// (the empty pipe must stay open until the framework's reader has ended).
class WebViewLink
{
public:
    using Handler = std::function<void (const juce::String& command, const juce::var& params)>;

    WebViewLink();
    ~WebViewLink();

    // After the view has started its helper: finds the pipes it opened.
    void findPipes();
    bool isUsable() const noexcept { return fromHelper >= 0 && toHelper >= 0; }
    bool hasTakenOver() const noexcept { return state != nullptr; }
    // The helper has ended (or closed its end): it will never answer.
    bool hasHelperHungUp() const;

    // Only while the framework's reader waits in one of the view's callbacks,
    // or when giving up on the helper: later messages go to `handler`.
    void takeOver (Handler handler);
    // Stops handing messages over (before the handler's owner goes).
    void release();

    // A command to the helper, framed as the framework frames it.
    void send (const juce::String& command, const juce::var& params);

    // Runs messages until `done` (or the time is up), also after the
    // application's loop has ended, when nothing else would run them.
    static bool runMessagesUntil (const std::function<bool()>& done, int timeoutMs);

private:
    struct State;
    static void readFromHelper (const std::shared_ptr<State>& state);

    std::vector<std::pair<int, unsigned long>> before; // descriptor, pipe inode
    int fromHelper = -1, toHelper = -1;
    int readerWake = -1; // the framework's pipe that ends its reader
    int emptyPipe[2] = { -1, -1 };
    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebViewLink)
};
