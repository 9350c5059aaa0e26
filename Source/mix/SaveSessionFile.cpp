/*
 * Saves the session in three steps: capture the arrangement as a record, turn it into text, write
 * the text through a replacing writer. Failures travel as exceptions up to saveSessionToFile,
 * which turns them into the returned error text, so the task thread only has to store it.
 */
#include "mix/SaveSessionFile.h"

#include "common/ExceptionReporting.h"
#include "common/ReplacingFileWriter.h"
#include "mix/SessionArrangement.h"
#include "mix/SessionFormat.h"

#include <stdexcept>

namespace
{
constexpr const char* sourceName = "MixSessionDocument";
constexpr const char* streamError = "stream error";
} // namespace

void writeSessionText (const juce::File& file, const std::string& text)
{
    ReplacingFileWriter writer (file);
    auto* out = writer.getStream();
    if (out == nullptr || ! out->write (text.data(), text.size()))
    {
        writer.abandon();
        throw std::runtime_error (streamError);
    }
    const auto committed = writer.commit();
    if (committed.failed())
    {
        // The reason goes to the log here because the exception carries only the general text.
        juce::Logger::writeToLog ("Session not written: " + file.getFullPathName() + " - " + committed.getErrorMessage());
        throw std::runtime_error (streamError);
    }
}

juce::String saveSessionToFile (const juce::File& file, SessionFileDocument& document)
{
    try
    {
        const auto record = session::captureDocument (document.getSessionVersionString());
        // The whole text exists before the writer is opened, so a failure in capture or formatting
        // never touches the target.
        writeSessionText (file, session::writeDocument (record));
        return {};
    }
    catch (const std::exception& e)
    {
        const juce::String error = "An error occurred while saving mix session - " + juce::String (e.what());
        logException (&e, sourceName, __LINE__, error);
        return error;
    }
    catch (...)
    {
        return "An error occurred while saving mix session.";
    }
}

SaveSessionFile::SaveSessionFile (const juce::File& f, SessionFileDocument& d)
    : SessionTask ("Saving...", f, d)
{
}

void SaveSessionFile::run()
{
    // The save reports no steps of its own, so the bar is set to full beforehand.
    setProgress (1.0);
    wait (100);
    error = saveSessionToFile (file, document);
}
