#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A buffered read-ahead stream over another stream: the song analysis puts it
// between a song file and its reader so that the decoder's many small reads
// become a few large ones. When the reading position nears the end of what is
// buffered, the unread rest moves to the front and the buffer is filled up
// behind it. Used by one thread at a time; it has no lock.
class ThreadedInputStream : public juce::InputStream
{
public:
    ThreadedInputStream (juce::InputStream* source, int bufferSize, bool ownsSource);
    ~ThreadedInputStream() override;

    juce::InputStream* getSource() const noexcept { return source; }
    int getBufferSize() const noexcept { return bufferSize; }

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::String readString() override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    bool needsRefill() const noexcept;
    void refill();

    juce::InputStream* source;
    std::unique_ptr<juce::InputStream> ownedSource;
    int bufferSize;
    juce::int64 position;
    juce::int64 bufferStart;
    juce::int64 lastReadPosition = 0;  // source position just past the buffered bytes
    juce::HeapBlock<char> buffer;
    juce::int64 overlap;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreadedInputStream)
};
