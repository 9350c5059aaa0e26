#pragma once

#include "mix/SessionTask.h"

// Reads a session file completely into records, then puts it into the
// arrangement (which is expected empty); song locations without a folder are
// taken in the file's folder. On any failure nothing of the file is left in the
// arrangement and its listeners get the reload message. Returns the error
// text, empty on success.
juce::String loadSessionFromFile (const juce::File& file, SessionFileDocument& document);

// "Loading...": loads on its own thread behind a modal progress window.
class LoadSessionFile : public SessionTask
{
public:
    LoadSessionFile (const juce::File& file, SessionFileDocument& document);

    void run() override;
};
