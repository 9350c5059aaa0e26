/*
 * Checks the text messages that carry list actions from a broadcaster to its listeners. A send
 * becomes one line of integers separated by blanks, a code from 0 to 9 and then the arguments, and
 * the listener turns that line back into a callback. The sending half and the reading half are
 * tested apart, each against literal texts, so a change of format on both sides at once still
 * fails. Messages arrive asynchronously, so tests that send run the message loop before they look
 * at results.
 */
#include "common/ListViewActionBroadcaster.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// Records every callback as one line.
struct RecordingListener : public ListViewActionListener
{
    std::vector<juce::String> calls;

    // Brackets keep an empty list visible: { 7, 8 } gives "[7,8]" and {} gives "[]".
    static juce::String join (const juce::Array<int>& ids)
    {
        juce::StringArray s;
        for (int id : ids)
            s.add (juce::String (id));
        return "[" + s.joinIntoString (",") + "]";
    }
    void listSelectionChanged (int t, const juce::Array<int>& ids) override { calls.push_back ("selection " + juce::String (t) + " " + join (ids)); }
    void previewSongRequested (int t, int id) override { calls.push_back ("preview " + juce::String (t) + " " + juce::String (id)); }
    void songAnalyzed (int s, int id) override { calls.push_back ("analyzed " + juce::String (s) + " " + juce::String (id)); }
    void songAnalysisFailed (int s) override { calls.push_back ("failed " + juce::String (s)); }
    void songAnalysisProgress (int s, int id, int p) override { calls.push_back ("progress " + juce::String (s) + " " + juce::String (id) + " " + juce::String (p)); }
    void songsAddedToList (int t, int at, const juce::Array<int>& ids) override { calls.push_back ("added " + juce::String (t) + " " + juce::String (at) + " " + join (ids)); }
    void songsMovedInList (int t, const juce::Array<int>& order) override { calls.push_back ("moved " + juce::String (t) + " " + join (order)); }
    void songsRemovedFromList (int t, const juce::Array<int>& ids) override { calls.push_back ("removed " + juce::String (t) + " " + join (ids)); }
    void copyTemposRequested (int t, const juce::Array<int>& rows) override { calls.push_back ("tempos " + juce::String (t) + " " + join (rows)); }
    void hintSongChanged (int t, int clip) override { calls.push_back ("hint " + juce::String (t) + " " + juce::String (clip)); }
};

// Captures the texts a broadcaster posts.
struct TextCatcher : public juce::ActionListener
{
    juce::StringArray texts;
    void actionListenerCallback (const juce::String& message) override { texts.add (message); }
};
} // namespace

// Pins the exact text of each send, in sending order.
TEST (ListViewAction, TextsOfEverySender)
{
    ListViewActionBroadcaster broadcaster;
    TextCatcher catcher;
    broadcaster.addActionListener (&catcher);

    broadcaster.sendSongsAdded (0, 3, { 7, 8 });
    broadcaster.sendSongsRemoved (1, { 4, -2 });
    broadcaster.sendSongsMoved (0, { 2, 0, 1 });
    broadcaster.sendCopyTempos (0, { 5 });
    broadcaster.sendPreviewSong (2, 17);
    broadcaster.sendSelectionChanged (1, {});
    broadcaster.sendSongAnalyzed (256, 12);
    broadcaster.sendAnalysisFailed (256);
    broadcaster.sendAnalysisProgress (256, 12, 40);
    // A clip or position of -1 goes out as unsigned 32-bit, 4294967295, whereas the id -2 in the
    // removal above keeps its minus sign. The reader has to accept both forms.
    broadcaster.sendHintSongChanged (0, -1);
    // With no ids the text ends after the position, without a trailing blank, which would read
    // back as an extra token.
    broadcaster.sendSongsAdded (0, -1, {});

    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return catcher.texts.size() == 11; }));
    const juce::StringArray expected { "0 0 3 7 8", "1 1 4 -2", "2 0 2 0 1", "3 0 5", "4 2 17", "5 1", "6 256 12",
                                       "7 256", "8 256 12 40", "9 0 4294967295", "0 0 4294967295" };
    EXPECT_EQ (catcher.texts, expected);
    broadcaster.removeActionListener (&catcher);
}

