#pragma once

#include "library/audio/CompressedAudioFormat.h"

#include <memory>

class ResamplingDecoder;
struct lame_global_struct;

// Our own MP3 format: recorded mixes are encoded with LAME, and MP3 files of
// 44100 Hz can be read with libmpg123. Not in the song format registry (song
// files go through CoreAudioFormat); AudioFileIO makes one per MP3 recording.
class MP3AudioFormat : public CompressedAudioFormat
{
public:
    static constexpr const char* formatName = "MP3 file";

    MP3AudioFormat();
    ~MP3AudioFormat() override;

    juce::AudioFormatReader* createReaderFor (juce::InputStream*, bool deleteStreamIfOpeningFails) override;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double sampleRate, unsigned int numChannels,
                                              int bitsPerSample, const juce::StringPairArray& metadata,
                                              int qualityOptionIndex) override;
    using juce::AudioFormat::createWriterFor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MP3AudioFormat)
};

// Encodes 32-bit full-scale integer blocks with LAME on its default bit rate.
// The encoder keeps its look-ahead between blocks; the rest is flushed once,
// when the writer is deleted, which finishes the file.
class MP3AudioFormatWriter : public juce::AudioFormatWriter
{
public:
    // Takes the stream; `isOk` is false when LAME refuses the rate or channels.
    MP3AudioFormatWriter (juce::OutputStream*, double sampleRate, unsigned int numChannels, unsigned int bitsPerSample);
    ~MP3AudioFormatWriter() override;

    bool isOk() const noexcept { return encoder != nullptr; }
    bool write (const int** samplesToWrite, int numSamples) override;

private:
    friend class MP3AudioFormat; // hands a refused stream back
    void ensureOutputRoom (size_t bytes);

    lame_global_struct* encoder = nullptr;
    juce::HeapBlock<unsigned char> encoded;
    size_t encodedSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MP3AudioFormatWriter)
};

// Decodes MP3 files of 44100 Hz (others are refused) through a cache of
// decoded frames, so that small reads close together decode each frame once.
class MP3AudioFormatReader : public juce::AudioFormatReader
{
public:
    static constexpr int cacheFrames = 8192;

    // Takes the stream; `isOk` tells whether it could be opened.
    explicit MP3AudioFormatReader (juce::InputStream*);
    ~MP3AudioFormatReader() override;

    bool isOk() const noexcept { return ok; }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    std::unique_ptr<ResamplingDecoder> decoder;
    juce::HeapBlock<int> cacheData;  // channel after channel, cacheSize frames each
    std::vector<int*> cachePlanes;
    int cacheSize = 0;
    juce::int64 cacheStart = 0;
    int cacheCount = 0;
    bool ok = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MP3AudioFormatReader)
};
