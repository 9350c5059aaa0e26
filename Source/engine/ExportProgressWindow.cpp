/*
 * Makes one recording on the progress window's thread: run turns the constructor's values into a
 * request, and MixRecorder reports back through the callback.
 */
#include "engine/ExportProgressWindow.h"

#include "common/ExceptionReporting.h"

ExportProgressWindow::ExportProgressWindow (const juce::File& file, const juce::String& djName, MixRenderSource* s,
                                            double length)
    : TaskProgressWindow ("Record To File", true, true, cancelTimeoutMs, "Cancel"),
      output (file),
      artist (djName),
      source (s),
      lengthSeconds (length)
{
    setStatusMessage ("Writing to " + output.getFileName() + "...");
}

ExportProgressWindow::~ExportProgressWindow() = default;

void ExportProgressWindow::run()
{
    guarded ("ExportProgressWindow", __LINE__, [this]
    {
        // A cancel that came before the thread got going leaves recorded empty.
        if (threadShouldExit())
            return;
        ArrangementRenderSource arrangementSource;
        MixRecorder::Request request;
        request.output = output;
        request.artist = artist;
        request.blockSize = MixRecorder::getRecordBlockSize();
        // A negative length, such as the default -1.0, means up to the mix's end; 0.0 is taken as
        // given.
        request.lengthSeconds = lengthSeconds >= 0.0 ? lengthSeconds : MixRecorder::mixEndSeconds();
        ExportProgressCallback progress (*this);
        // The fallback source and the callback live on this stack, so they last only for this
        // call.
        recorded = MixRecorder::record (source != nullptr ? *source : arrangementSource, request, progress);
    });
}
