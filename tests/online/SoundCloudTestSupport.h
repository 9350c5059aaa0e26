#pragma once

// Shared set-up of the SoundCloud tests: the service pointed at a loopback
// server, an in-memory secret store, settings in the test's home.
#include "common/SecretStore.h"
#include "common/Settings.h"
#include "online/soundcloud.h"
#include "shell/WebMessage.h"
#include "shell/WebMessenger.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace testing_support
{
struct RecordingMessenger : public WebMessenger
{
    std::vector<juce::String> replies;
    void webMessageReceived (WebMessage* m) override { replies.push_back (m->getResponseData().toString()); }
};

class SoundCloudFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Settings::initSettings();
        SecretStore::use (SecretStore::createMemoryStore());
        soundcloud::setAccessToken ({}, {}, 0);
    }
    void TearDown() override
    {
        soundcloud::setAccessToken ({}, {}, 0);
        Settings::shutdownSettings();
    }
    static void pointAt (const juce::String& host)
    {
        Settings::setSoundCloudApiHost (host);
        Settings::setSoundCloudClientId ("0123456789abcdef0123456789abcdef");
        soundcloud::setClientSecret ("fedcba9876543210fedcba9876543210");
    }
};
} // namespace testing_support
