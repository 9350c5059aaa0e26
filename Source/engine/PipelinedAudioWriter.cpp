/*
 * Moves blocks from a rendering thread to an encoding thread through a fixed ring of buffers. The
 * renderer calls nextBlock, fills the buffer and calls push, over and over, then ends with finish
 * or abandon. head belongs to the renderer and tail to the encoder; queued, guarded by the mutex,
 * tells which slots each may touch. One condition variable serves both directions, so each wait
 * tests its own condition.
 */
#include "engine/PipelinedAudioWriter.h"

#include "library/audio/AudioFileIO.h"

PipelinedAudioWriter::PipelinedAudioWriter (std::unique_ptr<juce::AudioFormatWriter> w, int numChannels, int blockSize,
                                            int queueLength)
    : writer (std::move (w)),
      blocks ((size_t) juce::jmax (2, queueLength), juce::AudioBuffer<float> (numChannels, blockSize)),
      sizes (blocks.size(), 0)
{
    jassert (writer != nullptr);
    // Started in the body, once the ring, sizes and flags that encode reads are built.
    encoder = std::thread ([this] { encode(); });
}

PipelinedAudioWriter::~PipelinedAudioWriter()
{
    if (! done)
        abandon();
}

juce::AudioBuffer<float>& PipelinedAudioWriter::nextBlock()
{
    std::unique_lock<std::mutex> l (mutex);
    // The buffer is filled after the lock is released; that works because the encoder touches only
    // slots counted in queued.
    changed.wait (l, [this] { return queued < blocks.size() || dropping; });
    return blocks[head];
}

bool PipelinedAudioWriter::push (int numSamples)
{
    std::lock_guard<std::mutex> l (mutex);
    jassert (queued < blocks.size());
    sizes[head] = numSamples;
    // With 8 slots, head goes from 7 back to 0.
    head = (head + 1) % blocks.size();
    ++queued;
    changed.notify_all();
    return ! failed;
}

bool PipelinedAudioWriter::hasFailed() const
{
    std::lock_guard<std::mutex> l (mutex);
    return failed;
}

void PipelinedAudioWriter::encode()
{
    juce::Thread::setCurrentThreadName ("Recording encoder");
    for (;;)
    {
        size_t index = 0;
        {
            std::unique_lock<std::mutex> l (mutex);
            changed.wait (l, [this] { return queued > 0 || ending || dropping; });
            // Dropping wins over queued blocks, while ending alone lets the loop go on until the
            // ring is empty.
            if (dropping || queued == 0)
                return; // dropped, or ended with everything written
            index = tail;
        }
        // After a failure the blocks are only taken off, so the renderer never waits for ever.
        const bool ok = failed || writer->writeFromAudioSampleBuffer (blocks[index], 0, sizes[index]);
        std::lock_guard<std::mutex> l (mutex);
        if (! ok)
            failed = true;
        tail = (tail + 1) % blocks.size();
        // The slot is given back only after the write, which ran without the lock so the renderer
        // could go on queueing.
        --queued;
        changed.notify_all();
    }
}

void PipelinedAudioWriter::stopEncoder (bool dropQueued)
{
    {
        std::lock_guard<std::mutex> l (mutex);
        ending = true;
        dropping = dropping || dropQueued;
        changed.notify_all();
    }
    // After the join no other thread uses the writer or failed, so finish and abandon can use them
    // without the lock.
    if (encoder.joinable())
        encoder.join();
    done = true;
}

juce::Result PipelinedAudioWriter::finish()
{
    stopEncoder (false);
    if (failed)
    {
        AudioFileIO::abandonWriter (std::move (writer));
        return juce::Result::fail ("a block could not be written");
    }
    return AudioFileIO::finishWriter (std::move (writer));
}

void PipelinedAudioWriter::abandon()
{
    stopEncoder (true);
    if (writer != nullptr)
        AudioFileIO::abandonWriter (std::move (writer));
}
