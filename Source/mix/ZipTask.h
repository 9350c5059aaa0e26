#pragma once

#include "mix/SessionTask.h"

// "Collect Session and Zip...": the session and every song file it uses,
// stored uncompressed side by side in one zip. Inside, the session names each
// song by its stored name alone, so that it finds the songs beside it once
// unpacked. The zip is written beside its target and moved into place only
// when whole: a failure keeps an older zip and is shown as a warning.
class ZipTask : public SessionTask
{
public:
    ZipTask (const juce::File& zipFile, SessionFileDocument& document);

    void run() override;

    // Runs the task behind its window and warns ("Failed to Write") on failure.
    static void collectAndZip (const juce::File& zipFile, SessionFileDocument& document);

    // The name each song file is stored under, in clip order: its file name,
    // made unique with "(2)", "(3)"... before the extension; a file used by
    // several clips keeps the name of its first. Paths are compared exactly.
    static juce::StringArray storedNames (const juce::Array<juce::File>& songFiles);

    // Writes the zip; returns the reason it failed, empty on success.
    static juce::String writeZip (const juce::File& zipFile, SessionFileDocument& document);

    static constexpr const char* failureTitle = "Failed to Write";
};
