#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

class CompressedDecoder;
class ResamplingDecoder;

// What our compressed formats (CoreAudioFormat, MP3AudioFormat) answer alike.
class CompressedAudioFormat : public juce::AudioFormat
{
public:
    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    // A decoder delivering 32-bit integers at `rate` for a reader, or none when
    // it cannot (its rate, channels or length unknown); the reader then takes
    // its rate, length and channels, reporting 16 bits per sample.
    static std::unique_ptr<ResamplingDecoder> startReading (juce::AudioFormatReader&, std::unique_ptr<CompressedDecoder>,
                                                            int rate);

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
