/*
 * Keeps a ring of decoded frames per clip, filled by one shared thread, so the audio thread can
 * read without touching the file. Write and read counts only grow, and their low bits index the
 * ring. A segment ties a count (its base) to a file frame, so a jump just opens a new segment at
 * the current write count. The consumer asks for a jump by raising a request id; the filler
 * publishes the new segment and then sets the served id to match. In direct mode the ring is
 * bypassed and reads go to the file under the reader lock.
 */
#include "engine/ClipReadAhead.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int fillChunk = 8192;

// The one reader thread of all clips; it runs while clips exist.
class ReadAheadThread : public juce::Thread
{
public:
    ReadAheadThread() : juce::Thread ("Clip Read-Ahead") {}
    ~ReadAheadThread() override { stopThread (2000); }

    static ReadAheadThread& get()
    {
        static ReadAheadThread thread;
        return thread;
    }

    void add (ClipReadAhead* clip)
    {
        const juce::ScopedLock sl (listLock);
        clips.push_back (clip);
        // An empty list makes run() set the flag under this lock and return, yet the thread can
        // still count as running for a moment. Waiting for it to end first lets startThread really
        // start it anew; run() needs the lock no more by then, so the wait can't deadlock.
        if (exiting || ! isThreadRunning())
        {
            waitForThreadToExit (2000);
            exiting = false;
            startThread (juce::Thread::Priority::high);
        }
    }

    void remove (ClipReadAhead* clip)
    {
        // The filling loop holds this lock for its whole sweep, so once this returns no fill of
        // the clip is under way and it can be destroyed.
        const juce::ScopedLock sl (listLock);
        clips.erase (std::remove (clips.begin(), clips.end(), clip), clips.end());
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            bool worked = false;
            {
                const juce::ScopedLock sl (listLock);
                if (clips.empty())
                {
                    exiting = true;
                    return;
                }
                // The fill call comes first in the expression; the other way round, one busy clip
                // would short-circuit the rest of the sweep.
                for (auto* clip : clips)
                    worked = clip->fillSome() || worked;
            }
            if (! worked)
                wait (2);
        }
    }

private:
    juce::CriticalSection listLock;
    std::vector<ClipReadAhead*> clips;
    bool exiting = false;
};
} // namespace

ClipReadAhead::ClipReadAhead (std::unique_ptr<juce::AudioFormatReader> r) : reader (std::move (r))
{
    if (reader != nullptr)
    {
        length = reader->lengthInSamples;
        readerRate = reader->sampleRate;
    }
    // The ring is in place before the shared thread gets to know the clip.
    setCapacity (32768);
    ReadAheadThread::get().add (this);
}

ClipReadAhead::~ClipReadAhead()
{
    ReadAheadThread::get().remove (this);
}

void ClipReadAhead::setCapacity (int frames)
{
    // Rounded up to a power of two, since positions are masked with capacity - 1: 40000 frames
    // become 65536.
    int size = 1;
    while (size < frames)
        size <<= 1;
    if (size == capacity)
        return;
    // Allocated before the lock and declared ahead of it, so the old ring swapped into it is freed
    // after the lock is released.
    juce::AudioBuffer<float> replacement (2, size);
    replacement.clear();

    const juce::ScopedLock sl (readerLock);
    std::swap (ring, replacement);
    capacity = size;
    // The old frames are gone: start again where the consumer stands.
    segmentBase = writeCount.load();
    readCount = writeCount.load();
    const auto at = segmentFrame.load();
    requestFrom (at);
}

void ClipReadAhead::setDirect (bool readDirectly) { direct = readDirectly; }

void ClipReadAhead::requestFrom (int64_t frame)
{
    requestedFrame.store (frame, std::memory_order_relaxed);
    // The release pairs with the filler's acquire of the id, so whoever sees the new id also sees
    // the frame stored before it.
    requestId.fetch_add (1, std::memory_order_release);
}

void ClipReadAhead::seek (int64_t frame, int waitMs)
{
    requestFrom (frame);
    if (direct.load() || waitMs <= 0)
        return;
    // Waits for a useful start, not a full ring: 8192 frames at a capacity of 32768, or 1000 when
    // only 1000 remain. Past the end it is 0, and only the request has to be served.
    const auto wanted = std::min<int64_t> ({ (int64_t) capacity / 2, (int64_t) fillChunk, std::max<int64_t> (0, length - frame) });
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) waitMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (servedId.load (std::memory_order_acquire) == requestId.load()
            && writeCount.load (std::memory_order_acquire) - segmentBase.load() >= wanted)
            return;
        juce::Thread::sleep (1);
    }
}

