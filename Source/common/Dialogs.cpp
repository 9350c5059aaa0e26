/*
 * Shows alerts, questions, file choosers and dialogs through JUCE's modal windows, behind one
 * replaceable service. The free functions in the header fetch the current service on each call, so
 * a replacement takes effect from the next call on. Questions, choosers and dialogs block until
 * the user answers and must run on the message thread; an alert may come from another thread.
 */
#include "common/Dialogs.h"

#include <mutex>

namespace Dialogs
{
namespace
{
std::mutex serviceLock;
std::unique_ptr<Service>& current()
{
    static std::unique_ptr<Service> s = std::make_unique<JuceService>();
    return s;
}

juce::MessageBoxIconType toJuceIcon (Icon icon)
{
    switch (icon)
    {
        case Icon::info: return juce::MessageBoxIconType::InfoIcon;
        case Icon::warning: return juce::MessageBoxIconType::WarningIcon;
        case Icon::question: return juce::MessageBoxIconType::QuestionIcon;
        case Icon::none: break;
    }
    return juce::MessageBoxIconType::NoIcon;
}
} // namespace

// The lock is released before the caller uses the reference, so a service must outlive the calls
// still running on it.
Service& service()
{
    std::lock_guard<std::mutex> guard (serviceLock);
    return *current();
}

std::unique_ptr<Service> setService (std::unique_ptr<Service> replacement)
{
    std::lock_guard<std::mutex> guard (serviceLock);
    auto previous = std::move (current());
    // Null brings the JUCE form back, so the slot is never left empty and service() can
    // dereference it.
    current() = replacement != nullptr ? std::move (replacement) : std::make_unique<JuceService>();
    return previous;
}

int Service::showDialog (juce::Component& content, const DialogRequest& request)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::DialogWindow::LaunchOptions options;
    // The window only borrows the content, which goes back to the caller undeleted.
    options.content.setNonOwned (&content);
    options.dialogTitle = request.title;
    options.componentToCentreAround = request.centreAround;
    options.dialogBackgroundColour = request.background;
    options.escapeKeyTriggersCloseButton = request.escapeKeyCloses;
    options.resizable = request.resizable;
    options.useNativeTitleBar = true;
    return options.runModal();
}

void JuceService::alert (Icon icon, const juce::String& title, const juce::String& message,
                         const juce::String& buttonText)
{
    // Without a message manager there is nothing to show the alert on, and none is created for it.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
        return;
    if (mm->isThisTheMessageThread())
    {
        juce::AlertWindow::showMessageBox (toJuceIcon (icon), title, message, buttonText);
        return;
    }
    // Captured by value, since the lambda runs after this call has returned.
    juce::MessageManager::callAsync ([icon, title, message, buttonText] {
        juce::AlertWindow::showMessageBoxAsync (toJuceIcon (icon), title, message, buttonText);
    });
}

void Service::alertWithContent (Icon icon, const juce::String& title, const juce::String& message,
                                const std::function<juce::Component& (juce::Component& window)>& makeContent)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::AlertWindow window (title, message, toJuceIcon (icon));
    // Made after the window, because the factory receives it; the window does not take ownership
    // of the component.
    window.addCustomComponent (&makeContent (window));
    window.runModalLoop();
}

int JuceService::question (Icon icon, const juce::String& title, const juce::String& message,
                           const juce::StringArray& buttons)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::AlertWindow window (title, message, toJuceIcon (icon));
    // Results start at 1 because 0 stands for a dismissed window. With three buttons, the first
    // answers to Return and the last to Escape, and Escape gives 3, returned as index 2.
    for (int i = 0; i < buttons.size(); ++i)
        window.addButton (buttons[i], i + 1,
                          i == 0 ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress(),
                          i == buttons.size() - 1 ? juce::KeyPress (juce::KeyPress::escapeKey) : juce::KeyPress());
    const int result = window.runModalLoop();
    return result - 1;
}

juce::Array<juce::File> JuceService::chooseFiles (const FileChooserRequest& request)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::FileChooser chooser (request.title, request.initialLocation, request.patterns);
    juce::Array<juce::File> result;
    if (request.forSaving)
    {
        if (chooser.browseForFileToSave (request.warnAboutOverwriting))
            result.add (chooser.getResult());
        return result;
    }
    // Choosing folders takes precedence over allowMultiple and permits several entries either way.
    const bool ok = request.chooseFolders
                        ? chooser.browseForMultipleFilesOrDirectories()
                        : (request.allowMultiple ? chooser.browseForMultipleFilesToOpen() : chooser.browseForFileToOpen());
    if (ok)
        result = chooser.getResults();
    return result;
}
juce::File chooseFileToSave (const juce::String& title, const juce::File& initialLocation, const juce::String& extension)
{
    FileChooserRequest request;
    request.title = title;
    request.initialLocation = initialLocation;
    request.patterns = "*" + extension;
    request.forSaving = true;
    request.warnAboutOverwriting = true;
    const auto files = chooseFiles (request);
    if (files.isEmpty())
        return {};
    const auto chosen = files.getFirst();
    // With extension .wav, mix.mp3 and mix both become mix.wav; the comparison ignores case, so
    // mix.WAV stays.
    return chosen.hasFileExtension (extension) ? chosen : chosen.withFileExtension (extension);
}
} // namespace Dialogs
