#include "editor/ThumbnailCache.h"

#include "editor/AudioThumbnailClip.h"
#include "library/audio/AudioFormatRegistry.h"

#include <algorithm>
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

std::atomic<int>& pendingLoads()
{
    static std::atomic<int> count { 0 };
    return count;
}

bool isOnScreen (AudioThumbnailClip* clip)
{
    return clip != nullptr && clip->isShowing() && ! clip->getContentBounds().isEmpty();
}

// Steps wait here and run a few per timer tick. Posted one message each, the
// framework's Linux loop would run a hundred of them in one go and freeze the window.
class ThumbnailSteps : private juce::Timer
{
public:
    ~ThumbnailSteps() override { stopTimer(); }

    // Any thread; the clip (none: no clip to wait for) was taken on the message thread.
    void add (juce::WeakReference<AudioThumbnailClip> clip, bool forClip, std::function<void()> step)
    {
        const juce::ScopedLock sl (lock);
        queued.push_back ({ std::move (clip), forClip, std::move (step) });
    }

    // Runs while loads are pending and stops once every one is done.
    void keepRunning()
    {
        JUCE_ASSERT_MESSAGE_THREAD
        if (! isTimerRunning())
            startTimer (tickMs);
    }

    // Drops what has not run (readers are deleted, no callback runs).
    void clear()
    {
        JUCE_ASSERT_MESSAGE_THREAD
        stopTimer();
        std::deque<Step> dropped;
        const juce::ScopedLock sl (lock);
        dropped.swap (queued);
    }

private:
    static constexpr int tickMs = 5;

    struct Step
    {
        juce::WeakReference<AudioThumbnailClip> clip;
        bool forClip = false;
        std::function<void()> run;
    };

    // Clips on screen first: what the user sees draws first.
    void putStepsOnScreenFirst()
    {
        const juce::ScopedLock sl (lock);
        std::stable_partition (queued.begin(), queued.end(), [] (const Step& step) { return isOnScreen (step.clip.get()); });
    }

    bool takeNext (Step& next)
    {
        const juce::ScopedLock sl (lock);
        if (queued.empty())
            return false;
        next = std::move (queued.front());
        queued.pop_front();
        return true;
    }

    void timerCallback() override
    {
        const double start = juce::Time::getMillisecondCounterHiRes();
        putStepsOnScreenFirst();
        Step next;
        while (takeNext (next))
        {
            --pendingLoads();
            if (next.forClip && next.clip == nullptr)
                continue; // its clip is gone: costs nothing, takes no time
            next.run();
            next = {};
            if (juce::Time::getMillisecondCounterHiRes() - start >= thumbnailHandOverBudgetMs)
                break;
        }
        if (pendingLoads() <= 0)
            stopTimer();
    }

    juce::CriticalSection lock;
    std::deque<Step> queued;
};

std::unique_ptr<ThumbnailSteps>& thumbnailSteps()
{
    static std::unique_ptr<ThumbnailSteps> instance;
    return instance;
}

ThumbnailSteps& startStep()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (thumbnailSteps() == nullptr)
        thumbnailSteps() = std::make_unique<ThumbnailSteps>();
    ++pendingLoads();
    thumbnailSteps()->keepRunning();
    return *thumbnailSteps();
}

class OpenReaderJob : public juce::ThreadPoolJob
{
public:
    OpenReaderJob (const juce::File& f, AudioThumbnailClip* c, ThumbnailReaderCallback cb, ThumbnailSteps& s)
        : juce::ThreadPoolJob ("thumbnail reader"), file (f), clip (c), forClip (c != nullptr), done (std::move (cb)), steps (s)
    {
    }

    JobStatus runJob() override
    {
        // Shared, as the step is copyable: a step that never runs still deletes the reader.
        auto reader = std::make_shared<std::unique_ptr<juce::AudioFormatReader>>();
        if (! shouldExit() && file.existsAsFile())
            reader->reset (getAudioFormatManager().createReaderFor (file));
        steps.add (std::move (clip), forClip, [reader, callback = std::move (done)] {
            if (callback)
                callback (std::move (*reader));
        });
        return jobHasFinished;
    }

private:
    juce::File file;
    juce::WeakReference<AudioThumbnailClip> clip;
    const bool forClip;
    ThumbnailReaderCallback done;
    ThumbnailSteps& steps;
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
    // The workers first, so that none adds a step after the steps are cleared.
    readerPool().reset();
    if (thumbnailSteps() != nullptr)
        thumbnailSteps()->clear();
    thumbnailSteps().reset();
    // Jobs the pool deleted before they ran are no longer pending either.
    pendingLoads() = 0;
    sharedCache().reset();
}

juce::int64 thumbnailHashFor (const juce::File& file)
{
    return (file.getFullPathName() + "|" + juce::String (file.getLastModificationTime().toMilliseconds())).hashCode64();
}

void queueThumbnailStep (AudioThumbnailClip& clip, std::function<void()> step)
{
    startStep().add (&clip, true, std::move (step));
}

void openThumbnailReaderAsync (const juce::File& file, AudioThumbnailClip* clip, ThumbnailReaderCallback done)
{
    auto& steps = startStep();
    if (readerPool() == nullptr)
        readerPool() = std::make_unique<juce::ThreadPool> (readerThreads);
    readerPool()->addJob (new OpenReaderJob (file, clip, std::move (done), steps), true);
}

int getNumPendingThumbnailLoads()
{
    return pendingLoads().load();
}
