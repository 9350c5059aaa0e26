#include "common/Settings.h"
#include "shell/UpdateChecker.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

TEST (UpdateChecker, VersionOrderAndFeedText)
{
    struct Case
    {
        const char* candidate;
        const char* current;
        bool newer;
    };
    const Case cases[] = {
        { "1.2.25", "1.2.24", true }, { "1.2.24", "1.2.24", false }, { "1.2.9", "1.2.24", false },
        { "1.10", "1.9.99", true },   { "2", "1.2.24", true },       { "1.2", "1.2.24", false },
        { "1.2.24.1", "1.2.24", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (UpdateChecker::isNewerVersion (c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;

    EXPECT_EQ (UpdateChecker::versionFromFeed ("1.3.0\nnotes follow"), "1.3.0");
    EXPECT_EQ (UpdateChecker::versionFromFeed ("  1.3.0 \r\n"), "1.3.0");
    EXPECT_EQ (UpdateChecker::versionFromFeed ("<html>"), "");
    EXPECT_EQ (UpdateChecker::versionFromFeed ("..."), "");
    EXPECT_EQ (UpdateChecker::versionFromFeed (""), "");
}

namespace
{
struct Reports
{
    juce::StringArray titles, messages;
};

class UpdateCheckerFeed : public ::testing::Test
{
protected:
    void SetUp() override { Settings::initSettings(); }
    void TearDown() override { Settings::shutdownSettings(); }

    std::unique_ptr<UpdateChecker> makeChecker (Reports& reports)
    {
        auto checker = std::make_unique<UpdateChecker>(); // its start-up check happens here
        checker->setReporter ([&reports] (const juce::String& title, const juce::String& message) {
            reports.titles.add (title);
            reports.messages.add (message);
        });
        return checker;
    }
};
} // namespace

TEST_F (UpdateCheckerFeed, NoFeedNoCheckAndTheManualCheckSaysSo)
{
    testing_support::LoopbackHttpServer server;
    Reports reports;
    auto checker = makeChecker (reports);
    EXPECT_FALSE (checker->isChecking());
    checkForUpdates();
    EXPECT_EQ (reports.titles, juce::StringArray ({ "Check for Updates" }));
    EXPECT_EQ (server.getNumRequests(), 0);
}

TEST_F (UpdateCheckerFeed, NewerVersionIsToldCurrentOneOnlyWhenAsked)
{
    testing_support::LoopbackHttpServer server;
    server.answerBody = "1.2.30\n";
    Settings::setUpdateFeedAddress (server.url ("/torvo/versions.txt"));

    Reports reports;
    auto checker = makeChecker (reports);
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return reports.titles.size() == 1; }, 10000));
    EXPECT_TRUE (reports.messages[0].contains ("Version 1.2.30")) << reports.messages[0];
    ASSERT_EQ (server.getNumRequests(), 1);
    EXPECT_EQ (server.getRequests()[0].method, "GET");
    EXPECT_EQ (server.getRequests()[0].path, "/torvo/versions.txt");

    // The same version as this one: the automatic check stays quiet, the manual one tells.
    server.answerBody = "1.2.24";
    checker.reset();
    reports = {};
    checker = makeChecker (reports);
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return server.getNumRequests() == 2 && ! checker->isChecking(); }, 10000));
    testing_support::drainMessages (50);
    EXPECT_TRUE (reports.titles.isEmpty());
    checker->checkNow (true);
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return reports.titles.size() == 1; }, 10000));
    EXPECT_TRUE (reports.messages[0].contains ("newest version")) << reports.messages[0];
}

TEST_F (UpdateCheckerFeed, AnAddressOffTheRulesIsNeverOpened)
{
    // Plain http to a host that is not loopback: refused before any connection.
    Settings::setUpdateFeedAddress ("http://updates.example/versions.txt");
    Reports reports;
    auto checker = makeChecker (reports);
    EXPECT_FALSE (checker->isChecking());
    checkForUpdates();
    EXPECT_FALSE (checker->isChecking());
    ASSERT_EQ (reports.titles.size(), 1);
    EXPECT_EQ (reports.titles[0], "Check for updates failed..");
}

TEST_F (UpdateCheckerFeed, ARedirectIsNotFollowedAndAFailedReadIsToldOnlyWhenAsked)
{
    testing_support::LoopbackHttpServer server;
    server.status = "302 Found";
    server.extraHeaders = "Location: " + server.url ("/elsewhere") + "\r\n";
    server.answerBody = "1.9.0";
    Settings::setUpdateFeedAddress (server.url ("/versions"));

    Reports reports;
    auto checker = makeChecker (reports);
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return server.getNumRequests() >= 1 && ! checker->isChecking(); }, 10000));
    testing_support::drainMessages (50);
    EXPECT_TRUE (reports.titles.isEmpty()) << "a redirect is no version list";
    EXPECT_EQ (server.getNumRequests(), 1) << "the redirect was followed";

    checker->checkNow (true);
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return reports.titles.size() == 1; }, 10000));
    EXPECT_EQ (reports.titles[0], "Check for updates failed..");
}

TEST_F (UpdateCheckerFeed, ASlowServerDoesNotHoldUpShutdown)
{
    testing_support::LoopbackHttpServer server;
    server.answerDelayMs = 8000;
    server.answerBody = "9.9.9";
    Settings::setUpdateFeedAddress (server.url ("/slow"));
    Reports reports;
    auto checker = makeChecker (reports);
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return server.getNumRequests() == 1; }, 5000));
    const auto start = juce::Time::getMillisecondCounter();
    checker.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 2000u);
    testing_support::drainMessages (50);
    EXPECT_TRUE (reports.titles.isEmpty());
}
