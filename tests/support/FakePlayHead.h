/*
 * Builds a new position from the public fields at each call, so a change made by the test shows at
 * the next getPosition.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace testing_support
{
// A play head whose position the test sets.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    double beat = 0.0, bpm = 120.0, seconds = 0.0;
    bool playing = true, recording = false, hasPosition = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        // An empty result, unlike a position at beat 0.
        if (! hasPosition)
            return {};
        PositionInfo info;
        // The fields are independent: for beat 8 at 120 BPM the test must itself set seconds to 4.
        info.setPpqPosition (beat);
        info.setBpm (bpm);
        info.setTimeInSeconds (seconds);
        info.setIsPlaying (playing);
        info.setIsRecording (recording);
        return info;
    }
};
} // namespace testing_support
