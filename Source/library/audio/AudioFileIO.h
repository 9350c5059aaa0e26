#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Holder of the output format for a file about to be written, and factory of
// writers by the file's extension: ".wav" through the framework's WAV format,
// ".mp3" through MP3AudioFormat. A writer writes to a hidden file beside the
// target, which takes the target's place only when the writer is finished
// (or deleted) after every byte reached the disk: a failed or broken-off
// recording leaves any older file of that name as it was. Base of the mix graph.
class AudioFileIO
{
public:
    // File type codes, by extension.
    enum FileType
    {
        wavFile = 0,
        mp3File = 1,
        aiffFile = 2,
        mp4File = 6,
        otherFile = 8
    };

    AudioFileIO();
    virtual ~AudioFileIO();

    // Stored for the next writer.
    void setOutputFormat (double sampleRate, int numChannels, int bitsPerSample);
    double getOutputSampleRate() const noexcept { return outputSampleRate; }
    int getOutputChannels() const noexcept { return outputChannels; }
    int getOutputBitsPerSample() const noexcept { return outputBitsPerSample; }

    // Handed to the next writer.
    juce::StringPairArray& getMetadata() noexcept { return metadata; }

    // A new writer for the file, chosen by its extension; none when the type
    // cannot be written or the file cannot be made.
    std::unique_ptr<juce::AudioFormatWriter> createWriterFor (const juce::File&);
    std::unique_ptr<juce::AudioFormatWriter> createWriterForType (const juce::String& path, int fileType);

    // Deletes a writer made here, which moves its file into place, and tells
    // whether every byte got there. On failure (a full disk) the older file of
    // that name is kept as it was. Deleting the writer instead does the same
    // but only logs a failure.
    static juce::Result finishWriter (std::unique_ptr<juce::AudioFormatWriter>);
    // Deletes a writer made here without moving its file into place: the
    // hidden file goes and any older file of that name stays as it was.
    static void abandonWriter (std::unique_ptr<juce::AudioFormatWriter>);

    // The type code of an extension (with or without its dot, any letter case).
    static int getFileType (const juce::String& extension);

    // Length in microseconds, truncated; 0 when the reader has no positive rate.
    static juce::int64 getLengthMicroseconds (const juce::AudioFormatReader&);

    // The song file's own sample rate: what the song record stores and the
    // analysis validates. Differs from the reader's rate for compressed files,
    // whose readers deliver 44100 Hz whatever the file holds.
    static double getFileSampleRate (const juce::AudioFormatReader&);

private:
    double outputSampleRate = 0.0;
    int outputChannels = 0;
    int outputBitsPerSample = 0;
    juce::StringPairArray metadata { false };
    int qualityOptionIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFileIO)
};
