#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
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

// A modal dialog around a component the caller owns.
struct DialogRequest
{
    juce::String title;
    juce::Component* centreAround = nullptr; // null: the screen
    juce::Colour background { juce::Colours::white };
    bool escapeKeyCloses = true;
    bool resizable = false;
};

class Service
{
public:
    virtual ~Service() = default;
    // One button that closes the alert, labelled buttonText.
    virtual void alert (Icon icon, const juce::String& title, const juce::String& message,
                        const juce::String& buttonText) = 0;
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
    // A modal alert whose only answer is a component of the caller's (a row of
    // buttons and toggles, say), made for the alert window: hiding that window
    // ends the alert. The caller reads the answer from its component.
    virtual void alertWithContent (Icon icon, const juce::String& title, const juce::String& message,
                                   const std::function<juce::Component& (juce::Component& window)>& makeContent);
    // Runs the component in a modal dialog window; returns the modal result its
    // controls end it with, 0 when the window is closed otherwise. The caller
    // keeps the component. A scripted form can drive the component and end it.
    virtual int showDialog (juce::Component& content, const DialogRequest& request);
};

// The framework's modal windows. Off the message thread an alert is posted to
// the message thread instead of shown there and then.
class JuceService : public Service
{
public:
    void alert (Icon, const juce::String&, const juce::String&, const juce::String&) override;
    int question (Icon, const juce::String&, const juce::String&, const juce::StringArray&) override;
    juce::Array<juce::File> chooseFiles (const FileChooserRequest&) override;
};

Service& service();
// Replaces the service; returns the previous one.
std::unique_ptr<Service> setService (std::unique_ptr<Service>);

// The framework's own button text, for alerts that name none.
constexpr const char* defaultButtonText = "OK";

inline void alert (Icon icon, const juce::String& title, const juce::String& message,
                   const juce::String& buttonText = defaultButtonText)
{
    service().alert (icon, title, message, buttonText);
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
inline void alertWithContent (Icon icon, const juce::String& title, const juce::String& message,
                              const std::function<juce::Component& (juce::Component& window)>& makeContent)
{
    service().alertWithContent (icon, title, message, makeContent);
}
inline int showDialog (juce::Component& content, const DialogRequest& request)
{
    return service().showDialog (content, request);
}

// A save chooser for one file type ("*" + extension), warning before a file is
// replaced: the chosen file with the extension put in place of its own (or
// added), or none when cancelled.
juce::File chooseFileToSave (const juce::String& title, const juce::File& initialLocation, const juce::String& extension);
} // namespace Dialogs
