#pragma once

#include "engine/EngineProcessor.h"

#include <atomic>

// The click track of the mix: a short click at every whole beat of the play head
// while the mix plays live, louder on the first beat of each bar. Its "gain"
// parameter (0 = off) is set by the mix graph's metronome switch.
// Threads: renders on the audio thread; the gain is written by the message thread.
class MetronomeProcessor : public EngineProcessor
{
public:
    static constexpr float accentFactor = 0.5f; // the other beats click at gain x 0.5
    static constexpr int clickLength = 10;      // samples

    MetronomeProcessor();
    ~MetronomeProcessor() override;

    const juce::String getName() const override { return "MetronomeProcessor"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    float getGain() const { return gain.load(); }
    void setGain (float g) { gain = g; }

private:
    std::atomic<float> gain { 0.0f };
    double lastPosition = 0.0;
    bool countedToLast = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeProcessor)
};
