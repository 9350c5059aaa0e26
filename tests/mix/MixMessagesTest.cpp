/*
 * Checks that the two message broadcasters carry their payload to the matching listener callback,
 * asynchronously and on the message thread. Posting queues a copy for each registered listener,
 * and nothing is recorded until the message loop runs, so tests post, drain and then inspect.
 * Recording listeners turn callbacks into lines of text, which lets one comparison cover kind,
 * arguments and order. Further tests cover duplicate, removed and deleted listeners, a post from a
 * worker thread, and messages of a foreign class or unknown kind.
 */
#include "mix/AutomationMessage.h"
#include "mix/AutomationMessageBroadcaster.h"
#include "mix/MixControlMessage.h"
#include "mix/MixControlMessageBroadcaster.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using testing_support::drainMessages;

namespace
{
// Whole values print without decimals (8.0 gives 8). Floats widen to double, so the tests use
// fractions such as 0.25 that survive this exactly.
juce::String num (double v) { return juce::String (v); }

// Writes each mix callback down as text, in order of arrival. The settings are left out of the
// text, so the latest ones are kept in lastSettings.
struct RecordingMixListener : public MixControlMessageListener
{
    std::vector<juce::String> calls;
    MixSettings lastSettings;
    bool onMessageThread = true;

    void record (const juce::String& s)
    {
        // ANDed with the old value: one call on another thread leaves the flag false for good.
        // With no calls it stays true, so it means something just when calls arrived.
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        calls.push_back (s);
    }
    void mixSelected (int id, int prev, int next) override { record ("selected " + juce::String (id) + " " + juce::String (prev) + " " + juce::String (next)); }
    void mixEdited (int id, int mix, const MixSettings& s) override { lastSettings = s; record ("edited " + juce::String (id) + " " + juce::String (mix)); }
    void mixDragStarted (int id, int mix) override { record ("dragStart " + juce::String (id) + " " + juce::String (mix)); }
    void mixDragged (int id, int mix, const MixSettings& s) override { lastSettings = s; record ("dragged " + juce::String (id) + " " + juce::String (mix)); }
    void scratchVolumeChanged (int id, int mix, float o, float n) override { record ("scratch " + juce::String (id) + " " + juce::String (mix) + " " + num (o) + " " + num (n)); }
    void fadeTypeChanged (int id, int mix, bool out, int type) override
    {
        record ("fade " + juce::String (id) + " " + juce::String (mix) + " " + (out ? "out" : "in") + " " + juce::String (type));
    }
};

// The same for automation edits: song first, then the automation type, then the numbers in the
// order they were posted.
struct RecordingAutomationListener : public AutomationMessageListener
{
    std::vector<juce::String> calls;
    void automationPointsDragged (int s, int t, double a, double b, double c, double d) override { calls.push_back ("dragged " + juce::String (s) + " " + juce::String (t) + " " + num (a) + " " + num (b) + " " + num (c) + " " + num (d)); }
    void automationEditStarted (int s, int t, double a, double b) override { calls.push_back ("started " + juce::String (s) + " " + juce::String (t) + " " + num (a) + " " + num (b)); }
    void automationDragEnded (int s, int t) override { calls.push_back ("ended " + juce::String (s) + " " + juce::String (t)); }
    void automationSelectionDeleted (int s, int t) override { calls.push_back ("deleted " + juce::String (s) + " " + juce::String (t)); }
    void automationPointAdded (int s, int t, double a, double b) override { calls.push_back ("added " + juce::String (s) + " " + juce::String (t) + " " + num (a) + " " + num (b)); }
    void automationPointChanged (int s, int t, double a, double b) override { calls.push_back ("changed " + juce::String (s) + " " + juce::String (t) + " " + num (a) + " " + num (b)); }
    void automationDefaultRestored (int s, int t) override { calls.push_back ("restored " + juce::String (s) + " " + juce::String (t)); }
    void copySongTempo (int s) override { calls.push_back ("copy " + juce::String (s)); }
};

bool sameSettings (const MixSettings& a, const MixSettings& b) { return ! (a != b); }
} // namespace

