#pragma once

#include "quicktypes.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>

class Functor;

// What a recording renders: the mix, one block at a time.
class MixRenderSource
{
public:
    virtual ~MixRenderSource() = default;
    // Renders the next block into the cleared buffer (every sample of it) and
    // returns the play head's time after it, in seconds. May throw.
    virtual double renderNextBlock (juce::AudioBuffer<float>&) = 0;
};

// The arrangement's graph: each block advances the play head.
class ArrangementRenderSource : public MixRenderSource
{
public:
    double renderNextBlock (juce::AudioBuffer<float>&) override;

private:
    juce::MidiBuffer midi;
};

namespace MixRecorder
{
constexpr double sampleRate = 44100.0;
constexpr int numChannels = 2;
constexpr int bitsPerSample = 16;
// The largest block, and the block without a device.
constexpr int maxBlockSize = 1024;

constexpr const char* errorTitle = "Record Error";
constexpr const char* errorMessage = "Torvo's recording engine encountered an error.";

// The device's buffer size, at most maxBlockSize; maxBlockSize without a device.
int getRecordBlockSize();
// The block size for a device buffer of that many samples (0: no device).
int blockSizeForDeviceBuffer (int deviceBufferSize);

// The time of the mix's last beat. Not cut to whole seconds as the mix's
// duration is for display: a recording must reach the last beat.
double mixEndSeconds();

// Percent done at time t of a mix of that length; 100 for an empty mix.
int percentDone (double t, double lengthSeconds);

struct Request
{
    juce::File output;
    juce::String artist; // the DJ name
    int blockSize = maxBlockSize;
    double lengthSeconds = 0.0; // the time of the mix's last beat
};

// The recording run without a window: renders blocks until one ends at or
// past the length, writing them (encoded beside the render) into the file,
// then tags it. Returns the recorded mix's record when it ran to its end.
// Cancelled through `progress`: no file is left (an older one of that name
// stays). A failure shows the "Record Error" alert and leaves no file.
std::unique_ptr<songinfo_t> record (MixRenderSource&, const Request&, Functor& progress);
} // namespace MixRecorder
