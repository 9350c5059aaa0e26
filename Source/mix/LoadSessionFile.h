#pragma once

#include "mix/SessionFileDocument.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Reads a session file completely into records, then puts it into the
// arrangement (which is expected empty); song locations without a folder are
// taken in the file's folder. On any failure nothing of the file is left in the
// arrangement and its listeners get the reload message. Returns the error
// text, empty on success.
juce::String loadSessionFromFile (const juce::File& file, SessionFileDocument& document);

// "Loading...": loads on its own thread behind a modal progress window.
// Run it with runThread (juce::Thread::Priority::normal), then read getError().
class LoadSessionFile : public juce::ThreadWithProgressWindow
{
public:
    LoadSessionFile (const juce::File& file, SessionFileDocument& document);

    void run() override;
    const juce::String& getError() const { return error; }

private:
    juce::String error;
    SessionFileDocument& document;
    const juce::File& file;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadSessionFile)
};
