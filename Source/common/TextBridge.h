#pragma once

#include <juce_core/juce_core.h>
#include <wx/app.h>
#include <wx/string.h>

#include <memory>

// Converters between the framework's text and the data layer's wxString.
// Both keep every character, including those outside the basic plane.
wxString toWxString (const juce::String& text);
juce::String fromWxString (const wxString& text);

// The text up to its first NUL character, as TagLib and the framework's
// strings read it: a NUL never travels inside a text.
wxString textBeforeNul (const wxString& text);

// The string library's application object. It must exist while the data layer
// uses wxWidgets; it silences that library's log for the whole run.
class MyApp : public wxAppConsole
{
public:
    MyApp();
    ~MyApp() override;

    int OnRun() override { return 0; }

private:
    struct SavedLogState;
    std::unique_ptr<SavedLogState> savedLogState;
};

// Creates the single MyApp (no-op when one exists) / deletes it (no-op when none).
void createWxAppInstance();
void deleteWxAppInstance();
bool hasWxAppInstance();
