#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

// The one waveform thumbnail cache that every song clip of the timeline shares.
constexpr int thumbnailCacheSize = 100;

// Makes a new cache of 100 thumbnails the shared one, deleting any previous one.
void createThumbnailCache();
// The shared cache; none before createThumbnailCache or after deleteThumbnailCache.
juce::AudioThumbnailCache* getThumbnailCache();
void deleteThumbnailCache();
