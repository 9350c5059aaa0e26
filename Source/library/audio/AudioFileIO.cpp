#include "library/audio/AudioFileIO.h"

#include "library/audio/CoreAudioFormat.h"
#include "library/audio/MP3AudioFormat.h"

namespace
{
constexpr int outputBufferBytes = 32768;

struct ExtensionType
{
    const char* extension;
    int type;
};

constexpr ExtensionType extensionTypes[] = {
    { ".wav", AudioFileIO::wavFile },  { ".mp3", AudioFileIO::mp3File }, { ".aif", AudioFileIO::aiffFile },
    { ".aiff", AudioFileIO::aiffFile }, { ".mp4", AudioFileIO::mp4File }, { ".m4a", AudioFileIO::mp4File },
};

// Writes to a hidden file beside the target and moves it into the target's
// place when deleted, unless a write failed or the stream was abandoned.
class ReplacingFileOutputStream : public juce::OutputStream
{
public:
    explicit ReplacingFileOutputStream (const juce::File& target)
        : temporary (target, juce::TemporaryFile::useHiddenFile),
          stream (std::make_unique<juce::FileOutputStream> (temporary.getFile(), outputBufferBytes))
    {
        if (stream->failedToOpen())
            failed = true;
    }

    ~ReplacingFileOutputStream() override
    {
        if (! failed)
        {
            stream->flush();
            failed = stream->getStatus().failed();
        }
        stream.reset();
        if (! failed && ! abandoned && ! temporary.overwriteTargetFileWithTemporary())
            juce::Logger::writeToLog ("Could not move the written file into place: "
                                      + temporary.getTargetFile().getFullPathName());
        // The temporary object deletes whatever is left of the hidden file.
    }

    bool openedOk() const noexcept { return ! failed; }
    void abandon() noexcept { abandoned = true; }

    void flush() override { stream->flush(); }
    bool setPosition (juce::int64 newPosition) override { return stream->setPosition (newPosition); }
    juce::int64 getPosition() override { return stream->getPosition(); }

    bool write (const void* data, size_t numBytes) override
    {
        const bool ok = ! failed && stream->write (data, numBytes);
        failed = ! ok;
        return ok;
    }

private:
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::FileOutputStream> stream;
    bool failed = false, abandoned = false;
};
} // namespace

AudioFileIO::AudioFileIO() = default;
AudioFileIO::~AudioFileIO() = default;

void AudioFileIO::setOutputFormat (double sampleRate, int numChannels, int bitsPerSample)
{
    outputSampleRate = sampleRate;
    outputChannels = numChannels;
    outputBitsPerSample = bitsPerSample;
}

int AudioFileIO::getFileType (const juce::String& extension)
{
    const auto dotted = (extension.startsWithChar ('.') ? extension : "." + extension).toLowerCase();
    for (const auto& entry : extensionTypes)
        if (dotted == entry.extension)
            return entry.type;
    return otherFile;
}

std::unique_ptr<juce::AudioFormatWriter> AudioFileIO::createWriterFor (const juce::File& file)
{
    return createWriterForType (file.getFullPathName(), getFileType (file.getFileExtension()));
}

std::unique_ptr<juce::AudioFormatWriter> AudioFileIO::createWriterForType (const juce::String& path, int fileType)
{
    std::unique_ptr<juce::AudioFormat> format;
    if (fileType == wavFile)
        format = std::make_unique<juce::WavAudioFormat>();
    else if (fileType == mp3File)
        format = std::make_unique<MP3AudioFormat>();
    else
        return {};

    if (! juce::File::isAbsolutePath (path))
        return {};
    const juce::File target (path);
    if (target.isDirectory() || (target.existsAsFile() && ! target.hasWriteAccess()))
        return {};

    auto stream = std::make_unique<ReplacingFileOutputStream> (target);
    if (! stream->openedOk())
    {
        stream->abandon();
        return {};
    }

    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), outputSampleRate, (unsigned int) juce::jmax (0, outputChannels),
                                 outputBitsPerSample, metadata, qualityOptionIndex));
    if (writer == nullptr)
    {
        stream->abandon(); // the format left the stream to us
        return {};
    }
    stream.release(); // the writer owns it now
    return writer;
}

juce::int64 AudioFileIO::getLengthMicroseconds (const juce::AudioFormatReader& reader)
{
    if (! (reader.sampleRate > 0.0))
        return 0;
    return (juce::int64) ((double) reader.lengthInSamples / reader.sampleRate * 1000000.0);
}

double AudioFileIO::getFileSampleRate (const juce::AudioFormatReader& reader)
{
    const auto own = reader.metadataValues.getValue (CoreAudioFormatReader::fileSampleRateKey, {});
    return own.isNotEmpty() ? own.getDoubleValue() : reader.sampleRate;
}
