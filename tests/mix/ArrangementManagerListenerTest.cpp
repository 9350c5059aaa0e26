/*
 * Checks when and on which thread arrangement listeners get their callbacks. The first cases call
 * a listener's send and post methods directly and compare what has arrived before and after the
 * message queue is drained. The later ones register listeners with a fake arrangement and check
 * delivery from a worker thread, removal during a walk, and listeners that are destroyed. A
 * recording listener turns every callback into a line of text, so order and arguments can be
 * compared as strings.
 */
#include "mix/ArrangementManagerListener.h"
#include "support/FakeMixGraph.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

using namespace testing_support;

namespace
{
// Records every callback as one line.
struct RecordingListener : public ArrangementManagerListener
{
    // The flag goes to the base class, where it helps decide whether a send may call straight
    // away.
    explicit RecordingListener (bool immediate = false) : ArrangementManagerListener (immediate) {}

    juce::StringArray events;
    // Runs parallel to events: entry i tells whether event i arrived on the message thread.
    std::vector<bool> onMessageThread;

    static juce::String join (const juce::Array<int>& l)
    {
        juce::StringArray s;
        for (int v : l)
            s.add (juce::String (v));
        return "[" + s.joinIntoString (",") + "]";
    }
    void note (const juce::String& e)
    {
        events.add (e);
        onMessageThread.push_back (juce::MessageManager::getInstance()->isThisTheMessageThread());
    }
    void songsAdded (int first, const juce::Array<int>& ids) override { note ("added " + juce::String (first) + " " + join (ids)); }
    void songsRemoved (const juce::Array<int>& l) override { note ("removed " + join (l)); }
    void songsMoved (const juce::Array<int>& l) override { note ("moved " + join (l)); }
    void songChanged (int i) override { note ("changed " + juce::String (i)); }
    void mixChanged (int i) override { note ("mix " + juce::String (i)); }
    void selectedMixChanged (int s) override { note ("selected " + juce::String (s)); }
    void cueAdjustChanged (int c) override { note ("cue " + juce::String (c)); }
    void automationChanged (int i, int t) override { note ("automation " + juce::String (i) + " " + juce::String (t)); }
    void trackReset (int i) override { note ("reset " + juce::String (i)); }
    void arrangementReloaded() override { note ("reloaded"); }
};

// Overrides a single callback, so the others fall through to the base class and must do nothing.
struct OnlyReload : public ArrangementManagerListener
{
    OnlyReload() : ArrangementManagerListener (true) {}
    int reloads = 0;
    void arrangementReloaded() override { ++reloads; }
};
} // namespace

TEST (ArrangementManagerListener, DeliveryByFlagKindAndImmediate)
{
    struct Case
    {
        bool flag;
        int kind;
        bool immediate;
        bool atOnce;
    };
    // Kind 1, songs removed, follows the immediate argument alone. Kinds 4 and 7 come at once only
    // if the listener's flag and the argument are both set: { false, 4, true } is still queued, {
    // true, 4, true } is not.
    const Case cases[] = {
        { false, 1, false, false }, { false, 1, true, true },  { true, 1, false, false }, { true, 1, true, true },
        { false, 4, false, false }, { false, 4, true, false }, { true, 4, false, false }, { true, 4, true, true },
        { false, 7, false, false }, { false, 7, true, false }, { true, 7, false, false }, { true, 7, true, true },
    };
    for (const auto& c : cases)
    {
        RecordingListener l (c.flag);
        if (c.kind == 1)
            l.sendSongsRemoved ({ 2, 5 }, c.immediate);
        else if (c.kind == 4)
            l.sendMixChanged (3, c.immediate);
        else
            l.sendAutomationChanged (-1, 0, c.immediate);
        const auto trace = juce::String ("flag ") + (c.flag ? "1" : "0") + " kind " + juce::String (c.kind)
                         + " immediate " + (c.immediate ? "1" : "0");
        // Checked before any message is handled, so an event seen here came from a direct call.
        EXPECT_EQ (l.events.size(), c.atOnce ? 1 : 0) << trace;
        drainMessages();
        // Still exactly one after draining: a queued event has now arrived, and a direct one was
        // not posted as well.
        ASSERT_EQ (l.events.size(), 1) << trace;
        EXPECT_EQ (l.events[0], c.kind == 1 ? "removed [2,5]" : c.kind == 4 ? "mix 3" : "automation -1 0") << trace;
    }
}

