/*
 * Checks how the shared view state tells its listeners about changes of view mode and of master
 * track visibility. A setter compares the new value with the old one and, on a real change, posts
 * a notice that reaches listeners only when the message loop runs. Each notice carries the id of
 * whoever made the change, so a listener can pass over its own. The state is a single instance
 * shared by the tests, so they allow for what ran before and unregister their listeners.
 */
#include "shell/ApplicationView.h"
#include "shell/AppViewUpdater.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Being an updater gives it a source id of its own; being a listener lets it receive notices. Both
// callbacks go through record.
struct Recorder : public AppViewChangeListener, public AppViewUpdater
{
    std::vector<std::pair<int, int>> got; // kind, source id
    // Notices from other sources only, whereas got also holds its own.
    int followed = 0;
    void viewModeChanged (int source) override { record (viewModeKind, source); }
    void masterTrackVisibilityChanged (int source) override { record (masterTrackKind, source); }
    void record (int kind, int source)
    {
        got.emplace_back (kind, source);
        if (source != sourceId) // the convention: skip one's own changes
            ++followed;
    }
};
} // namespace

TEST (ApplicationView, AnnouncesOnlyChangesAndLater)
{
    auto* view = ApplicationView::getInstance();
    ASSERT_NE (view, nullptr);
    // A mode of -1 means none was set yet; the first step below counts on it to see mode 0 as a
    // change.
    if (view->getViewMode() != -1 || view->isMasterTrackVisible())
        GTEST_SKIP() << "needs a fresh registry (one test per process, as the suite runs)";

    Recorder r;
    view->addListener (&r);
    // If this registered it twice, a step expecting 1 announcement would see 2.
    view->addListener (&r); // once only
    view->addListener (nullptr);

    struct Step
    {
        const char* what;
        std::function<void()> act;
        int announcements;
    };
    // The order matters, as each step starts from the state the one before left. In mode 0 the
    // index plays no part, so passing 5 instead of -1 announces nothing; in mode 1 going from 3 to
    // 4 does.
    const Step steps[] = {
        { "first mode 0 announces (mode was not set)", [&] { view->setViewMode (0, -1, 7); }, 1 },
        { "same mode again: nothing", [&] { view->setViewMode (0, 5, 7); }, 0 },
        { "mode 1 with a new index", [&] { view->setViewMode (1, 3, 7); }, 1 },
        { "mode 1 with another index", [&] { view->setViewMode (1, 4, 7); }, 1 },
        { "mode 1 with the same index", [&] { view->setViewMode (1, 4, 7); }, 0 },
        { "master track shown", [&] { view->setMasterTrackVisible (true, 7); }, 1 },
        { "master track shown again", [&] { view->setMasterTrackVisible (true, 7); }, 0 },
    };
    for (const auto& step : steps)
    {
        // Cleared for each step, so the counts do not add up across steps.
        r.got.clear();
        step.act();
        EXPECT_TRUE (r.got.empty()) << step.what << ": delivered inside the setter";
        testing_support::drainMessages (30);
        EXPECT_EQ ((int) r.got.size(), step.announcements) << step.what;
    }
    EXPECT_TRUE (view->isSongFocusView());
    EXPECT_EQ (view->getFocusSongIndex(), 4);
    EXPECT_TRUE (view->isMasterTrackVisible());

    view->setViewMode (0, 9, 7);
    EXPECT_EQ (view->getFocusSongIndex(), 4) << "mode 0 leaves the focus index";
    view->removeListener (&r);
}

TEST (ApplicationView, OwnChangesSkippedDeletedListenerGetsNothing)
{
    auto* view = ApplicationView::getInstance();
    Recorder maker, follower, unregistered;
    // Held by pointer so that it can be destroyed between the setter and the delivery.
    auto doomed = std::make_unique<Recorder>();
    EXPECT_NE (maker.getSourceId(), follower.getSourceId());

    for (auto* l : { &maker, &follower, &unregistered, doomed.get() })
        view->addListener (l);

    const bool shown = ! view->isMasterTrackVisible(); // a change, whatever ran before
    view->setMasterTrackVisible (shown, maker.getSourceId());
    view->removeListener (&unregistered); // after the post: still delivered
    view->removeListener (doomed.get());
    doomed.reset(); // before delivery: dropped by the framework
    testing_support::drainMessages (30);

    // The maker does get its own notice; leaving it out is up to the listener, which is why
    // followed stays 0.
    ASSERT_EQ (maker.got.size(), 1u);
    EXPECT_EQ (maker.got[0], std::make_pair ((int) AppViewChangeListener::masterTrackKind, maker.getSourceId()));
    EXPECT_EQ (maker.followed, 0);
    EXPECT_EQ (follower.followed, 1);
    EXPECT_EQ (unregistered.got.size(), 1u);

    // Flipping back is a real change again, so a notice does go out to those still registered.
    view->setMasterTrackVisible (! shown, maker.getSourceId());
    testing_support::drainMessages (30);
    EXPECT_EQ (unregistered.got.size(), 1u) << "nothing after it unregistered";
    // The view outlives these locals, so both must be taken off its list before they are
    // destroyed.
    view->removeListener (&maker);
    view->removeListener (&follower);
}
