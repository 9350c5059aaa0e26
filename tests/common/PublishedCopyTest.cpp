/*
 * Lets three reader threads run against one publishing thread, with values built so that any
 * mixture of two generations shows.
 */
#include "common/PublishedCopy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Readers on other threads only ever see a whole published value, also when the
// writer's values change size (and so reallocate) on every publish.
TEST (PublishedCopy, ReadersNeverSeeAHalfWrittenValue)
{
    PublishedCopy<std::vector<int>> published (std::vector<int> (3, 0));
    std::atomic<bool> stop { false };
    std::atomic<long> torn { 0 }, reads { 0 };

    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back ([&] {
            while (! stop.load())
            {
                // In generation g each element equals g and the size is 3 + g % 50, so generation
                // 52 holds five times 52. The initial three zeros fit the same rule.
                const bool whole = published.read ([] (const std::vector<int>& v) {
                    for (int x : v)
                        if (x != v.front() || (int) v.size() != 3 + v.front() % 50)
                            return false;
                    return true;
                });
                if (! whole)
                    ++torn;
                ++reads;
            }
        });

    for (int generation = 1; generation < 20000; ++generation)
        published.publish (std::vector<int> ((size_t) (3 + generation % 50), generation));
    // Publishing may finish before the readers have got going, so at least 1000 reads are awaited
    // before they are stopped.
    while (reads.load() < 1000)
        std::this_thread::yield();
    stop = true;
    for (auto& t : readers)
        t.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (published.read ([] (const std::vector<int>& v) { return v.front(); }), 19999);
}
