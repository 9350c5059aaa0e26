#include "timebase/TempoArithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
tempo::Points mapOf (std::initializer_list<std::pair<double, double>> beatsAndBpms)
{
    tempo::Points points;
    for (auto [beat, bpm] : beatsAndBpms)
        points.push_back ({ beat, 0.0, bpm });
    tempo::rebuildTimes (points, 0);
    return points;
}
} // namespace

TEST (TempoArithmetic, Conversions)
{
    const auto constant = mapOf ({ { 0.0, 120.0 } });
    const auto ramp = mapOf ({ { 0.0, 120.0 }, { 4.0, 60.0 } }); // 120 to 60 BPM over 4 beats
    const auto lateStart = mapOf ({ { 8.0, 60.0 } });

    struct Case { const tempo::Points* map; const char* what; double beat, time, bpm; };
    const Case cases[] = {
        { &constant, "constant", 2.0, 1.0, 120.0 },
        { &constant, "constant", 1.0, 0.5, 120.0 },
        { &ramp, "ramp", 4.0, 3.0, 60.0 },             // (0.5 + 1.0) / 2 x 4
        { &ramp, "ramp", 2.0, 1.25, 80.0 },            // 60 / 0.75; (0.5 + 0.75) / 2 x 2
        { &ramp, "ramp", 3.0, 2.0625, 60.0 / 0.875 },  // 3 x (0.5 + 0.875) / 2
        { &ramp, "after the ramp", 5.0, 4.0, 60.0 },   // 4 + 1.0 / 60 x 60
        { &lateStart, "before a late first point", 4.0, 4.0, 60.0 },
        { &lateStart, "late first point", 8.0, 8.0, 60.0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (tempo::beatToTime (*c.map, c.beat), c.time, 1e-12) << c.what << " beat " << c.beat;
        EXPECT_NEAR (tempo::timeToBeat (*c.map, c.time), c.beat, 1e-12) << c.what << " time " << c.time;
        EXPECT_NEAR (tempo::tempoAt (*c.map, c.beat), c.bpm, 1e-12) << c.what << " beat " << c.beat;
    }

    // At or below zero, and not a number.
    for (const auto* map : { &constant, &ramp, &lateStart })
    {
        EXPECT_EQ (tempo::beatToTime (*map, -1.0), 0.0);
        EXPECT_EQ (tempo::beatToTime (*map, 0.0), 0.0);
        EXPECT_EQ (tempo::timeToBeat (*map, -3.0), 0.0);
        EXPECT_EQ (tempo::timeToBeat (*map, std::nan ("")), 0.0);
        EXPECT_EQ (tempo::tempoAt (*map, -1.0), 120.0);
    }
    EXPECT_EQ (tempo::tempoAt ({}, 3.0), 120.0);
    EXPECT_EQ (tempo::beatToTime ({}, 4.0), 2.0);
}

TEST (TempoArithmetic, RampEdits)
{
    auto points = mapOf ({ { 0.0, 120.0 }, { 4.0, 100.0 }, { 8.0, 90.0 }, { 12.0, 80.0 } });

    // A ramp starting on an existing point replaces it; points inside go; a point at its end is replaced.
    ASSERT_TRUE (tempo::setRamp (points, 4.0, 60.0, 12.0, 70.0));
    ASSERT_EQ (points.size(), 3u);
    EXPECT_EQ (points[1].beat, 4.0);
    EXPECT_EQ (points[1].bpm, 60.0);
    EXPECT_EQ (points[2].beat, 12.0);
    EXPECT_EQ (points[2].bpm, 70.0);
    EXPECT_NEAR (points[1].time, tempo::rampSeconds (0, 120, 4, 60), 1e-12);
    EXPECT_NEAR (points[2].time, points[1].time + tempo::rampSeconds (4, 60, 12, 70), 1e-12);

    // Reversed ramps and tempos that are not positive numbers change nothing.
    const auto before = points;
    EXPECT_FALSE (tempo::setRamp (points, 8.0, 100.0, 4.0, 100.0));
    EXPECT_FALSE (tempo::setRamp (points, 0.0, 0.0, 4.0, 100.0));
    EXPECT_FALSE (tempo::setRamp (points, 0.0, 100.0, 4.0, -5.0));
    EXPECT_FALSE (tempo::setPoint (points, 2.0, std::nan ("")));
    EXPECT_FALSE (tempo::setPoint (points, INFINITY, 100.0));
    ASSERT_EQ (points.size(), before.size());
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ (points[i].bpm, before[i].bpm);

    // A point between two others takes its time from the one before it.
    ASSERT_TRUE (tempo::setPoint (points, 6.0, 65.0));
    ASSERT_EQ (points.size(), 4u);
    EXPECT_NEAR (points[2].time, points[1].time + tempo::rampSeconds (4, 60, 6, 65), 1e-12);
    EXPECT_NEAR (points[3].time, points[2].time + tempo::rampSeconds (6, 65, 12, 70), 1e-12);
}

// Two tempos a hair apart: the textbook root of the ramp's quadratic cancels
// to a few correct digits here, the form used keeps the beat exact.
TEST (TempoArithmetic, NearlyEqualTemposGiveExactBeats)
{
    const double tempos[][2] = { { 120.0, 120.0 + 1e-9 }, { 128.0, 128.0 - 1e-7 }, { 90.0, 90.000001 }, { 174.0, 173.99999 } };
    for (const auto& t : tempos)
    {
        const auto map = mapOf ({ { 0.0, t[0] }, { 2000.0, t[1] } });
        for (double beat : { 0.001, 1.0, 333.3, 1000.0, 1999.999, 2000.0 })
            EXPECT_NEAR (tempo::timeToBeat (map, tempo::beatToTime (map, beat)), beat, 1e-9) << t[0] << " -> " << t[1];
    }
}

// Over random maps, time-to-beat undoes beat-to-time across ramps, at point
// boundaries and beyond the last point, and time grows with the beat.
TEST (TempoArithmetic, RoundTripOverRandomMaps)
{
    std::mt19937 random (20240611);
    std::uniform_real_distribution<double> bpm (60.0, 180.0), gap (0.001, 64.0), unit (0.0, 1.0);

    for (int map = 0; map < 300; ++map)
    {
        tempo::Points points;
        double beat = 0.0;
        const int n = 1 + (int) (unit (random) * 40);
        for (int i = 0; i < n; ++i)
        {
            double b = bpm (random);
            const double kind = unit (random);
            if (i > 0 && kind < 0.2)
                b = points.back().bpm; // flat segment
            else if (i > 0 && kind < 0.4)
                b = points.back().bpm * (1.0 + (unit (random) - 0.5) * 1e-10); // nearly flat
            ASSERT_TRUE (tempo::setPoint (points, beat, b));
            beat += gap (random);
        }

        std::vector<double> beats;
        for (const auto& p : points)
            beats.push_back (p.beat);
        for (int i = 0; i < 60; ++i)
            beats.push_back (unit (random) * (beat + 100.0));

        double lastTime = -1.0;
        std::sort (beats.begin(), beats.end());
        for (double b : beats)
        {
            const double t = tempo::beatToTime (points, b);
            EXPECT_NEAR (tempo::timeToBeat (points, t), b, 1e-9) << "map " << map << " beat " << b;
            EXPECT_GE (t, lastTime) << "map " << map << " beat " << b;
            lastTime = t;
        }
        // Each point's time is where the ramp before it arrives.
        for (size_t i = 1; i < points.size(); ++i)
            EXPECT_NEAR (tempo::beatToTime (points, std::nextafter (points[i].beat, 0.0)), points[i].time, 1e-9);
    }
}
