#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Every modal alert, question and file chooser goes through here, so that tests
// can script the answers (install a scripted form with Dialogs::setService).
namespace Dialogs
{
enum class Icon { none, info, warning, question };

struct FileChooserRequest
{
    juce::String title;
    juce::File initialLocation;
    juce::String patterns;       // "*.wav;*.mp3"
    bool forSaving = false;
    bool chooseFolders = false;  // files and folders
    bool allowMultiple = false;
    bool warnAboutOverwriting = true;
};

class Service
{
public:
    virtual ~Service() = default;
    virtual void alert (Icon icon, const juce::String& title, const juce::String& message) = 0;
    // Returns the index of the chosen button (0 for the first), -1 when dismissed.
    virtual int question (Icon icon, const juce::String& title, const juce::String& message,
                          const juce::StringArray& buttons) = 0;
    // Returns the chosen files, empty when cancelled.
    virtual juce::Array<juce::File> chooseFiles (const FileChooserRequest& request) = 0;
    // Shows a pop-up menu modally; returns the chosen item id, 0 when dismissed.
    // A scripted form can reach the menu's custom components and drive them.
    virtual int showMenu (juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
    {
        return menu.showMenu (options);
    }
};

// The framework's modal windows. Off the message thread an alert is posted to
// the message thread instead of shown there and then.
class JuceService : public Service
{
public:
    void alert (Icon, const juce::String&, const juce::String&) override;
    int question (Icon, const juce::String&, const juce::String&, const juce::StringArray&) override;
    juce::Array<juce::File> chooseFiles (const FileChooserRequest&) override;
};

Service& service();
// Replaces the service; returns the previous one.
std::unique_ptr<Service> setService (std::unique_ptr<Service>);

inline void alert (Icon icon, const juce::String& title, const juce::String& message)
{
    service().alert (icon, title, message);
}
inline int question (Icon icon, const juce::String& title, const juce::String& message, const juce::StringArray& buttons)
{
    return service().question (icon, title, message, buttons);
}
inline juce::Array<juce::File> chooseFiles (const FileChooserRequest& request)
{
    return service().chooseFiles (request);
}
inline int showMenu (juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
    return service().showMenu (menu, options);
}
} // namespace Dialogs
