/*
 * Serves reads from one buffer holding a contiguous stretch of the source, from bufferStart up to
 * lastReadPosition. Seeking changes just the reading position; the source itself is moved when a
 * refill finds it elsewhere. A read that lies wholly inside the buffer is a plain copy. Other
 * reads go through refill, which either moves the unread rest to the front or starts afresh at the
 * reading position.
 */
#include "library/audio/ThreadedInputStream.h"

#include <cstring>

namespace
{
constexpr int minimumBufferSize = 256;
constexpr juce::int64 smallestBufferForShortSource = 32;
} // namespace

ThreadedInputStream::ThreadedInputStream (juce::InputStream* sourceStream, int requestedSize, bool ownsSource)
    : source (sourceStream), ownedSource (ownsSource ? sourceStream : nullptr),
      bufferSize (juce::jmax (minimumBufferSize, requestedSize))
{
    if (source == nullptr) // a file that could not be opened reads as an empty one
    {
        ownedSource = std::make_unique<juce::MemoryInputStream> (nullptr, 0, false);
        source = ownedSource.get();
    }
    // A known length caps the buffer: with 4096 requested, a 1000-byte source gets 1000 bytes and
    // a 10-byte one gets 32. A negative length means unknown and leaves the size alone.
    const auto total = source->getTotalLength();
    if (total >= 0)
        bufferSize = (int) juce::jmin<juce::int64> (bufferSize, juce::jmax (smallestBufferForShortSource, total));

    position = source->getPosition();
    bufferStart = position + 1; // so that the first read fills the buffer
    overlap = bufferSize / 2;
    buffer.calloc ((size_t) bufferSize);
}

ThreadedInputStream::~ThreadedInputStream() = default;

juce::int64 ThreadedInputStream::getTotalLength()
{
    return source->getTotalLength();
}

bool ThreadedInputStream::isExhausted()
{
    // The source may already stand at its end while bytes here are still unread, so the buffer is
    // asked first.
    if (position >= bufferStart && position < lastReadPosition)
        return false;
    const auto total = source->getTotalLength();
    if (total >= 0)
        return position >= total;
    return source->isExhausted();
}

bool ThreadedInputStream::setPosition (juce::int64 newPosition)
{
    // The source is not touched yet, so a seek it refuses shows up later as a short read.
    position = juce::jmax<juce::int64> (0, newPosition);
    return true;
}

bool ThreadedInputStream::needsRefill() const noexcept
{
    // With a full 1000-byte buffer starting at 0, overlap is 500 and this turns true from position
    // 500 on.
    return position < bufferStart || position >= lastReadPosition - overlap;
}

void ThreadedInputStream::refill()
{
    juce::int64 kept = 0;
    if (position >= bufferStart && position < lastReadPosition)
    {
        // Near the end of the buffered bytes: keep the unread rest, read on behind it.
        kept = lastReadPosition - position;
        // The two ranges can overlap: keeping 600 of 1000 bytes moves 400-999 onto 0-599, which
        // memcpy must not do.
        std::memmove (buffer.get(), buffer.get() + (position - bufferStart), (size_t) kept);
        bufferStart = position;
        if (source->getPosition() != lastReadPosition)
            source->setPosition (lastReadPosition);
    }
    else
    {
        bufferStart = position;
        // Set before the seek: if that fails, the buffer counts as empty and read stops instead of
        // copying old bytes.
        lastReadPosition = position;
        if (! source->setPosition (position))
        {
            std::memset (buffer.get(), 0, (size_t) bufferSize);
            return;
        }
    }

    const auto got = juce::jmax (0, source->read (buffer.get() + kept, bufferSize - (int) kept));
    lastReadPosition += got;
    const auto filled = (size_t) (kept + got);
    std::memset (buffer.get() + filled, 0, (size_t) bufferSize - filled);
}

int ThreadedInputStream::read (void* destBuffer, int maxBytesToRead)
{
    if (maxBytesToRead <= 0)
        return 0;

    auto* dest = static_cast<char*> (destBuffer);
    if (position >= bufferStart && position + maxBytesToRead <= lastReadPosition)
    {
        std::memcpy (dest, buffer.get() + (position - bufferStart), (size_t) maxBytesToRead);
        position += maxBytesToRead;
        return maxBytesToRead;
    }

    int done = 0;
    if (needsRefill())
        refill();

    while (done < maxBytesToRead)
    {
        if (position >= bufferStart && position < lastReadPosition)
        {
            const auto n = (int) juce::jmin<juce::int64> (maxBytesToRead - done, lastReadPosition - position);
            std::memcpy (dest + done, buffer.get() + (position - bufferStart), (size_t) n);
            position += n;
            done += n;
            if (done == maxBytesToRead)
                break;
        }

        // The buffered bytes are used up here, so this refill restarts at the position; a request
        // larger than the buffer comes round several times.
        refill();
        if (lastReadPosition <= position)
            break; // the refill brought nothing new
    }
    return done;
}

juce::String ThreadedInputStream::readString()
{
    // A terminator already in the buffer allows one conversion for the whole string. Otherwise the
    // position is still unchanged, so the base class starts at the same byte.
    if (position >= bufferStart && position < lastReadPosition)
    {
        const auto* start = buffer.get() + (position - bufferStart);
        const auto available = (size_t) (lastReadPosition - position);
        if (const auto* zero = static_cast<const char*> (std::memchr (start, 0, available)))
        {
            const auto length = (size_t) (zero - start);
            position += (juce::int64) length + 1;
            return juce::String::fromUTF8 (start, (int) length);
        }
    }
    return juce::InputStream::readString();
}
