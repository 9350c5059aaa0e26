/*
 * Turns a song's pitch-class profile into a key. Audio blocks go through process() to the
 * profiler, then getKeyIndex() takes the profile and compares it with both templates at all twelve
 * roots. The tuning and the profiler's own key strengths are fetched but play no part in the
 * choice.
 */
#include "library/analysis/KeyDetector.h"

namespace
{
// Index 0 on the root; single precision as the choice is made in it.
constexpr std::array<float, 12> majorTemplate { { 1.6f, 0.0f, 0.4f, 0.0f, 1.0f, 0.6f, 0.0f, 1.4f, 0.0f, 0.3f, 0.0f, 0.6f } };
constexpr std::array<float, 12> minorTemplate { { 1.6f, 0.0f, 0.4f, 1.0f, 0.0f, 0.6f, 0.0f, 1.4f, 0.3f, 0.0f, 0.6f, 0.0f } };

constexpr const char* rootNames[] = { "A ", "A# ", "B ", "C ", "C# ", "D ", "D# ", "E ", "F ", "F# ", "G ", "G# " };
} // namespace

KeyDetector::KeyDetector (int numChannels)
{
    createKeyProfiler (profiler, 44100.0f, numChannels, 0.0f);
}

KeyDetector::KeyDetector (std::unique_ptr<KeyProfiler> p) : profiler (std::move (p)) {}

KeyDetector::~KeyDetector() = default;

int KeyDetector::process (const float* const* channels, int numFrames)
{
    return profiler != nullptr ? profiler->process (channels, numFrames) : -1;
}

int KeyDetector::getKeyIndex()
{
    std::array<float, 12> profile {};
    float tuning = 0.0f;
    std::array<float, KeyProfiler::numKeys> strengths {};
    if (profiler != nullptr)
        profiler->getResult (&tuning, profile.data(), strengths.data());
    // With no profiler the profile stays all zero, and the result is 0, the same index as A major.
    return matchKeyTemplates (profile);
}

std::array<float, 24> KeyDetector::templateScores (const std::array<float, 12>& p)
{
    std::array<float, 24> scores {};
    for (size_t r = 0; r < 12; ++r)
    {
        float major = 0.0f, minor = 0.0f;
        for (size_t j = 0; j < 12; ++j)
        {
            // Rotating the profile puts root r at template index 0: for r = 3 (C), j = 7 reads
            // p[10], G, the fifth.
            major += p[(r + j) % 12] * majorTemplate[j];
            minor += p[(r + j) % 12] * minorTemplate[j];
        }
        scores[r] = major;
        scores[r + 12] = minor;
    }
    return scores;
}

int KeyDetector::matchKeyTemplates (const std::array<float, 12>& p)
{
    const auto scores = templateScores (p);
    int best = 0;
    // Only a score above zero and above the best so far wins, so ties keep the lower index, major
    // before minor.
    float highest = 0.0f;
    for (int i = 0; i < 24; ++i)
        if (scores[(size_t) i] > highest)
        {
            best = i;
            highest = scores[(size_t) i];
        }
    return best;
}

juce::String KeyDetector::keyName (int keyIndex)
{
    // Index 14 gives 2, "B Min"; the second modulo keeps negative indexes inside the table.
    const int k = ((keyIndex % 12) + 12) % 12;
    return juce::String (rootNames[k]) + (keyIndex <= 11 ? "Maj" : "Min");
}
