#include "editor/ThumbnailCache.h"

#include "editor/AudioThumbnailClip.h"
#include "library/audio/AudioFormatRegistry.h"

#include <deque>

namespace
{
constexpr int readerThreads = 2;

std::unique_ptr<juce::AudioThumbnailCache>& sharedCache()
{
    static std::unique_ptr<juce::AudioThumbnailCache> cache;
    return cache;
}

std::unique_ptr<juce::ThreadPool>& readerPool()
{
    static std::unique_ptr<juce::ThreadPool> pool;
    return pool;
}

std::atomic<int>& pendingReaders()
{
    static std::atomic<int> count { 0 };
    return count;
}

// Finished readers wait here and are handed over a few per timer tick. Each
// hand-over sizes the thumbnail's data (~0.4 ms for a 4-minute song); posted
// one message each, the framework's Linux loop would run a hundred of them in
// one go and freeze the window.
class ReaderHandOver : private juce::Timer
{
public:
    ~ReaderHandOver() override { stopTimer(); }

    // Any thread.
    void add (std::unique_ptr<juce::AudioFormatReader> reader, ThumbnailReaderCallback done)
    {
        const juce::ScopedLock sl (lock);
        finished.push_back ({ std::move (reader), std::move (done) });
    }

    // Runs while readers are asked for and stops once every one is handed over.
    void keepRunning()
    {
        JUCE_ASSERT_MESSAGE_THREAD
        if (! isTimerRunning())
            startTimer (tickMs);
    }

    // Drops what was not handed over (its readers are deleted, no callback runs).
    void clear()
    {
        JUCE_ASSERT_MESSAGE_THREAD
        stopTimer();
        std::deque<Finished> dropped;
        const juce::ScopedLock sl (lock);
        dropped.swap (finished);
    }

private:
    static constexpr int tickMs = 5;

    struct Finished
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        ThumbnailReaderCallback done;
    };

    void timerCallback() override
    {
        const double start = juce::Time::getMillisecondCounterHiRes();
        do
        {
            Finished next;
            {
                const juce::ScopedLock sl (lock);
                if (finished.empty())
                    break;
                next = std::move (finished.front());
                finished.pop_front();
            }
            --pendingReaders();
            if (next.done)
                next.done (std::move (next.reader));
        } while (juce::Time::getMillisecondCounterHiRes() - start < thumbnailHandOverBudgetMs);

        if (pendingReaders() <= 0)
            stopTimer();
    }

    juce::CriticalSection lock;
    std::deque<Finished> finished;
};

std::unique_ptr<ReaderHandOver>& handOver()
{
    static std::unique_ptr<ReaderHandOver> instance;
    return instance;
}

class OpenReaderJob : public juce::ThreadPoolJob
{
public:
    OpenReaderJob (const juce::File& f, ThumbnailReaderCallback cb, ReaderHandOver& h)
        : juce::ThreadPoolJob ("thumbnail reader"), file (f), done (std::move (cb)), handOver (h)
    {
    }

    JobStatus runJob() override
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        if (! shouldExit() && file.existsAsFile())
            reader.reset (getAudioFormatManager().createReaderFor (file));
        handOver.add (std::move (reader), std::move (done));
        return jobHasFinished;
    }

private:
    juce::File file;
    ThumbnailReaderCallback done;
    ReaderHandOver& handOver;
};
} // namespace

void createThumbnailCache()
{
    JUCE_ASSERT_MESSAGE_THREAD
    sharedCache() = std::make_unique<juce::AudioThumbnailCache> (thumbnailCacheSize);
    // Start-up: the clips' glyphs load while the application idles, not in a mix's first paint.
    AudioThumbnailClip::warmUpFonts();
}

juce::AudioThumbnailCache* getThumbnailCache()
{
    return sharedCache().get();
}

void deleteThumbnailCache()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The workers first, so that none adds to the hand-over after it is cleared.
    readerPool().reset();
    if (handOver() != nullptr)
        handOver()->clear();
    handOver().reset();
    // Jobs the pool deleted before they ran are no longer pending either.
    pendingReaders() = 0;
    sharedCache().reset();
}

juce::int64 thumbnailHashFor (const juce::File& file)
{
    return (file.getFullPathName() + "|" + juce::String (file.getLastModificationTime().toMilliseconds())).hashCode64();
}

void openThumbnailReaderAsync (const juce::File& file, ThumbnailReaderCallback done)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (readerPool() == nullptr)
        readerPool() = std::make_unique<juce::ThreadPool> (readerThreads);
    if (handOver() == nullptr)
        handOver() = std::make_unique<ReaderHandOver>();
    ++pendingReaders();
    handOver()->keepRunning();
    readerPool()->addJob (new OpenReaderJob (file, std::move (done), *handOver()), true);
}

int getNumPendingThumbnailReaders()
{
    return pendingReaders().load();
}
