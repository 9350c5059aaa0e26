/*
 * Maps file extensions to type codes, makes WAV and MP3 writers whose file replaces the target at
 * the end, and reads length and rate from readers. createWriterFor leads to createWriterForType,
 * which wraps the format's writer in a ReplacingAudioWriter; the wrapper and the stream's callback
 * share one result. finishWriter and abandonWriter recognise that wrapper by its dynamic type and
 * end it one way or the other. The output format has to be set beforehand, because it is read when
 * the writer is made.
 */
#include "library/audio/AudioFileIO.h"

#include "common/ReplacingFileWriter.h"
#include "library/audio/CoreAudioFormat.h"
#include "library/audio/MP3AudioFormat.h"

namespace
{
struct ExtensionType
{
    const char* extension;
    int type;
};

constexpr ExtensionType extensionTypes[] = {
    { ".wav", AudioFileIO::wavFile },  { ".mp3", AudioFileIO::mp3File }, { ".aif", AudioFileIO::aiffFile },
    { ".aiff", AudioFileIO::aiffFile }, { ".mp4", AudioFileIO::mp4File }, { ".m4a", AudioFileIO::mp4File },
};

// Forwards to the format's writer. Deleting that writer deletes its stream,
// which moves the file into place; the outcome lands in `outcome`.
class ReplacingAudioWriter : public juce::AudioFormatWriter
{
public:
    // The base gets a null stream because `inner` already owns the real one, and two owners would
    // delete it twice.
    ReplacingAudioWriter (std::unique_ptr<juce::AudioFormatWriter> formatWriter, ReplacingFileOutputStream& ownedStream,
                          std::shared_ptr<juce::Result> result)
        : juce::AudioFormatWriter (nullptr, formatWriter->getFormatName(), formatWriter->getSampleRate(),
                                   (unsigned int) formatWriter->getNumChannels(),
                                   (unsigned int) formatWriter->getBitsPerSample()),
          inner (std::move (formatWriter)),
          stream (ownedStream),
          outcome (std::move (result))
    {
        // Copied from the inner writer, so callers that ask isFloatingPoint hand over samples in
        // the form it expects.
        usesFloatingPointData = inner->isFloatingPoint();
    }

    bool write (const int** samples, int numSamples) override { return inner->write (samples, numSamples); }
    bool flush() override { return inner->flush(); }

    // Ends the wrapper's use: `inner` is null afterwards, so no write or flush may follow.
    juce::Result finish()
    {
        // Must come before the result is read, as until then `outcome` still holds the failure it
        // was created with.
        inner.reset();
        return *outcome;
    }

    void abandon()
    {
        // Has to precede the reset, which destroys the stream this reference points to.
        stream.abandon(); // the format writer's last bytes go nowhere
        inner.reset();
    }

private:
    std::unique_ptr<juce::AudioFormatWriter> inner;
    ReplacingFileOutputStream& stream; // owned by `inner`
    std::shared_ptr<juce::Result> outcome;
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
    // "MP3" becomes ".MP3", then ".mp3", and so matches the table's lower-case entries.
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
    // AIFF and MP4 have type codes but no writer here, so they end in the empty return like
    // unknown types.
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

    // Starts as a failure, so a stream that never reports does not pass for a success. It is
    // shared because the callback and the wrapper both hold it.
    auto outcome = std::make_shared<juce::Result> (juce::Result::fail ("the file was not finished"));
    auto stream = std::make_unique<ReplacingFileOutputStream> (target, [outcome] (const juce::Result& r) { *outcome = r; });
    if (! stream->openedOk())
    {
        stream->abandon();
        return {};
    }

    // The format gets a raw pointer while `stream` keeps ownership until a writer exists. A
    // negative channel count is raised to 0 first, since the cast would turn -1 into 4294967295.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), outputSampleRate, (unsigned int) juce::jmax (0, outputChannels),
                                 outputBitsPerSample, metadata, qualityOptionIndex));
    if (writer == nullptr)
    {
        stream->abandon(); // the format left the stream to us
        return {};
    }
    auto& owned = *stream.release(); // the writer owns it now
    return std::make_unique<ReplacingAudioWriter> (std::move (writer), owned, std::move (outcome));
}

juce::Result AudioFileIO::finishWriter (std::unique_ptr<juce::AudioFormatWriter> writer)
{
    // Any other writer, or null, has no outcome to ask for: it is simply deleted and reported as
    // ok.
    if (auto* ours = dynamic_cast<ReplacingAudioWriter*> (writer.get()))
        return ours->finish();
    writer.reset();
    return juce::Result::ok();
}

void AudioFileIO::abandonWriter (std::unique_ptr<juce::AudioFormatWriter> writer)
{
    if (auto* ours = dynamic_cast<ReplacingAudioWriter*> (writer.get()))
        ours->abandon();
    writer.reset();
}

juce::int64 AudioFileIO::getLengthMicroseconds (const juce::AudioFormatReader& reader)
{
    // Written as a negation so that a NaN rate also gives 0.
    if (! (reader.sampleRate > 0.0))
        return 0;
    // Computed in double: 66150 samples at 44100 Hz are 1.5 seconds, or 1500000.
    return (juce::int64) ((double) reader.lengthInSamples / reader.sampleRate * 1000000.0);
}

double AudioFileIO::getFileSampleRate (const juce::AudioFormatReader& reader)
{
    // Only readers that store this key differ here: a 48000 Hz MP3 gives 48000 although its reader
    // says 44100.
    const auto own = reader.metadataValues.getValue (CoreAudioFormatReader::fileSampleRateKey, {});
    return own.isNotEmpty() ? own.getDoubleValue() : reader.sampleRate;
}
