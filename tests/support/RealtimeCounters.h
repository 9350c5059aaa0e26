#pragma once

// Counts what a real-time thread must never do: malloc-family calls (free
// included) and mutex locks that had to wait or condition waits, made by one
// thread between start and stop. A mutex lock taken at once (nobody held it)
// is counted apart: the framework's graph locks each node around its render. The test executable replaces the C library's entry points
// with counting forwarders; other threads are not counted.
namespace testing_support
{
struct RealtimeCounts
{
    long allocations = 0;
    long blockingLocks = 0;
    long uncontendedLocks = 0;
};

// False in a sanitizer build, whose allocator cannot be replaced.
bool realtimeCountingAvailable();
void startCountingOnThisThread();
RealtimeCounts stopCountingOnThisThread();
} // namespace testing_support

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace testing_support
{
// A stand-in audio thread: calls renderBlock about every half millisecond until
// stopped, counting from the fifth block on (the first may warm caches up).
class CountingRenderThread
{
public:
    explicit CountingRenderThread (std::function<void()> renderBlock)
        : thread ([this, render = std::move (renderBlock)] {
              bool countingNow = false;
              while (! done.load())
              {
                  if (! countingNow && blocks.load() == 4)
                  {
                      startCountingOnThisThread();
                      countingNow = true;
                  }
                  render();
                  ++blocks;
                  std::this_thread::sleep_for (std::chrono::microseconds (500));
              }
              counts = stopCountingOnThisThread();
          })
    {
    }
    ~CountingRenderThread() { stop(); }

    // Stops the thread and returns what it counted.
    RealtimeCounts stop()
    {
        done = true;
        if (thread.joinable())
            thread.join();
        return counts;
    }
    int getBlocks() const { return blocks.load(); }

private:
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    RealtimeCounts counts;
    std::thread thread;
};
} // namespace testing_support
