/*
 * Answers a BeatTracker's callers from values the test has put in public fields, and logs the
 * calls that would drive a real tracker. process, setTempo and retrack record their input and
 * return a value but leave marks and tempos alone, so a test that wants a changed grid after a
 * retrack must set it itself.
 */
#pragma once

#include "library/analysis/BeatTracker.h"

#include <vector>

namespace testing_support
{
// A tracker with marks set by the test; records what it was asked.
class FakeBeatTracker : public BeatTracker
{
public:
    std::vector<BeatMark> marks;
    int downbeatMark = 0;
    float tempo = 120.0f;
    float estimate = 120.0f;
    int finishResult = 0, retrackResult = 0, processResult = 0;

    std::vector<float> temposSet;
    struct Retrack
    {
        float groove;
        int anchor;
    };
    std::vector<Retrack> retracks;
    long long framesFed = 0;
    int blocksFed = 0;

    // Marks every `spacing` frames from `first`, all at one local tempo.
    static std::vector<BeatMark> evenMarks (int count, int first, int spacing, float bpm)
    {
        // With count 3, first 100 and spacing 50 the marks fall on 100, 150 and 200; a count of
        // zero or less gives an empty list.
        std::vector<BeatMark> m;
        for (int i = 0; i < count; ++i)
            m.push_back ({ first + i * spacing, bpm, 1.0f });
        return m;
    }

    int process (const float* const*, int numFrames) override
    {
        framesFed += numFrames;
        ++blocksFed;
        return processResult;
    }
    int finish (int) override { return finishResult; }
    float getTempoEstimate() const override { return estimate; }
    int setTempo (float bpm) override
    {
        // Logged only: getTempo and getTempoEstimate keep returning their own fields.
        temposSet.push_back (bpm);
        return 0;
    }
    int retrack (float groove, int anchor, int, int) override
    {
        retracks.push_back ({ groove, anchor });
        return retrackResult;
    }
    int getNumMarks (int) const override { return (int) marks.size(); }
    float getTempo (int) const override { return tempo; }
    int getDownbeatValue (int) const override { return 4; }
    int getDownbeatMarkIndex (int, int) const override { return downbeatMark; }
    BeatMark getMark (int index, int) const override
    {
        // An index outside the list, such as -1 or marks.size(), yields a default mark.
        return index >= 0 && index < (int) marks.size() ? marks[(size_t) index] : BeatMark {};
    }
};
} // namespace testing_support
