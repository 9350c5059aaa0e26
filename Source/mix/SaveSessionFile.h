#pragma once

#include "mix/SessionTask.h"

// Writes the arrangement as a session file at `file`. The file is written
// beside its target and moved into place only when complete, so a failure
// leaves an older file as it was. Returns the error text, empty on success.
juce::String saveSessionToFile (const juce::File& file, SessionFileDocument& document);

// The bytes of a session text into a file, replacing it only when whole;
// throws std::runtime_error ("stream error") when that fails.
void writeSessionText (const juce::File& file, const std::string& text);

// "Saving...": saves on its own thread behind a modal progress window.
class SaveSessionFile : public SessionTask
{
public:
    SaveSessionFile (const juce::File& file, SessionFileDocument& document);

    void run() override;
};
