#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>

// The one waveform thumbnail cache that every song clip of the timeline shares.
constexpr int thumbnailCacheSize = 100;
constexpr double thumbnailHandOverBudgetMs = 4.0;

// Makes a new cache of 100 thumbnails the shared one, deleting any previous one.
void createThumbnailCache();
// The shared cache; none before createThumbnailCache or after deleteThumbnailCache.
juce::AudioThumbnailCache* getThumbnailCache();
// Also waits for the reader workers and drops the readers not handed over (no `done` runs for them).
void deleteThumbnailCache();

// A file's thumbnail key: its path and modification time, so an edited file is decoded again.
juce::int64 thumbnailHashFor (const juce::File&);

// Opening a reader scans some files whole (our MP3 reader) or probes them
// (FFmpeg), so it runs on a worker: `done` is called later on the message
// thread with the reader (null when the file could not be opened). Finished
// readers are handed over from a timer, each tick stopping once this much time
// has gone, so that a hundred of them do not hold up the message loop.
using ThumbnailReaderCallback = std::function<void (std::unique_ptr<juce::AudioFormatReader>)>;
void openThumbnailReaderAsync (const juce::File&, ThumbnailReaderCallback done);
// Readers asked for and not yet handed over.
int getNumPendingThumbnailReaders();
