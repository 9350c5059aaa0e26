/*
 * Loads a session in two stages: the whole file is read and parsed into a record, then the record
 * is applied to the arrangement. Exceptions from either stage end here as an error text, so
 * callers check the returned string. The task class runs the same function on its thread and
 * stores that text as its error.
 */
#include "mix/LoadSessionFile.h"

#include "common/ExceptionReporting.h"
#include "mix/ArrangementManager.h"
#include "mix/SessionArrangement.h"
#include "mix/SessionFormat.h"

#include <limits>
#include <stdexcept>

namespace
{
constexpr const char* sourceName = "MixSessionDocument";

std::string readWholeFile (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk() || ! file.existsAsFile())
        throw SessionFormatError (SessionFormatError::streamError);
    // Checked before the resize: a negative length would turn into a huge size, and the read below
    // takes an int count.
    const auto length = in.getTotalLength();
    // Far beyond any session: not one to be read into memory.
    if (length < 0 || length > std::numeric_limits<int>::max())
        throw SessionFormatError (SessionFormatError::streamError);
    std::string bytes;
    bytes.resize ((size_t) length);
    // A short read counts as a failure, so the parser does not get a partly filled buffer.
    if (in.read (bytes.data(), (int) bytes.size()) != (int) bytes.size())
        throw SessionFormatError (SessionFormatError::streamError);
    return bytes;
}
} // namespace

juce::String loadSessionFromFile (const juce::File& file, SessionFileDocument& document)
{
    // Tells the handlers which stage failed: they send the reload message themselves just for a
    // failure before applying began.
    bool applying = false;
    try
    {
        const auto record = session::readDocument (readWholeFile (file));
        applying = true;
        session::applyDocument (record, file.getParentDirectory());
        // Set after applying, so a failed load leaves the document's version string as it was.
        document.setSessionVersionString (juce::String (record.versionString));
        return {};
    }
    catch (const std::exception& e)
    {
        // A file that could not be read leaves nothing behind; say so to the views.
        if (! applying)
            ArrangementManager::getInstance()->notifyArrangementReloaded();
        const juce::String error = "An error occurred while loading mix session - " + juce::String (e.what());
        logException (&e, sourceName, __LINE__, error);
        return error;
    }
    catch (...)
    {
        if (! applying)
            ArrangementManager::getInstance()->notifyArrangementReloaded();
        return "An error occurred while loading mix session.";
    }
}

LoadSessionFile::LoadSessionFile (const juce::File& f, SessionFileDocument& d)
    : SessionTask ("Loading...", f, d)
{
}

void LoadSessionFile::run()
{
    setProgress (1.0);
    error = loadSessionFromFile (file, document);
    if (threadShouldExit())
        error = "Interrupted by User";
}
