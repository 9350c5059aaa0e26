/*
 * Records the mix into an audio file: a render source gives one block after another, a second
 * thread encodes them, and the finished file is then tagged and described. record drives the run
 * and turns exceptions from it into a log line and an alert, while renderToFile holds the loop and
 * reports only completion or cancelling. The play head time returned with each block decides both
 * the progress shown and where the loop ends. ArrangementRenderSource works on the shared
 * arrangement and play head, so the graph must already be set up for recording when the first
 * block is asked for.
 */
#include "engine/MixRecorder.h"

#include "common/AppFolders.h"
#include "common/Dialogs.h"
#include "common/TextBridge.h"
#include "engine/AudioDevice.h"
#include "engine/PipelinedAudioWriter.h"
#include "library/analysis/Functor.h"
#include "library/audio/AudioFileIO.h"
#include "library/audio/AudioFormatRegistry.h"
#include "library/import/SongTags.h"
#include "mix/ArrangementManager.h"
#include "timebase/Timebase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <stdexcept>

// Throws when the arrangement or play head does not exist, or when its graph is not an
// AudioProcessor; record catches this, so the run ends as a failed recording.
double ArrangementRenderSource::renderNextBlock (juce::AudioBuffer<float>& block)
{
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    auto* graph = arrangement != nullptr ? dynamic_cast<juce::AudioProcessor*> (arrangement->getMixProcessorGraph()) : nullptr;
    auto* playHead = Timebase::getInstance();
    if (graph == nullptr || playHead == nullptr)
        throw std::runtime_error ("no mix graph to record");
    graph->processBlock (block, midi);
    // The buffer outlives the call, so messages left in it would be fed into the next block.
    midi.clear();
    return playHead->getTime();
}

namespace MixRecorder
{
double mixEndSeconds()
{
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    auto* playHead = Timebase::getInstance();
    if (arrangement == nullptr || playHead == nullptr)
        return 0.0;
    return playHead->beatToTime (arrangement->getLastBeat());
}

int blockSizeForDeviceBuffer (int deviceBufferSize)
{
    // No device gives 0, which would render empty blocks for ever.
    return deviceBufferSize > 0 ? juce::jmin (deviceBufferSize, maxBlockSize) : maxBlockSize;
}

int getRecordBlockSize()
{
    int bufferSize = 0;
    if (auto* manager = getAudioDeviceManager())
        if (auto* device = manager->getCurrentAudioDevice())
            bufferSize = device->getCurrentBufferSizeSamples();
    return blockSizeForDeviceBuffer (bufferSize);
}

// The negated test also sends a NaN length to 100. The result is cut, not rounded: 30 s of 120 s
// gives 25, and 119.9 s gives 99. A block that ends past a very short mix can give more than 100.
int percentDone (double t, double lengthSeconds)
{
    if (! (lengthSeconds > 0.0))
        return 100;
    return (int) (t * 100.0 / lengthSeconds);
}

namespace
{
enum class Outcome
{
    complete,
    cancelled
};

// Steps 3 to 7: the render loop into the writer. Throws on a failure; the
// file is then dropped by the writer's destructor.
Outcome renderToFile (MixRenderSource& source, const Request& request, Functor& progress)
{
    AudioFileIO io;
    io.setOutputFormat (sampleRate, numChannels, bitsPerSample);
    auto writer = io.createWriterFor (request.output);
    if (writer == nullptr)
        throw std::runtime_error ("no writer for " + request.output.getFullPathName().toStdString());

    PipelinedAudioWriter pipe (std::move (writer), numChannels, request.blockSize);
    bool stop = false;
    // The loop tests the time after rendering, so at least one block is rendered and the last one
    // is kept whole. The file can therefore run past the length by up to a block, about 23 ms for
    // 1024 samples.
    double t = 0.0;
    do
    {
        auto& block = pipe.nextBlock();
        block.clear();
        t = source.renderNextBlock (block);
        stop = progress (percentDone (t, request.lengthSeconds));
        // A time of 0 means the play head has not moved yet, so that block is left out; as only
        // push moves the ring on, nextBlock then gives the same buffer again. A false result may
        // stem from an earlier block, since writing lags behind.
        if (t != 0.0 && ! pipe.push (block.getNumSamples()))
            throw std::runtime_error ("the recording could not be written");
    } while (t < request.lengthSeconds && ! stop && ! progress.shouldCancel());

    if (stop || progress.shouldCancel())
    {
        pipe.abandon();
        return Outcome::cancelled;
    }
    // Blocks may still be queued here, so a write that fails after the last push shows up only in
    // this result.
    const auto finished = pipe.finish();
    if (finished.failed())
        throw std::runtime_error (finished.getErrorMessage().toStdString());
    return Outcome::complete;
}

std::unique_ptr<songinfo_t> describeRecording (const Request& request)
{
    auto info = std::make_unique<songinfo_t>();
    info->location.path = toWxString (request.output.getParentDirectory().getFullPathName());
    info->location.name = toWxString (request.output.getFileName());
    info->dateTimeCreated = toWxString (juce::Time::getCurrentTime().toString (true, true, false, false));
    info->track = toWxString (request.output.getFileName());
    info->artist = toWxString (request.artist);
    info->album = toWxString (AppFolders::applicationName);
    return info;
}
} // namespace

std::unique_ptr<songinfo_t> record (MixRenderSource& source, const Request& request, Functor& progress)
{
    if (progress.shouldCancel())
        return {};
    try
    {
        if (renderToFile (source, request, progress) == Outcome::cancelled)
            return {};

        auto info = describeRecording (request);
        writeMixTags (*info, request.output);
        // The length is measured from the written file, because the last block usually ends past
        // the requested length.
        std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (request.output));
        if (reader != nullptr)
            info->length = AudioFileIO::getLengthMicroseconds (*reader);
        return info;
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (juce::String (errorMessage) + " (" + e.what() + ")");
    }
    catch (...)
    {
        juce::Logger::writeToLog (errorMessage);
    }
    Dialogs::alert (Dialogs::Icon::warning, errorTitle, errorMessage, "Ok");
    return {};
}
} // namespace MixRecorder
