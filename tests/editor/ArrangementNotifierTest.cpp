/*
 * Registers controllers with the relay that reports arrangement changes, and checks that the relay
 * goes with its last controller and comes back with the next. Fade choices travel the other way,
 * from the timeline through the relay to the mix control listeners. Both directions use posted
 * messages, so the tests drain the loop before they look at a result.
 */
#include "editor/ArrangementNotifier.h"
#include "mix/EditTestSupport.h"

namespace
{
// Writes each callback and its arguments as one line, so that a single comparison covers kind,
// values and order.
struct RecordingController : public ArrangementNotifier::Controller
{
    void songChanged (int i) override { calls.add ("song " + juce::String (i)); }
    void mixesChanged (int i) override { calls.add ("mixes " + juce::String (i)); }
    void automationChanged (int i, int t) override { calls.add ("automation " + juce::String (i) + " " + juce::String (t)); }
    void trackReset (int i) override { calls.add ("reset " + juce::String (i)); }
    void arrangementReloaded() override { calls.add ("reloaded"); }
    juce::StringArray calls;
};
} // namespace

class ArrangementNotifierTest : public edit_testing::SessionTest
{
};

TEST_F (ArrangementNotifierTest, TheLastControllerDeletesTheRelayAndTheNextOneMakesANewOne)
{
    RecordingController a, b;
    ArrangementNotifier::addController (&a);
    // A null controller is not counted: two remain after three calls.
    ArrangementNotifier::addController (nullptr);
    ArrangementNotifier::addController (&b);
    EXPECT_EQ (ArrangementNotifier::getNumControllers(), 2);
    arrangement->notifyAutomationChanged (-1, 0);
    testing_support::drainMessages (30);
    EXPECT_EQ (a.calls, juce::StringArray ("automation -1 0"));
    EXPECT_EQ (b.calls, a.calls);

    ArrangementNotifier::removeController (&a);
    ArrangementNotifier::removeController (&b);
    // This accessor is used because it does not make a relay just by asking for it.
    EXPECT_EQ (ArrangementNotifier::getInstanceWithoutCreating(), nullptr);

    ArrangementNotifier::addController (&a);
    arrangement->notifyArrangementReloaded();
    testing_support::drainMessages (30);
    // The recorder still holds the line from the first relay, so only the last one is looked at.
    EXPECT_EQ (a.calls[a.calls.size() - 1], "reloaded");
    ArrangementNotifier::removeController (&a);
}


// The timeline's controllers all leave when the view is made again, which
// deletes the relay: fade choices made on the new view must still become undo steps.
TEST_F (ArrangementNotifierTest, FadeChoicesStillReachTheDocumentAfterTheRelayIsMadeAgain)
{
    addToPlaylist (0, addLibrarySongs (2));
    // The document registers once, before the relay is deleted, and not again; the fade choice
    // below reaches it only if the registration outlives the relay.
    ArrangementNotifier::addMixControlListener (document.get());
    {
        RecordingController firstView;
        ArrangementNotifier::addController (&firstView);
        ArrangementNotifier::removeController (&firstView);
    }
    ASSERT_EQ (ArrangementNotifier::getInstanceWithoutCreating(), nullptr);

    RecordingController secondView;
    ArrangementNotifier::addController (&secondView);
    // The type must differ from the present one (4 if it is 3, otherwise 3), or neither the change
    // nor the undo could be seen.
    const int type = arrangement->getMixSettings (0).fadeOutType == 3 ? 4 : 3;
    ArrangementNotifier::sendMixControlMessage (0, true, type);
    testing_support::drainMessages (30);
    EXPECT_EQ (arrangement->getMixSettings (0).fadeOutType, type);
    EXPECT_TRUE (undoText().endsWith ("Change")) << undoText();
    EXPECT_TRUE (undo());
    EXPECT_NE (arrangement->getMixSettings (0).fadeOutType, type);

    // The recorder is a local registered by address, so it has to leave before it goes out of
    // scope.
    ArrangementNotifier::removeController (&secondView);
    ArrangementNotifier::removeMixControlListener (document.get());
}
