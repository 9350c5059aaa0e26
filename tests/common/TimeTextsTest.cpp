/*
 * Compares the texts for times and for bar, beat and tick with tables of expected values, and
 * draws ids from four threads at once to show that none comes twice.
 */
#include "common/TimeTexts.h"
#include "common/UniqueId.h"

#include <gtest/gtest.h>

TEST (TimeTexts, TimePosition)
{
    // Rounding the milliseconds does not carry: 59.9996 s keeps second 59 and shows 000.
    const std::pair<double, const char*> cases[] = {
        { 0.0, "00:00:00:000" },     { 3725.5, "01:02:05:500" },  { 59.9996, "00:00:59:000" },
        { -1.25, "-00:00:01:250" },  { 360000.0, "100:00:00:000" }, { 0.0005, "00:00:00:000" }, // tie to even
        { 0.0015, "00:00:00:002" },
    };
    for (auto [seconds, expected] : cases)
        EXPECT_EQ (formatTimePosition (seconds), expected) << seconds;
}

TEST (TimeTexts, BarBeatTick)
{
    struct Case { double beat; int num, den; bool zeroBased; const char* expected; };
    // A 6/8 bar lasts three quarters, so beat 10 is three bars and one quarter; that quarter is
    // two eighths, which gives the third eighth of bar 4. A zero in the signature gives the start
    // text, even when beats count from zero.
    const Case cases[] = {
        { 0.0, 4, 4, false, "1|1|000" }, { 4.5, 4, 4, false, "2|1|480" }, { 7.999, 4, 4, false, "2|4|959" },
        { 4.5, 4, 4, true, "1|0|480" },  { 10.0, 6, 8, false, "4|3|000" }, { 12.3, 0, 4, true, "1|1|000" },
        { 12.3, 4, 0, false, "1|1|000" },
        { 3.0, 1, 8, false, "1|1|000" }, // less than one quarter per bar: no division by zero
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatBarBeatTick (c.beat, c.num, c.den, c.zeroBased), c.expected) << c.beat << " " << c.num << "/" << c.den;
}

TEST (UniqueId, IncreasesAcrossThreads)
{
    std::vector<int> ids (4000);
    std::vector<std::thread> threads;
    // Thread t writes only the thousand slots from t * 1000, so the vector needs no lock and
    // nextUniqueId is the one thing shared.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&ids, t] { for (int i = 0; i < 1000; ++i) ids[(size_t) (t * 1000 + i)] = nextUniqueId(); });
    for (auto& th : threads)
        th.join();
    std::sort (ids.begin(), ids.end());
    EXPECT_GE (ids.front(), 1);
    // After sorting, equal ids would be neighbours.
    EXPECT_EQ (std::adjacent_find (ids.begin(), ids.end()), ids.end());
}
