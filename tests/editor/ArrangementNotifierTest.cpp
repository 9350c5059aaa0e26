#include "editor/ArrangementNotifier.h"
#include "mix/EditTestSupport.h"

namespace
{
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
    ArrangementNotifier::addController (nullptr);
    ArrangementNotifier::addController (&b);
    EXPECT_EQ (ArrangementNotifier::getNumControllers(), 2);
    arrangement->notifyAutomationChanged (-1, 0);
    testing_support::drainMessages (30);
    EXPECT_EQ (a.calls, juce::StringArray ("automation -1 0"));
    EXPECT_EQ (b.calls, a.calls);

    ArrangementNotifier::removeController (&a);
    ArrangementNotifier::removeController (&b);
    EXPECT_EQ (ArrangementNotifier::getInstanceWithoutCreating(), nullptr);

    ArrangementNotifier::addController (&a);
    arrangement->notifyArrangementReloaded();
    testing_support::drainMessages (30);
    EXPECT_EQ (a.calls[a.calls.size() - 1], "reloaded");
    ArrangementNotifier::removeController (&a);
}

