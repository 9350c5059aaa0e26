#pragma once

#include "shell/AppViewUpdater.h"
#include "shell/MainPanes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

class MainComponent;
class MixSessionDocument;

// The application's one document window: the main component as its content,
// the open session, the menu bar and the window-level commands (quitting with
// the save question, opening, saving, closing and zipping sessions, the
// quit-on-error paths, preferences, about, lessons, documents, manual language
// and the master-track switch). Message thread only, but for the emergency
// save of the fatal-signal path.
class MainWindow : public juce::DocumentWindow,
                   public juce::MenuBarModel,
                   public juce::ApplicationCommandTarget,
                   public juce::ChangeListener,
                   public AppViewUpdater
{
public:
    MainWindow();
    ~MainWindow() override;

    // The window while it exists, for the fatal-signal path on any thread.
    static MainWindow* getCurrent() noexcept { return current.load(); }

    //==============================================================================
    void activeWindowStatusChanged() override;
    void closeButtonPressed() override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int, int) override {}

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    //==============================================================================
    // The session flows. Each returns false when the user cancelled or the
    // write failed: then nothing was discarded.
    bool saveSession (bool askFirst);
    bool closeSession();
    void openSession();
    void openSessionFile (const juce::File& file);
    bool saveSessionAs();
    void collectSessionAndZip();
    void quit();

    // The quit-on-error paths: the session saved as a new "UnsavedWork" file
    // in the documents folder, no question asked.
    juce::File saveUnsavedWork();
    bool saveSessionTo (const juce::File& file);
    void forceQuitOnError();
    void quitOnError();

    void showUserManual();
    void showWhatsNew();
    void showLessons();
    void showPreferences();
    void showAbout();
    void toggleMasterTrack();

    // An open request from the desktop or a later launch.
    void openCommandLineFiles (const juce::String& commandLine);

    MainComponent* getMainComponent() const noexcept { return mainComponent; }
    MixSessionDocument* getDocument() const noexcept { return document.get(); }
    MainPanes::LessonsPane* getLessonsWindow() const noexcept { return lessonsWindow.get(); }

    // What ends the application once the user agreed; tests replace it.
    void setQuitAction (std::function<void()> action) { quitAction = std::move (action); }

    static juce::File getDocsFolder();
    static juce::String getUnsavedWorkName() { return "UnsavedWork"; }

private:
    bool writeSession (const juce::File& file, bool showMessageOnFailure);
    juce::File chooseSessionFileToSave();
    void rememberSessionFolder (const juce::File& file);
    void requestQuit();

    MainComponent* mainComponent = nullptr; // the content component, owned by the window
    std::unique_ptr<MixSessionDocument> document;
    std::unique_ptr<MainPanes::LessonsPane> lessonsWindow;
    std::function<void()> quitAction;

    static std::atomic<MainWindow*> current;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

// Opens the product's readme web page in the user's browser.
void openReadmePage();
// Its address, a value of the build.
juce::URL getReadmeAddress();

// The window's size limits: the maximum is the smallest work area over all
// monitors (8192 each without one), the minimum 860 x 600 lowered to the maximum.
void getWindowSizeLimits (int& minWidth, int& minHeight, int& maxWidth, int& maxHeight);
// The same rule over given work areas, for tests.
void getWindowSizeLimits (const juce::Array<juce::Rectangle<int>>& workAreas, int& minWidth, int& minHeight,
                          int& maxWidth, int& maxHeight);
