/*
 * Writes the clicks for the beats that the play head passed since the previous block. lastPosition
 * and countedToLast carry the state from one block to the next, so processBlock must see the
 * blocks in order. It leaves the block silent while stopped, recording or scrubbing.
 */
#include "engine/MetronomeProcessor.h"

#include "engine/FieldParameter.h"
#include "timebase/Timebase.h"

#include <cmath>

MetronomeProcessor::MetronomeProcessor()
    : EngineProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo()))
{
    // The processor owns the parameter, which writes straight into gain.
    addParameter (new FieldParameter<float> ("gain", &gain));
}

MetronomeProcessor::~MetronomeProcessor() = default;

void MetronomeProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Audio thread.
    buffer.clear();
    const int n = buffer.getNumSamples();

    auto* head = getPlayHead();
    if (head == nullptr)
        return;
    const auto position = head->getPosition();
    if (! position.hasValue() || ! position->getIsPlaying() || position->getIsRecording())
        return;
    if (auto* timebase = dynamic_cast<Timebase*> (head); timebase != nullptr && timebase->isScrubbing())
        return;

    const double now = position->getPpqPosition().orFallback (0.0);
    const double bpm = position->getBpm().orFallback (120.0);
    const double rate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    const double last = lastPosition;
    const bool lastBlockCounted = countedToLast;
    lastPosition = now;
    // Cleared before the seek check, so after a jump the next block may click a beat that lies
    // exactly at its start.
    countedToLast = false;

    // At 120 bpm and 44100 Hz, a beat 0.5 after last lies 0.5 / 120 * 44100 * 60 = 11025 samples
    // on.
    const auto samplesSince = [&] (double beat) { return (int) ((beat - last) / bpm * rate * 60.0); };
    // A jump back, or forward by more than two blocks, is a seek, not a beat.
    if (last > now || samplesSince (now) > 2 * n)
        return;
    countedToLast = true;

    const float g = gain.load();
    for (double beat = std::ceil (last); beat <= now; beat += 1.0)
    {
        // A beat exactly at the block boundary clicked in the block before.
        if (beat == last && lastBlockCounted)
            continue;
        const int offset = samplesSince (beat);
        if (offset >= n)
            break;
        // Beat 8 clicks at the full gain, beat 9 at half of it.
        const float value = ((long long) beat % 4 == 0) ? g : g * accentFactor;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = std::max (offset, 0); i < std::min (offset + clickLength, n); ++i)
                buffer.setSample (c, i, value);
    }
}
