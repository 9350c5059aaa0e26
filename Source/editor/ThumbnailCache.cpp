#include "editor/ThumbnailCache.h"

namespace
{
std::unique_ptr<juce::AudioThumbnailCache>& sharedCache()
{
    static std::unique_ptr<juce::AudioThumbnailCache> cache;
    return cache;
}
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
    sharedCache().reset();
}