// Feeds texts straight into the listener's callback, so no message loop is needed. A null
// expectation means that the code lies outside 0 to 9 and no callback may run.
TEST (ListViewAction, ReadingDispatchesByCode)
{
    const std::pair<const char*, const char*> cases[] = {
        { "0 0 3 7 8", "added 0 3 [7,8]" },
        { "1 1 4 -2", "removed 1 [4,-2]" },
        { "2 0 2 0 1", "moved 0 [2,0,1]" },
        { "3 0 5", "tempos 0 [5]" },
        { "4 1 17 99", "preview 1 17" },            // extra tokens ignored
        { "5 1", "selection 1 []" },                // an empty list
        { "6 256 12", "analyzed 256 12" },
        { "7 256", "failed 256" },
        { "8 256 12 40", "progress 256 12 40" },
        { "9 0 4294967295", "hint 0 -1" },          // wraps around
        { "1 1 3  5", "removed 1 [3,0,5]" },        // two blanks: an empty token reads 0
        { "", "added 0 0 []" },                     // no tokens at all
        { "8 256", "progress 256 0 0" },            // missing arguments read 0
        { "1 1 x7 -", "removed 1 [0,0]" },          // no digits read 0
        { "5\t2\r\n9", "selection 2 [0,9]" }, // CR and LF are two separators
        { "-1 1 2", nullptr },
        { "10 1 2", nullptr },
    };
    for (auto [text, expected] : cases)
    {
        // A fresh listener for each text lets the size check below prove that exactly one callback
        // ran.
        RecordingListener listener;
        listener.actionListenerCallback (text);
        if (expected == nullptr)
            EXPECT_TRUE (listener.calls.empty()) << text;
        else
        {
            ASSERT_EQ (listener.calls.size(), 1u) << text;
            EXPECT_EQ (listener.calls.front(), expected) << text;
        }
    }
}

// Reading skips leading blanks, takes one optional minus and stops at the first character that is
// no digit: "12ab" gives 12, and "--3" gives 0 because the second minus ends it. Values wrap
// modulo 2^32, so 4294967295 becomes -1, 4294967296 becomes 0 and 2147483648 becomes the lowest
// int.
TEST (ListViewAction, IntegerReading)
{
    const std::pair<const char*, int> cases[] = {
        { "0", 0 }, { "42", 42 }, { "-42", -42 }, { "  7", 7 }, { "12ab", 12 }, { "", 0 }, { "-", 0 },
        { "4294967295", -1 }, { "4294967296", 0 }, { "2147483648", (int) 0x80000000u }, { "--3", 0 },
    };
    for (auto [text, value] : cases)
        EXPECT_EQ (ListViewAction::readInteger (juce::String (text).getCharPointer()), value) << text;
}

TEST (ListViewAction, DeliveredToEveryListenerNewestFirstUntilRemoved)
{
    ListViewActionBroadcaster broadcaster;
    juce::Array<RecordingListener*> order;
    // Both listeners append themselves to one shared array, so the array shows who was called
    // first.
    struct Noting : RecordingListener
    {
        juce::Array<RecordingListener*>* order = nullptr;
        void songAnalysisFailed (int) override { order->add (this); }
    } a, b;
    // The pointers must be set before anything is sent, because the callback uses them without a
    // null check.
    a.order = b.order = &order;
    broadcaster.addListener (&a);
    broadcaster.addListener (&b);
    broadcaster.addListener (nullptr); // ignored
    broadcaster.sendAnalysisFailed (256);
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return order.size() == 2; }));
    EXPECT_EQ (order[0], &b);
    EXPECT_EQ (order[1], &a);

    // A copy posted before its listener is removed is dropped.
    broadcaster.sendAnalysisFailed (256);
    broadcaster.removeListener (&a);
    // A message that must not arrive cannot be waited for, so whatever is pending is run and the
    // total is checked afterwards: two entries from the first send and one from the second.
    testing_support::drainMessages();
    EXPECT_EQ (order.size(), 3);
    EXPECT_EQ (order[2], &b);
    // The listeners are declared after the broadcaster and so are destroyed before it; both have
    // been taken off by then.
    broadcaster.removeListener (&b);
}

TEST (ListViewAction, SendingFromAnotherThreadArrivesOnTheMessageThread)
{
    ListViewActionBroadcaster broadcaster;
    struct ThreadCheck : RecordingListener
    {
        bool onMessageThread = false;
        // Starts at a value other than the 31 that is sent, so it also serves as the sign of
        // arrival.
        int id = -1;
        void songAnalyzed (int, int songId) override
        {
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            id = songId;
        }
    } listener;
    broadcaster.addListener (&listener);
    std::thread worker ([&] { broadcaster.sendSongAnalyzed (256, 31); });
    // The worker has ended before the message loop runs, and the callback runs inside that loop on
    // the test's own thread, so the listener's fields need no lock.
    worker.join();
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return listener.id == 31; }));
    EXPECT_TRUE (listener.onMessageThread);
    broadcaster.removeListener (&listener);
}
