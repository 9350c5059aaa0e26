/*
 * Gives the engine's processors one shared set of fixed answers, which leaves a subclass its name,
 * prepareToPlay, releaseResources and processBlock to write. A subclass that needs a different
 * answer overrides it again.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The framework answers every processor of the engine gives alike: stereo
// channels named "1", "2"..., no MIDI, no editor, no programs, no state.
class EngineProcessor : public juce::AudioProcessor
{
public:
    using juce::AudioProcessor::AudioProcessor;

    // The framework counts channels from 0, so index 0 is shown as "1".
    const juce::String getInputChannelName (int index) const override { return juce::String (index + 1); }
    const juce::String getOutputChannelName (int index) const override { return juce::String (index + 1); }
    bool isInputChannelStereoPair (int) const override { return true; }
    bool isOutputChannelStereoPair (int) const override { return true; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    // Leaves the block empty, so parameter values such as the metronome's gain aren't carried over
    // by saved state.
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
