/*
 * Converts text between JUCE and wxWidgets by explicit length, and manages the one MyApp object.
 * Creating, deleting and querying it share a static pointer behind one recursive mutex. The object
 * switches wxWidgets logging off when built and restores the earlier state when destroyed.
 */
#include "common/TextBridge.h"

#include <wx/log.h>

#include <mutex>

wxString toWxString (const juce::String& text)
{
    // wchar_t is UTF-32 here, as is wxString's wide form.
    return wxString (text.toWideCharPointer(), (size_t) text.length());
}

juce::String fromWxString (const wxString& text)
{
    static_assert (sizeof (wchar_t) == sizeof (juce::juce_wchar), "wide characters are UTF-32 here");
    const wchar_t* wide = text.wc_str();
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (wide)),
                         (size_t) text.length());
}

wxString textBeforeNul (const wxString& text)
{
    // A text of "ab", NUL, "cd" comes back as "ab"; one without a NUL comes back whole.
    const auto nul = text.find (wxUniChar (0));
    return nul == wxString::npos ? text : text.Left (nul);
}

struct MyApp::SavedLogState
{
    bool wasEnabled;
};

MyApp::MyApp()
    : savedLogState (std::make_unique<SavedLogState> (SavedLogState { wxLog::IsEnabled() }))
{
    wxLog::EnableLogging (false);
}

MyApp::~MyApp()
{
    wxLog::EnableLogging (savedLogState->wasEnabled);
}

namespace
{
std::recursive_mutex& wxAppSlotLock()
{
    static std::recursive_mutex lock;
    return lock;
}

MyApp*& wxAppSlot()
{
    static MyApp* instance = nullptr;
    return instance;
}
} // namespace

void createWxAppInstance()
{
    std::lock_guard<std::recursive_mutex> guard (wxAppSlotLock());
    if (wxAppSlot() != nullptr)
        return;
    wxAppSlot() = new MyApp();
    wxAppConsole::SetInstance (wxAppSlot());
}

void deleteWxAppInstance()
{
    std::lock_guard<std::recursive_mutex> guard (wxAppSlotLock());
    if (auto* app = wxAppSlot())
    {
        // The slot is emptied before the delete, so it never points to a destroyed object. The
        // library's own pointer is cleared only if it still names this object; another instance
        // set meanwhile stays.
        wxAppSlot() = nullptr;
        if (wxAppConsole::GetInstance() == app)
            wxAppConsole::SetInstance (nullptr);
        delete app;
    }
}

bool hasWxAppInstance()
{
    std::lock_guard<std::recursive_mutex> guard (wxAppSlotLock());
    return wxAppSlot() != nullptr;
}
