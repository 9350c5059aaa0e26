#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Writes blocks through an AudioFileIO writer on a thread of its own, so that
// encoding (LAME) runs beside the render instead of after it. The blocks go
// through a short ring of buffers made once: the renderer fills the next free
// one while the encoder writes the oldest full one.
class PipelinedAudioWriter
{
public:
    PipelinedAudioWriter (std::unique_ptr<juce::AudioFormatWriter>, int numChannels, int blockSize, int queueLength = 8);
    ~PipelinedAudioWriter(); // abandons unless finished

    // The next free block (waits while every block is queued).
    juce::AudioBuffer<float>& nextBlock();
    // Queues the block nextBlock gave with that many samples; false once a
    // write has failed.
    bool push (int numSamples);

    // Writes what is queued and finishes the file (see AudioFileIO::finishWriter).
    juce::Result finish();
    // Drops what is queued and the file; an older file of its name stays.
    void abandon();

    bool hasFailed() const;

private:
    void encode();
    void stopEncoder (bool dropQueued);

    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::vector<juce::AudioBuffer<float>> blocks;
    std::vector<int> sizes;
    mutable std::mutex mutex;
    std::condition_variable changed;
    size_t head = 0, tail = 0, queued = 0;
    bool ending = false, dropping = false, failed = false, done = false;
    std::thread encoder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PipelinedAudioWriter)
};
