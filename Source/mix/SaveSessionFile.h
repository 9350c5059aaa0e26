#pragma once

#include "mix/SessionFileDocument.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Writes the arrangement as a session file at `file`. The file is written
// beside its target and moved into place only when complete, so a failure
// leaves an older file as it was. Returns the error text, empty on success.
juce::String saveSessionToFile (const juce::File& file, SessionFileDocument& document);

// The bytes of a session text into a file, replacing it only when whole;
// throws std::runtime_error ("stream error") when that fails.
void writeSessionText (const juce::File& file, const std::string& text);

// "Saving...": saves on its own thread behind a modal progress window.
// Run it with runThread (juce::Thread::Priority::normal), then read getError().
class SaveSessionFile : public juce::ThreadWithProgressWindow
{
public:
    SaveSessionFile (const juce::File& file, SessionFileDocument& document);

    void run() override;
    const juce::String& getError() const { return error; }

private:
    juce::String error;
    SessionFileDocument& document;
    const juce::File& file;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveSessionFile)
};
