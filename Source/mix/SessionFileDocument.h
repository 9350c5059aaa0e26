#pragma once

#include <juce_core/juce_core.h>

// What the session file's load, save and zip tasks need of the session
// document (which implements it): its version string and its title.
class SessionFileDocument
{
public:
    virtual ~SessionFileDocument() = default;

    virtual juce::String getSessionVersionString() const = 0;
    // A loaded file's version string replaces the document's.
    virtual void setSessionVersionString (const juce::String&) = 0;
    // Empty when untitled; names the session inside a zip.
    virtual juce::String getSessionTitle() const = 0;
};
