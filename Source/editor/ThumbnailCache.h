#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>

class AudioThumbnailClip;

// The one waveform thumbnail cache that every song clip of the timeline shares.
constexpr int thumbnailCacheSize = 100;

// What a hundred clips would otherwise do in one go on the message thread
// (reading a thumbnail in from the cache, ~2.5 ms; handing a reader over,
// ~0.4 ms) runs from one timer, each tick stopping once this much time has
// gone, so that the loop turns in between.
constexpr double thumbnailHandOverBudgetMs = 4.0;

// Makes a new cache of 100 thumbnails the shared one, deleting any previous one.
void createThumbnailCache();
// The shared cache; none before createThumbnailCache or after deleteThumbnailCache.
juce::AudioThumbnailCache* getThumbnailCache();
// Also waits for the reader workers and drops the steps and readers still waiting (none of them runs).
void deleteThumbnailCache();

// A file's thumbnail key: its path and modification time, so an edited file is decoded again.
juce::int64 thumbnailHashFor (const juce::File&);

// Runs `step` later from that timer. Steps of a clip showing on screen go
// first; none runs for a clip that is gone.
void queueThumbnailStep (AudioThumbnailClip& clip, std::function<void()> step);

// Opening a reader scans some files whole (our MP3 reader) or probes them
// (FFmpeg), so it runs on a worker: `done` is called later from that timer
// with the reader (null when the file could not be opened), unless `clip`
// (may be none) is gone by then.
using ThumbnailReaderCallback = std::function<void (std::unique_ptr<juce::AudioFormatReader>)>;
void openThumbnailReaderAsync (const juce::File&, AudioThumbnailClip* clip, ThumbnailReaderCallback done);

// Steps and readers asked for that have not run or been handed over yet.
int getNumPendingThumbnailLoads();
