// Time per request through the web queue (post to reply on the message
// thread) beside the same juce::URL POST made directly, against a loopback
// server in this process. The difference is the queue's own cost.
#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "shell/WebMessage.h"
#include "shell/WebMessenger.h"
#include "support/LoopbackHttpServer.h"

namespace
{
testing_support::LoopbackHttpServer& server()
{
    static testing_support::LoopbackHttpServer s;
    return s;
}

juce::URL requestUrl()
{
    return juce::URL (server().url ("/token")).withParameter ("client_id", "torvo").withParameter ("code", "1234");
}

struct Counter : public WebMessenger
{
    int received = 0;
    void webMessageReceived (WebMessage*) override { ++received; }
};
} // namespace

static void BM_WebRequestDirect (benchmark::State& state)
{
    const auto url = requestUrl();
    for (auto _ : state)
    {
        auto stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)
                                                 .withConnectionTimeoutMs (30000)
                                                 .withNumRedirectsToFollow (0));
        juce::MemoryBlock reply;
        if (stream != nullptr)
            stream->readIntoMemoryBlock (reply);
        benchmark::DoNotOptimize (reply.getSize());
    }
}
BENCHMARK (BM_WebRequestDirect)->Unit (benchmark::kMillisecond)->Iterations (100);

static void BM_WebRequestThroughQueue (benchmark::State& state)
{
    const auto url = requestUrl();
    Counter counter;
    for (auto _ : state)
    {
        const int before = counter.received;
        WebMessage::post (url, &counter);
        while (counter.received == before)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
}
BENCHMARK (BM_WebRequestThroughQueue)->Unit (benchmark::kMillisecond)->Iterations (100);
