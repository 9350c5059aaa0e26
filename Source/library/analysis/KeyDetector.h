#pragma once

#include "library/analysis/KeyProfiler.h"

#include <juce_core/juce_core.h>

#include <array>

// The key pass's detector: feeds a song to the key profiler and chooses the key
// from its 12-value pitch-class profile by the fixed major and minor templates.
// Key indexes: 0-11 the major keys, 12-23 the minor keys, roots A, A#, ... G#.
class KeyDetector
{
public:
    explicit KeyDetector (int numChannels);
    // With a given profiler (tests).
    explicit KeyDetector (std::unique_ptr<KeyProfiler> profiler);
    virtual ~KeyDetector();

    // One block, one array per channel; non-zero stops the pass (also when the
    // profiler could not be created).
    int process (const float* const* channels, int numFrames);
    // The key of what was fed: 0-23.
    int getKeyIndex();

    static int matchKeyTemplates (const std::array<float, 12>& profile);
    // Each key's template score for a profile, in key index order.
    static std::array<float, 24> templateScores (const std::array<float, 12>& profile);
    // "A Maj" ... "G# Min".
    static juce::String keyName (int keyIndex);

private:
    std::unique_ptr<KeyProfiler> profiler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyDetector)
};
