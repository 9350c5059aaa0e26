/*
 * Keeps one format manager behind a mutex, built and filled through registerSongFormats on the
 * first request. Deleting it clears the pointer, so a later request builds a new one.
 */
#include "library/audio/AudioFormatRegistry.h"

#include "library/audio/CheckedPcmFormat.h"
#include "library/audio/CoreAudioFormat.h"

#include <memory>
#include <mutex>

namespace
{
std::mutex registryLock;
std::unique_ptr<juce::AudioFormatManager> registry;
} // namespace

void registerSongFormats (juce::AudioFormatManager& manager)
{
    // The framework's basic formats, its PCM ones behind a header check.
    manager.registerFormat (new CheckedPcmFormat<juce::WavAudioFormat>(), true);
    manager.registerFormat (new CheckedPcmFormat<juce::AiffAudioFormat>(), false);
    manager.registerFormat (new juce::FlacAudioFormat(), false);
    manager.registerFormat (new juce::OggVorbisAudioFormat(), false);
    manager.registerFormat (new CoreAudioFormat(), false);
}

juce::AudioFormatManager& getAudioFormatManager()
{
    std::lock_guard<std::mutex> guard (registryLock);
    if (registry == nullptr)
    {
        auto made = std::make_unique<juce::AudioFormatManager>();
        registerSongFormats (*made);
        // Stored only once all formats are registered, so an exception on the way leaves the
        // pointer null.
        registry = std::move (made);
    }
    return *registry;
}

void deleteAudioFormatManager()
{
    std::lock_guard<std::mutex> guard (registryLock);
    // References handed out earlier dangle from here on; the lock guards the pointer, not the use
    // of the manager.
    registry.reset();
}
