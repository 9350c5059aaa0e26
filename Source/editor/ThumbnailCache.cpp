#include "editor/ThumbnailCache.h"

#include "library/audio/AudioFormatRegistry.h"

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

class OpenReaderJob : public juce::ThreadPoolJob
{
public:
    OpenReaderJob (const juce::File& f, ThumbnailReaderCallback cb)
        : juce::ThreadPoolJob ("thumbnail reader"), file (f), done (std::move (cb))
    {
    }

    JobStatus runJob() override
    {
        // Held by a shared holder so that a hand-over never delivered still deletes the reader.
        auto reader = std::make_shared<std::unique_ptr<juce::AudioFormatReader>>();
        if (! shouldExit() && file.existsAsFile())
            reader->reset (getAudioFormatManager().createReaderFor (file));
        juce::MessageManager::callAsync ([reader, callback = std::move (done)] {
            --pendingReaders();
            if (callback)
                callback (std::move (*reader));
        });
        return jobHasFinished;
    }

private:
    juce::File file;
    ThumbnailReaderCallback done;
};
} // namespace

void createThumbnailCache()
{
    JUCE_ASSERT_MESSAGE_THREAD
    sharedCache() = std::make_unique<juce::AudioThumbnailCache> (thumbnailCacheSize);
}

juce::AudioThumbnailCache* getThumbnailCache()
{
    return sharedCache().get();
}

void deleteThumbnailCache()
{
    JUCE_ASSERT_MESSAGE_THREAD
    readerPool().reset();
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
    ++pendingReaders();
    readerPool()->addJob (new OpenReaderJob (file, std::move (done)), true);
}

int getNumPendingThumbnailReaders()
{
    return pendingReaders().load();
}
