#pragma once

// Small measurements on rendered audio.
#include <algorithm>
#include <cmath>
#include <vector>

namespace testing_support
{
// First frame in [from, to) whose magnitude passes the threshold, or -1.
inline int onsetIn (const std::vector<float>& x, int from, int to, float threshold)
{
    for (int i = std::max (0, from); i < std::min ((int) x.size(), to); ++i)
        if (std::abs (x[(size_t) i]) > threshold)
            return i;
    return -1;
}

// Frequency from the rising zero crossings in [from, to), each placed between
// its two samples.
inline double zeroCrossingFrequency (const std::vector<float>& x, int from, int to, double rate)
{
    double firstAt = -1.0, lastAt = -1.0;
    int count = 0;
    for (int i = std::max (1, from + 1); i < std::min ((int) x.size(), to); ++i)
        if (x[(size_t) i - 1] < 0.0f && x[(size_t) i] >= 0.0f)
        {
            const double at = i - 1 + x[(size_t) i - 1] / (double) (x[(size_t) i - 1] - x[(size_t) i]);
            if (count++ == 0)
                firstAt = at;
            lastAt = at;
        }
    return count > 1 ? (count - 1) / ((lastAt - firstAt) / rate) : 0.0;
}

// The largest difference between neighbouring samples.
inline float largestStep (const std::vector<float>& x)
{
    float worst = 0.0f;
    for (size_t i = 1; i < x.size(); ++i)
        worst = std::max (worst, std::abs (x[i] - x[i - 1]));
    return worst;
}
} // namespace testing_support
