#pragma once

#include "library/audio/CompressedAudioFormat.h"

#include <memory>

class ResamplingDecoder;

// The read-only format of compressed song files: MP3 through libmpg123 and
// MP4/M4A through FFmpeg, told apart by their content. Its readers deliver
// 32-bit integer samples at 44100 Hz whatever the file's own rate, with the
// encoder's priming and padding cut and frame-accurate seeking.
class CoreAudioFormat : public CompressedAudioFormat
{
public:
    static constexpr const char* formatName = "Mac OSX Core Audio file";

    CoreAudioFormat();
    ~CoreAudioFormat() override;

    juce::AudioFormatReader* createReaderFor (juce::InputStream*, bool deleteStreamIfOpeningFails) override;

    // Read-only: no writer.
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
    using juce::AudioFormat::createWriterFor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CoreAudioFormat)
};

// A reader of `CoreAudioFormat`. Its sample rate and length are those of the
// samples it delivers (44100 Hz); the file's own rate and length are kept in
// its metadata under `fileSampleRateKey` and `fileLengthKey`, where the song
// record and the analysis' validation read them (AudioFileIO::getFileSampleRate).
class CoreAudioFormatReader : public juce::AudioFormatReader
{
public:
    static constexpr int outputSampleRate = 44100;
    static constexpr const char* fileSampleRateKey = "FileSampleRate";
    static constexpr const char* fileLengthKey = "FileLengthInSamples";

    // Takes the stream; `isOk` tells whether it could be opened.
    explicit CoreAudioFormatReader (juce::InputStream*);
    ~CoreAudioFormatReader() override;

    bool isOk() const noexcept { return ok; }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    std::unique_ptr<ResamplingDecoder> decoder;
    bool ok = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CoreAudioFormatReader)
};