TEST (MixControlMessages, SenderIdsCountUpAcrossBroadcasters)
{
    MixControlMessageBroadcaster first;
    MixControlMessageBroadcaster second;
    EXPECT_GE (first.getSenderId(), 0);
    // Broadcasters made one after the other get consecutive ids. The absolute value depends on how
    // many were made before, so the difference is what counts.
    EXPECT_EQ (second.getSenderId(), first.getSenderId() + 1);
}

TEST (MixControlMessages, EveryKindReachesItsCallbackWithTheSenderId)
{
    MixControlMessageBroadcaster broadcaster;
    RecordingMixListener listener;
    broadcaster.addListener (&listener);
    const auto id = juce::String (broadcaster.getSenderId());

    MixSettings edited;
    edited.mixPoint = 3.0;
    broadcaster.postMixSelected (1, 2);
    broadcaster.postMixEdit (0, edited);
    broadcaster.postMixDragStart (4);
    broadcaster.postMixDrag (4, edited);
    broadcaster.postScratchVolumeChange (3, 0.25f, 0.75f);
    // false names the fade-in; the next test passes true for the fade-out.
    broadcaster.postFadeTypeChange (5, false, 3);
    drainMessages();

    const std::vector<juce::String> expected { "selected " + id + " 1 2", "edited " + id + " 0",
                                               "dragStart " + id + " 4", "dragged " + id + " 4",
                                               "scratch " + id + " 3 0.25 0.75", "fade " + id + " 5 in 3" };
    // One thread posted them all, so the queue delivers them in posting order.
    EXPECT_EQ (listener.calls, expected);
    EXPECT_EQ (listener.lastSettings.mixPoint, 3.0);
    EXPECT_TRUE (listener.onMessageThread);
}

TEST (MixControlMessages, FadeOutChangeCarriesTheTypeAndDefaultsElsewhere)
{
    MixControlMessageBroadcaster broadcaster;
    // Looks at the raw message, because the fade callback hands on the type but not the settings
    // the message holds.
    struct Catcher : public RecordingMixListener
    {
        void handleMessage (const juce::Message& m) override
        {
            if (auto* mc = dynamic_cast<const MixControlMessage*> (&m))
                after = mc->after;
            // Must still go to the base class, which turns the message into the recorded callback.
            RecordingMixListener::handleMessage (m);
        }
        MixSettings after;
    } listener;
    broadcaster.addListener (&listener);

    MixSettings expected;
    // The message's settings are defaults apart from the fade type. They don't describe the mix's
    // present state, so a receiver must not store them whole.
    expected.fadeOutType = 4;
    broadcaster.postFadeTypeChange (2, true, 4);
    drainMessages();

    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_EQ (listener.calls[0], "fade " + juce::String (broadcaster.getSenderId()) + " 2 out 4");
    EXPECT_TRUE (sameSettings (listener.after, expected));
}

TEST (MixControlMessages, EachListenerGetsItsOwnCopyAndADeletedOneLosesOnlyItsOwn)
{
    MixControlMessageBroadcaster broadcaster;
    RecordingMixListener a, c;
    auto b = std::make_unique<RecordingMixListener>();
    broadcaster.addListener (&a);
    broadcaster.addListener (b.get());
    broadcaster.addListener (&c);
    broadcaster.addListener (&c);      // no duplicate
    broadcaster.addListener (nullptr); // ignored

    broadcaster.postMixDragStart (1);
    // The post came first, so b's copy is already queued. Delivery has to notice that b is gone,
    // without holding back the copies for a and c.
    broadcaster.removeListener (b.get());
    b.reset(); // deleted before delivery
    drainMessages();

    EXPECT_EQ (a.calls.size(), 1u);
    EXPECT_EQ (c.calls.size(), 1u);
}

