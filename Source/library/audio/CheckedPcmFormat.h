#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// True when a PCM reader's header is one its reader handles safely: a sample
// size it supports, channels and rate within sane bounds, and no more sample
// data than the file holds. The framework's AIFF reader divides by the frame
// size and loops on it, so a crafted header (1 bit, or a negative sample size)
// would take the process down or never return.
bool isSafePcmHeader (const juce::AudioFormatReader& reader, juce::int64 streamLength);

// One of the framework's PCM formats (WAV, AIFF) that hands out a reader only
// for a header that passes isSafePcmHeader; any other file is refused like an
// unreadable one.
template <typename Format>
class CheckedPcmFormat : public Format
{
public:
    juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails) override
    {
        if (stream == nullptr)
            return nullptr;
        const auto length = stream->getTotalLength();
        std::unique_ptr<juce::AudioFormatReader> reader (Format::createReaderFor (stream, deleteStreamIfOpeningFails));
        if (reader == nullptr || isSafePcmHeader (*reader, length))
            return reader.release();
        if (! deleteStreamIfOpeningFails)
            reader->input = nullptr;
        return nullptr;
    }

    juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (juce::FileInputStream* stream) override
    {
        const auto length = stream != nullptr ? stream->getTotalLength() : -1;
        std::unique_ptr<juce::MemoryMappedAudioFormatReader> reader (Format::createMemoryMappedReader (stream));
        if (reader == nullptr || isSafePcmHeader (*reader, length))
            return reader.release();
        return nullptr;
    }
    using Format::createMemoryMappedReader;
};
