#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// What our compressed formats (CoreAudioFormat, MP3AudioFormat) answer alike.
class CompressedAudioFormat : public juce::AudioFormat
{
public:
    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

protected:
    using juce::AudioFormat::AudioFormat;

    // A reader of type `Reader` over the stream when it opens (`isOk`); otherwise
    // none, and the stream is deleted only when asked.
    template <typename Reader>
    static juce::AudioFormatReader* openReader (juce::InputStream* stream, bool deleteStreamIfOpeningFails)
    {
        if (stream == nullptr)
            return nullptr;

        auto reader = std::make_unique<Reader> (stream);
        if (reader->isOk())
            return reader.release();

        if (! deleteStreamIfOpeningFails)
            reader->input = nullptr;
        return nullptr;
    }
};