bool ClipReadAhead::readDirect (int64_t frame, float* const* dest, int destOffset, int n)
{
    // Cleared first, so a missing reader still leaves silence.
    for (int c = 0; c < 2; ++c)
        std::fill (dest[c] + destOffset, dest[c] + destOffset + n, 0.0f);
    const juce::ScopedLock sl (readerLock);
    if (reader == nullptr)
        return false;
    // The framework's reader pads reads past either end with silence.
    juce::AudioBuffer<float> view (dest, 2, destOffset, n);
    reader->read (&view, 0, n, frame, true, true);
    return true;
}

bool ClipReadAhead::read (int64_t frame, float* const* dest, int destOffset, int n)
{
    // Audio thread: no lock, no allocation.
    if (n <= 0)
        return true;
    if (direct.load())
        return readDirect (frame, dest, destOffset, n);

    const auto clear = [&] (int from, int count) {
        for (int c = 0; c < 2; ++c)
            std::fill (dest[c] + destOffset + from, dest[c] + destOffset + from + count, 0.0f);
    };

    const auto wanted = requestId.load (std::memory_order_acquire);
    if (servedId.load (std::memory_order_acquire) != wanted)
    {
        // Still on its way; unless the request was for another place, ask again.
        if (requestedFrame.load (std::memory_order_relaxed) != frame)
            requestFrom (frame);
        clear (0, n);
        return false;
    }

    const auto base = segmentBase.load (std::memory_order_relaxed);
    const auto written = writeCount.load (std::memory_order_acquire);
    // After a jump the read count can lie behind the new base; the frames between belong to the
    // old segment and are skipped.
    const auto readFrom = std::max (readCount.load (std::memory_order_relaxed), base);
    // With segment frame 1000, base 5000 and read count 5200, the oldest readable frame is 1200.
    const auto firstFrame = segmentFrame.load (std::memory_order_relaxed) + (readFrom - base);
    const auto buffered = written - readFrom;

    // A frame exactly at the end of the buffered range is no jump: nothing is copied, and the
    // filler gets there without a new request. Frames already consumed do count as a jump.
    if (frame < firstFrame || frame > firstFrame + buffered)
    {
        requestFrom (frame);
        clear (0, n);
        return false;
    }

    const auto skip = frame - firstFrame;
    const int available = (int) std::min<int64_t> (n, buffered - skip);
    const auto start = readFrom + skip;
    for (int done = 0; done < available;)
    {
        const int at = (int) ((start + done) & (capacity - 1));
        // Splits the copy at the ring's end: 512 frames from index 32700 of 32768 go as 68 and
        // then 444.
        const int run = std::min (available - done, capacity - at);
        for (int c = 0; c < 2; ++c)
            std::copy_n (ring.getReadPointer (c, at), run, dest[c] + destOffset + done);
        done += run;
    }
    clear (available, n - available);
    // Hands the space back to the filler only after the copy; skipped frames are given up too, but
    // a short read advances only by what it got.
    readCount.store (start + available, std::memory_order_release);
    // Frames past the end of the file are silence, not a shortfall.
    return available == n || frame + available >= length;
}

bool ClipReadAhead::fillSome()
{
    // Reader thread.
    const juce::ScopedTryLock sl (readerLock);
    // A lock held elsewhere just skips this clip for now, so it doesn't hold up the others on the
    // shared thread.
    if (! sl.isLocked() || direct.load() || reader == nullptr || capacity == 0)
        return false;

    const auto wanted = requestId.load (std::memory_order_acquire);
    if (servedId.load (std::memory_order_relaxed) != wanted)
    {
        segmentFrame.store (requestedFrame.load (std::memory_order_relaxed), std::memory_order_relaxed);
        segmentBase.store (writeCount.load (std::memory_order_relaxed), std::memory_order_relaxed);
        // Published last: a consumer that sees this id also sees the segment's frame and base
        // stored above.
        servedId.store (wanted, std::memory_order_release);
    }

    const auto base = segmentBase.load (std::memory_order_relaxed);
    const auto written = writeCount.load (std::memory_order_relaxed);
    const auto consumed = std::max (readCount.load (std::memory_order_acquire), base);
    const auto nextFrame = segmentFrame.load (std::memory_order_relaxed) + (written - base);
    // Unread frames are never overwritten within a segment: with 6000 written and 5200 consumed, a
    // capacity of 32768 leaves room for 31968.
    const int room = capacity - (int) (written - consumed);
    if (room <= 0 || nextFrame >= length)
        return false;

    const int at = (int) (written & (capacity - 1));
    // One contiguous piece per call, so the thread moves on to the next clip soon; at index 32000
    // of 32768 it is at most 768 frames.
    const int n = std::min ({ room, fillChunk, capacity - at });
    reader->read (&ring, at, n, nextFrame, true, true);
    // Raised only once the samples are in the ring, so the consumer's acquire of the count makes
    // them readable.
    writeCount.store (written + n, std::memory_order_release);
    return true;
}
