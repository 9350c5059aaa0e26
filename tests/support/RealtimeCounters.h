#pragma once

// Counts what a real-time thread must never do: malloc-family calls (free
// included) and blocking mutex or condition waits, made by one thread between
// start and stop. The test executable replaces the C library's entry points
// with counting forwarders; other threads are not counted.
namespace testing_support
{
struct RealtimeCounts
{
    long allocations = 0;
    long blockingLocks = 0;
};

void startCountingOnThisThread();
RealtimeCounts stopCountingOnThisThread();
} // namespace testing_support
