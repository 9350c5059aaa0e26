#include "mix/ZipTask.h"

#include "common/Dialogs.h"
#include "common/TextBridge.h"
#include "common/ReplacingFileWriter.h"
#include "mix/ArrangementManager.h"
#include "mix/SessionArrangement.h"
#include "mix/SessionFormat.h"

#include <map>

namespace
{
// The zip writer has no zip64: offsets and sizes above this wrap.
constexpr juce::uint64 zipLimitBytes = 0xffffffffull;
constexpr int maxZipEntries = 0xffff;
// Local header and central directory record per entry, besides the name twice.
constexpr juce::uint64 entryOverheadBytes = 30 + 46;
constexpr juce::uint64 endRecordBytes = 22;

// The file behind a chain of links: the zip writer would store a link as a link.
juce::File linkTarget (juce::File file)
{
    for (int hops = 0; hops < 40 && file.isSymbolicLink(); ++hops)
        file = file.getLinkedTarget();
    return file;
}

juce::uint64 entryBytes (const juce::String& name, juce::uint64 dataBytes)
{
    return entryOverheadBytes + 2 * (juce::uint64) name.getNumBytesAsUTF8() + dataBytes;
}
} // namespace

ZipTask::ZipTask (const juce::File& zipFile, SessionFileDocument& d) : SessionTask ("Zipping Files...", zipFile, d) {}

void ZipTask::run()
{
    setProgress (1.0);
    error = writeZip (file, document);
}

void ZipTask::collectAndZip (const juce::File& zipFile, SessionFileDocument& document)
{
    juce::String error;
    {
        ZipTask task (zipFile, document);
        task.runThread (juce::Thread::Priority::normal);
        error = task.getError();
    }
    if (error.isNotEmpty())
        Dialogs::alert (Dialogs::Icon::warning, failureTitle, zipFile.getFileName() + " - " + error);
}

juce::StringArray ZipTask::storedNames (const juce::Array<juce::File>& songFiles)
{
    juce::StringArray names;
    std::map<juce::String, juce::String> nameOfPath;
    for (const auto& f : songFiles)
    {
        const auto path = f.getFullPathName();
        const auto known = nameOfPath.find (path);
        if (known != nameOfPath.end())
        {
            names.add (known->second);
            continue;
        }
        auto name = f.getFileName();
        for (int n = 2; names.contains (name, false); ++n)
            name = f.getFileNameWithoutExtension() + "(" + juce::String (n) + ")" + f.getFileExtension();
        nameOfPath.emplace (path, name);
        names.add (name);
    }
    return names;
}

juce::String ZipTask::writeZip (const juce::File& zipFile, SessionFileDocument& document)
{
    session::DocumentRecord record;
    juce::Array<juce::File> songFiles;
    try
    {
        const juce::ScopedLock sl (ArrangementManager::getLock());
        record = session::captureDocument (document.getSessionVersionString());
        ArrangementManager::getInstance()->getSongFiles (songFiles);
    }
    catch (const std::exception& e)
    {
        return "An error occurred while saving mix session - " + juce::String (e.what());
    }
    if (songFiles.size() != (int) record.arrangement.songs.size())
        return "the arrangement changed while it was collected";

    // Inside the zip every song is named by its stored name alone.
    const auto names = storedNames (songFiles);
    for (size_t k = 0; k < record.arrangement.songs.size(); ++k)
    {
        auto& location = record.arrangement.songs[k].info.location;
        location.path.clear();
        location.name = toWxString (names[(int) k]);
    }
    const auto sessionText = session::writeDocument (record);
    const auto title = document.getSessionTitle();
    const auto sessionName = (title.isNotEmpty() ? title : zipFile.getFileNameWithoutExtension()) + ".msf";

    juce::ZipFile::Builder builder;
    builder.addEntry (new juce::MemoryInputStream (sessionText.data(), sessionText.size(), true), 0, sessionName,
                      juce::Time::getCurrentTime());
    juce::uint64 total = entryBytes (sessionName, sessionText.size()) + endRecordBytes;
    int entries = 1;

    // Each file once, by its exact path; a file that is gone is left out (the
    // session still names it, as a missing clip).
    std::map<juce::String, bool> added;
    for (int k = 0; k < songFiles.size(); ++k)
    {
        const auto& f = songFiles.getReference (k);
        if (! added.emplace (f.getFullPathName(), true).second)
            continue;
        const auto content = linkTarget (f);
        if (! content.existsAsFile())
            continue;
        builder.addFile (content, 0, names[k]);
        total += entryBytes (names[k], (juce::uint64) content.getSize());
        ++entries;
    }
    if (total > zipLimitBytes || entries > maxZipEntries)
        return "the session and its songs come to more than a zip file can hold (4 GiB)";

    ReplacingFileWriter writer (zipFile);
    auto* out = writer.getStream();
    if (out == nullptr)
        return writer.getError();
    if (! builder.writeToStream (*out, nullptr))
    {
        writer.abandon();
        return "a song file could not be read";
    }
    // The zip writer does not check its stream: the commit checks every byte.
    const auto committed = writer.commit();
    return committed.wasOk() ? juce::String() : committed.getErrorMessage();
}