TEST (ArrangementManagerListener, PostedKindsArriveInOrder)
{
    // The flag is set, yet the post methods must queue regardless; nothing may arrive until the
    // queue is drained.
    RecordingListener l (true);
    l.postSongChanged (4);
    l.postSelectedMixChanged (-1);
    l.postTrackReset (-1);
    l.postSongsMoved ({ 1, 0 });
    EXPECT_TRUE (l.events.isEmpty());
    drainMessages();
    EXPECT_EQ (l.events.joinIntoString ("; "), "changed 4; selected -1; reset -1; moved [1,0]");
}

TEST (ArrangementManagerListener, UnknownKindsAndUnhandledCallbacksDoNothing)
{
    OnlyReload l;
    // Handed over directly, without the queue: two kinds that stand for no callback, and a bare
    // message that carries no kind at all.
    l.handleMessage (ArrangementManagerListener::PlainMessage (10, 1));
    l.handleMessage (ArrangementManagerListener::PlainMessage (-1));
    l.handleMessage (juce::Message());
    l.sendMixChanged (0, true);
    l.sendSongsRemoved ({ 1 }, true);
    l.postSongsMoved ({ 0 });
    drainMessages();
    EXPECT_EQ (l.reloads, 0);
    l.sendArrangementReloaded();
    // Counted without draining, as this listener has its flag set and the reload reaches it at
    // once.
    EXPECT_EQ (l.reloads, 1);
}

TEST (ArrangementManagerListener, MovedMessageOfAGoneListenerIsDropped)
{
    // Held by pointer so that it can be destroyed while its message is still waiting in the queue.
    auto l = std::make_unique<RecordingListener>();
    l->postSongsMoved ({ 2, 1, 0 });
    l.reset();
    drainMessages(); // the message and its list are freed unseen (the leak checks would tell)
    SUCCEED();
}

TEST (ArrangementManagerListener, SongsAddedReachListenersOnTheMessageThreadWhileAWorkerWaits)
{
    FakeArrangement a;
    RecordingListener first, second;
    a->addListener (&first);
    a->addListener (&second);
    // Registered twice on purpose; it must still hear of each change once.
    a->addListener (&second);
    juce::OwnedArray<SongItem> songs;
    for (int i = 0; i < 3; ++i)
        songs.add (new SongItem (makeGridSong (100, 0, 96, 120.0)));
    a->insertSongsAt (0, songs, false, false);

    std::atomic<bool> done { false };
    std::thread worker ([&] {
        a->insertSongs (2, songs, false, nullptr);
        done = true;
    });
    // The worker waits for its listeners to be called on this thread, so messages have to be
    // handled here first. Joining straight away would leave each thread waiting for the other.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return done.load(); }));
    worker.join();
    drainMessages();
    // The first insert put in three songs, so the next three, inserted at index 2, get ids 3, 4
    // and 5.
    EXPECT_TRUE (first.events.contains ("added 2 [3,4,5]")) << first.events.joinIntoString ("; ");
    // First and last position agree when the text occurs once; a double call would set them apart.
    EXPECT_EQ (second.events.joinIntoString ("; ").indexOf ("added 2"), second.events.joinIntoString ("; ").lastIndexOf ("added 2"));
    for (int i = 0; i < first.events.size(); ++i)
        EXPECT_TRUE (first.onMessageThread[(size_t) i]);
}

TEST (ArrangementManagerListener, WalkSkipsAListenerRemovedDuringIt)
{
    FakeArrangement a;
    struct Remover : public RecordingListener
    {
        ArrangementManagerListener* victim = nullptr;
        void arrangementReloaded() override
        {
            RecordingListener::arrangementReloaded();
            // Removes a listener while the arrangement is still walking its list. It goes through
            // getInstance(), so that has to be the arrangement both were added to.
            ArrangementManager::getInstance()->removeListener (victim);
        }
    };
    RecordingListener earlier;
    Remover later;
    later.victim = &earlier;
    a->addListener (&earlier);
    a->addListener (&later); // walked first
    a->notifyArrangementReloaded();
    EXPECT_EQ (later.events.size(), 1);
    // The victim was due after the remover, so a walk over a copy of the list would still have
    // called it.
    EXPECT_TRUE (earlier.events.isEmpty());
}

TEST (ArrangementManagerListener, DestroyedListenerLeavesTheArrangement)
{
    FakeArrangement a;
    {
        RecordingListener gone;
        a->addListener (&gone);
    }
    a->notifyArrangementReloaded(); // would call into the dead listener
    SUCCEED();
}