TEST (MixControlMessages, AListenerDeletedWithoutRemovalIsSkipped)
{
    MixControlMessageBroadcaster broadcaster;
    RecordingMixListener kept;
    auto forgotten = std::make_unique<RecordingMixListener>();
    broadcaster.addListener (&kept);
    broadcaster.addListener (forgotten.get());
    // Here the broadcaster still lists the listener when it dies, so the later post has to get
    // past the dead entry and still reach the other one.
    forgotten.reset();
    broadcaster.postMixDragStart (0);
    drainMessages();
    EXPECT_EQ (kept.calls.size(), 1u);
}

TEST (MixControlMessages, PostingFromAnotherThreadDeliversOnTheMessageThread)
{
    MixControlMessageBroadcaster broadcaster;
    RecordingMixListener listener;
    broadcaster.addListener (&listener);
    std::thread worker ([&] { broadcaster.postMixSelected (-1, 0); });
    // Joining first means the post is complete before the loop runs. A callback made directly from
    // the post would run on the worker and clear the flag.
    worker.join();
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return ! listener.calls.empty(); }));
    EXPECT_TRUE (listener.onMessageThread);
}

TEST (MixControlMessages, OtherMessagesAndUnknownKindsAreIgnored)
{
    RecordingMixListener listener;
    // Sent straight to the listener, with no broadcaster in between. 7 is a kind without a
    // callback; the next two messages are of the wrong class, which the handler must tell apart
    // before it looks at a kind.
    listener.postMessage (new MixControlMessage (7, 0));
    listener.postMessage (new AutomationMessage (0, 0, 0));
    listener.postMessage (new juce::Message());
    drainMessages();
    EXPECT_TRUE (listener.calls.empty());
}

TEST (AutomationMessages, EveryKindReachesItsCallbackWithItsPayload)
{
    AutomationMessageBroadcaster broadcaster;
    RecordingAutomationListener listener;
    broadcaster.addListener (&listener);

    // After song and type come the point dragged from, 1.5 and 0.25, and the point dragged to, 3.5
    // and 0.75.
    broadcaster.postPointsDragged (2, 4, 1.5, 0.25, 3.5, 0.75);
    broadcaster.postEditStarted (-1, 0, 8.0, 2.0);
    broadcaster.postPointsDragEnded (-1, 0);
    broadcaster.postSelectionDeleted (1, 1);
    broadcaster.postPointAdded (0, 7, 16.0, 0.5);
    broadcaster.postPointChanged (0, 7, 17.0, 0.25);
    broadcaster.postDefaultRestored (-1, 0);
    broadcaster.postCopySongTempo (3);
    drainMessages();

    const std::vector<juce::String> expected { "dragged 2 4 1.5 0.25 3.5 0.75", "started -1 0 8 2", "ended -1 0",
                                               "deleted 1 1", "added 0 7 16 0.5", "changed 0 7 17 0.25",
                                               "restored -1 0", "copy 3" };
    EXPECT_EQ (listener.calls, expected);
}

TEST (AutomationMessages, OtherMessagesAndKindEightAreIgnored)
{
    RecordingAutomationListener listener;
    // Neither kind 8 nor kind -1 has a callback, so numbers outside the range are dropped at both
    // ends.
    listener.postMessage (new AutomationMessage (8, 0, 0));
    listener.postMessage (new AutomationMessage (-1, 0, 0));
    listener.postMessage (new MixControlMessage (0, 0));
    listener.postMessage (new juce::Message());
    drainMessages();
    EXPECT_TRUE (listener.calls.empty());
}

TEST (AutomationMessages, ARemovedListenerGetsNothingOthersGetTheirCopies)
{
    AutomationMessageBroadcaster broadcaster;
    RecordingAutomationListener a, b;
    broadcaster.addListener (&a);
    broadcaster.addListener (&b);
    // Removed before the post, so no copy is queued for it; in the mix test with three listeners
    // the removal came after.
    broadcaster.removeListener (&a);
    broadcaster.postCopySongTempo (0);
    drainMessages();
    EXPECT_TRUE (a.calls.empty());
    EXPECT_EQ (b.calls.size(), 1u);
}
