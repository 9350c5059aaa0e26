#pragma once

#include "common/TaskProgressWindow.h"
#include "mix/SessionFileDocument.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A session file task: its body runs on its own thread behind a modal
// progress window that cannot be cancelled. Run it with
// runThread (juce::Thread::Priority::normal), then read getError().
class SessionTask : public TaskProgressWindow
{
public:
    SessionTask (const juce::String& title, const juce::File& file, SessionFileDocument& document)
        : TaskProgressWindow (title, true, false, 10000, "Cancel"), document (document), file (file)
    {
    }

    // Empty on success.
    const juce::String& getError() const { return error; }

protected:
    juce::String error;
    SessionFileDocument& document;
    const juce::File& file; // the caller's

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SessionTask)
};
