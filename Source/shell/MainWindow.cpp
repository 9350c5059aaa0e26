/*
 * Creates the main window around its content component and session document, answers the window's
 * menu commands, and leads the user through saving, loading, closing and quitting. A command
 * enters through perform, which calls one of the session methods; those report success as a bool,
 * so that closing or quitting goes ahead only after saveSession agrees. The document sends its
 * changes back to changeListenerCallback, which renames the window. The content component borrows
 * the document as a raw pointer, so construction links the two after both exist and destruction
 * unlinks them before the document goes. The error path saves through saveSessionTo, which opens
 * no dialog.
 */
#include "shell/MainWindow.h"

#include "TorvoArt.h"
#include "common/AppFolders.h"
#include "common/CommandTable.h"
#include "common/DesktopOpen.h"
#include "common/Dialogs.h"
#include "common/ExceptionReporting.h"
#include "common/Settings.h"
#include "library/LibraryManager.h"
#include "library/import/ImportAnalyzeThread.h"
#include "mix/MixSessionDocument.h"
#include "mix/SaveSessionFile.h"
#include "shell/AboutWindow.h"
#include "shell/AppCommands.h"
#include "shell/ApplicationView.h"
#include "shell/MainComponent.h"
#include "shell/SingleInstance.h"
#include "shell/UpdateChecker.h"
#include "shell/brevandPreferencesPanel.h"

#ifndef TORVO_README_URL
 // The surrounding guard lets the build define another address; this one is the default.
 #define TORVO_README_URL "https://quillmoor.example/torvo/readme"
#endif

// Set as the last step of the constructor and cleared early in the destructor, so a reader that
// gets a non-null pointer finds the document and content already made. Null means there is no
// window to use.
std::atomic<MainWindow*> MainWindow::current { nullptr };

namespace
{
constexpr const char* source = "MainWindow";

// The opening size, cut down in the constructor when the primary work area is smaller.
constexpr int preferredWidth = 1000, preferredHeight = 680;
constexpr int minimumWidth = 860, minimumHeight = 600;
// Starting value for the maximum size; it stays in force when no monitor is reported.
constexpr int noMonitorLimit = 8192;
constexpr int lessonsWidth = 800, lessonsHeight = 670;

// What getAllCommands offers to the command manager. A new window command needs an entry here, a
// case in perform, and a CommandTable row with the mainWindow target if its tick or enabled state
// is to be worked out in getCommandInfo.
constexpr juce::CommandID windowCommands[] = {
    AppCommands::quit, AppCommands::quitOnError, AppCommands::forceQuitOnError, AppCommands::openSession,
    AppCommands::saveSession, AppCommands::saveSessionAs, AppCommands::collectSessionAndZip,
    AppCommands::closeSession, AppCommands::showLessons, AppCommands::showPreferences, AppCommands::showAbout,
    AppCommands::checkForUpdates, AppCommands::openUserManual, AppCommands::manualEnglish,
    AppCommands::manualSpanish, AppCommands::manualFrench, AppCommands::viewReadme, AppCommands::showWhatsNew,
    AppCommands::toggleMasterTrack
};

const juce::String sessionChooserPattern()
{
    return "*." + MixSessionDocument::getSessionFileExtension();
}

juce::File lastSessionFolder()
{
    // juce::File expects an absolute path, so an empty or relative setting becomes an empty File.
    // Callers read that as "no folder known" and pick their own fallback.
    const auto stored = Settings::getLastSessionDirectory();
    return stored.isNotEmpty() && juce::File::isAbsolutePath (stored) ? juce::File (stored) : juce::File();
}

juce::String titleOrUntitled (const juce::String& title)
{
    return title.isEmpty() ? juce::String ("Untitled") : title;
}

} // namespace

//==============================================================================
void getWindowSizeLimits (const juce::Array<juce::Rectangle<int>>& workAreas, int& minWidth, int& minHeight,
                          int& maxWidth, int& maxHeight)
{
    // Width and height shrink independently to the smallest work area, so the window fits on each
    // monitor. Areas of 1920 x 1040 and 1280 x 1400 give a maximum of 1280 x 1040. An empty list
    // leaves both at 8192.
    maxWidth = noMonitorLimit;
    maxHeight = noMonitorLimit;
    for (const auto& area : workAreas)
    {
        maxWidth = juce::jmin (maxWidth, area.getWidth());
        maxHeight = juce::jmin (maxHeight, area.getHeight());
    }
    // The minimum must not exceed the maximum, or the resize limits would contradict each other.
    // With an 800 x 560 work area the minimum drops from 860 x 600 to 800 x 560, the same as the
    // maximum.
    minWidth = juce::jmin (minimumWidth, maxWidth);
    minHeight = juce::jmin (minimumHeight, maxHeight);
}

void getWindowSizeLimits (int& minWidth, int& minHeight, int& maxWidth, int& maxHeight)
{
    // Uses each display's userArea, which leaves out taskbars and docks, rather than its full
    // area.
    juce::Array<juce::Rectangle<int>> areas;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        areas.add (display.userArea);
    getWindowSizeLimits (areas, minWidth, minHeight, maxWidth, maxHeight);
}

//==============================================================================
MainWindow::MainWindow()
    : juce::DocumentWindow (AppFolders::applicationName, juce::Colours::white,
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::maximiseButton
                                | juce::DocumentWindow::closeButton,
                            true)
{
    // A plain pointer until setContentOwned below hands it to the window, which deletes it in
    // clearContentComponent.
    mainComponent = new MainComponent (this);

    auto* manager = AppCommands::Manager::getInstance();
    if (manager != nullptr)
    {
        // Registration calls getAllCommands and getCommandInfo on the target straight away. For
        // the window that happens before the document exists, which is why getCommandInfo tests it
        // for null.
        manager->registerAllCommandsForTarget (mainComponent);
        manager->registerAllCommandsForTarget (this);
        setApplicationCommandManagerToWatch (manager);
        // The key mappings belong to the manager, not to the window, so the destructor has to take
        // this listener off again.
        addKeyListener (manager->getKeyMappings());
    }

    // There may be no primary display; the fallback area then equals the preferred size and leaves
    // it uncut. A 1024 x 600 work area gives a window of 1000 x 600.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto workArea = display != nullptr ? display->userArea : juce::Rectangle<int> (preferredWidth, preferredHeight);
    centreWithSize (juce::jmin (preferredWidth, workArea.getWidth()), juce::jmin (preferredHeight, workArea.getHeight()));

    // False keeps the window at the size just set and fits the content into it, instead of
    // resizing the window to follow the content.
    setContentOwned (mainComponent, false);

    // Linux has no global menu bar: the window carries its own.
    setMenuBar (this);
    // Has to follow setMenuBar, which creates the component fetched here.
    setMainMenuBar (getMenuBarComponent());

    setTitleBarTextCentred (true);
    setIcon (juce::ImageCache::getFromMemory (TorvoArt::window_icon_png, TorvoArt::window_icon_pngSize));

    // Worked out once, from the monitors connected now.
    int minW, minH, maxW, maxH;
    getWindowSizeLimits (minW, minH, maxW, maxH);
    setResizeLimits (minW, minH, maxW, maxH);
    setResizable (true, true);

    // Made after the content so that it can be handed over at once. Its commands are registered
    // separately, because each target registers its own list.
    document = std::make_unique<MixSessionDocument>();
    document->addChangeListener (this);
    mainComponent->setDocument (document.get());
    if (manager != nullptr)
        manager->registerAllCommandsForTarget (document.get());

    current = this;
}

MainWindow::~MainWindow()
{
    // First, while the rest is whole: closing the web view may run messages.
    lessonsWindow.reset();
    // From here on, code that looks the window up finds none, while the parts below are taken
    // down.
    current = nullptr;
    // The content holds a raw pointer to the document and the window listens to it, so both links
    // are cut before reset deletes it.
    mainComponent->clearDocument();
    document->removeChangeListener (this);
    document.reset();
    // The stored menu bar pointer is dropped first, since setMenuBar (nullptr) deletes that
    // component.
    setMainMenuBar (nullptr);
    setMenuBar (nullptr);
    // Asks for the manager without creating one, so that shutdown does not bring a new one to
    // life.
    if (auto* manager = AppCommands::Manager::getInstanceWithoutCreating())
    {
        removeKeyListener (manager->getKeyMappings());
        setApplicationCommandManagerToWatch (nullptr);
    }
    // Deletes the main component, which by now no longer refers to the document.
    clearContentComponent();
}

//==============================================================================
void MainWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    setMainMenuEnabled (isActiveWindow());
    // The window's commands are enabled only while it is active.
    if (auto* manager = AppCommands::Manager::getInstanceWithoutCreating())
        manager->commandStatusChanged();
}

void MainWindow::closeButtonPressed()
{
    // With an application object, the close button takes the same route as a quit request from the
    // system. Without one, quit() asks about unsaved changes itself.
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
    else
        quit();
}

juce::StringArray MainWindow::getMenuBarNames()
{
    return AppCommands::getMenuBarNames();
}

juce::PopupMenu MainWindow::getMenuForIndex (int index, const juce::String&)
{
    // The index is a position in the list from getMenuBarNames, so both functions in AppCommands
    // must keep the same order.
    return AppCommands::getMenu (index);
}

juce::ApplicationCommandTarget* MainWindow::getNextCommandTarget()
{
    // A command the window does not handle is offered to the document next. Null, before the
    // document is made or after it is gone, ends this chain.
    return document.get();
}

void MainWindow::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.addArray (windowCommands, juce::numElementsInArray (windowCommands));
}

void MainWindow::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    // The general description comes first and the code below adjusts it. A command without a row,
    // or with a row for another target, keeps what describe set.
    AppCommands::describe (id, info);
    const auto* row = CommandTable::find (id);
    if (row == nullptr || row->target != CommandTable::Target::mainWindow)
        return;

    using State = CommandTable::State;
    const auto language = Settings::getLanguage();
    switch (row->state)
    {
        // The null test matters during registration in the constructor, when there is no document
        // yet.
        case State::needsSongs:         info.setActive (document != nullptr && document->hasSongs()); break;
        case State::languageEnglish:    info.setTicked (language == "English"); break;
        case State::languageSpanish:    info.setTicked (language == "Spanish"); break;
        case State::languageFrench:     info.setTicked (language == "French"); break;
        case State::masterTrackVisible:
            if (auto* view = ApplicationView::getInstance())
                info.setTicked (view->isMasterTrackVisible());
            break;
        default: break;
    }
    // Comes after the switch so that it wins: with songs loaded but the window in the background,
    // needsSongs sets the command active and this turns it off again.
    if (! isActiveWindow())
        info.setActive (false);
}

bool MainWindow::perform (const InvocationInfo& info)
{
    // True means the command was recognised, not that it succeeded: a cancelled save still returns
    // true. False leaves the command to other targets.
    switch (info.commandID)
    {
        case AppCommands::quit:                 quit(); return true;
        case AppCommands::quitOnError:          quitOnError(); return true;
        case AppCommands::forceQuitOnError:     forceQuitOnError(); return true;
        case AppCommands::openSession:
            // The current session is dealt with before the chooser opens. Cancelling the save
            // question, or a failed save, makes closeSession return false, and the session stays
            // as it is.
            if (closeSession())
                openSession();
            return true;
        case AppCommands::saveSession:          saveSession (false); return true;
        case AppCommands::saveSessionAs:        saveSessionAs(); return true;
        case AppCommands::collectSessionAndZip: collectSessionAndZip(); return true;
        case AppCommands::closeSession:         closeSession(); return true;
        case AppCommands::showLessons:          showLessons(); return true;
        case AppCommands::showPreferences:      showPreferences(); return true;
        case AppCommands::showAbout:            showAbout(); return true;
        case AppCommands::checkForUpdates:      checkForUpdates(); return true;
        case AppCommands::openUserManual:       showUserManual(); return true;
        case AppCommands::manualEnglish:
        case AppCommands::manualSpanish:
        case AppCommands::manualFrench:
        {
            // The row's text is stored as the language setting, so it must match the names
            // compared in getCommandInfo. Storing "Spanish" ticks that entry and makes
            // showUserManual look for "User Manual Spanish.pdf".
            const juce::String language (CommandTable::find (info.commandID)->text);
            if (Settings::getLanguage() != language)
                Settings::setLanguage (language);
            return true;
        }
        case AppCommands::viewReadme:           openReadmePage(); return true;
        case AppCommands::showWhatsNew:         showWhatsNew(); return true;
        case AppCommands::toggleMasterTrack:    toggleMasterTrack(); return true;
        default:                                return false;
    }
}

void MainWindow::changeListenerCallback (juce::ChangeBroadcaster* broadcaster)
{
    // Messages from other broadcasters are ignored. A document titled "Evening" gives the
    // application name followed by " - Evening"; an empty title leaves the application name alone.
    if (document == nullptr || broadcaster != document.get())
        return;
    const auto title = document->getDocumentTitle();
    setName (title.isEmpty() ? juce::String (AppFolders::applicationName)
                             : juce::String (AppFolders::applicationName) + " - " + title);
}

//==============================================================================
juce::File MainWindow::chooseSessionFileToSave()
{
    // Returns an empty File when the user cancels either the chooser or the overwrite question;
    // callers treat that as "do not save".
    Dialogs::FileChooserRequest request;
    request.title = "Save Mix Session";
    // The chooser starts beside the document's own file, else in the last session folder, else in
    // the documents folder.
    const auto folder = document->getFile() != juce::File() ? document->getFile().getParentDirectory()
                                                            : lastSessionFolder();
    // createLegalFileName removes characters a file name cannot hold, so the title "A/B" is
    // suggested as "AB" plus the session extension.
    request.initialLocation = (folder != juce::File() ? folder : AppFolders::documentsFolder())
                                  .getChildFile (juce::File::createLegalFileName (titleOrUntitled (document->getDocumentTitle()))
                                                 + "." + MixSessionDocument::getSessionFileExtension());
    request.patterns = sessionChooserPattern();
    request.forSaving = true;
    request.warnAboutOverwriting = true;

    const auto files = Dialogs::chooseFiles (request);
    if (files.isEmpty())
        return {};
    auto chosen = files.getFirst();
    // Applies to a name with no extension at all; one typed with a different extension is kept as
    // it stands.
    if (chosen.getFileExtension().isEmpty())
    {
        // The chooser checked the name without the extension.
        chosen = chosen.withFileExtension (MixSessionDocument::getSessionFileExtension());
        // The answer is the position of the button, so 0 is "Overwrite" and anything else gives up
        // the save.
        if (chosen.exists()
            && Dialogs::question (Dialogs::Icon::warning, "File already exists",
                                  "There's already a file called: " + chosen.getFullPathName() + "\n\n"
                                      + "Are you sure you want to overwrite it?",
                                  { "Overwrite", "Cancel" })
                   != 0)
            return {};
    }
    return chosen;
}

bool MainWindow::writeSession (const juce::File& file, bool showMessageOnFailure)
{
    // The document takes on the file and loses its changed flag only after a successful write.
    // After a failure it keeps its old file and still counts as changed, so the user is asked
    // again on closing.
    const auto result = document->saveDocument (file);
    if (result.wasOk())
    {
        document->setFile (file);
        document->setChangedFlag (false);
        return true;
    }
    if (showMessageOnFailure)
        Dialogs::alert (Dialogs::Icon::warning, "Error writing to file...",
                        "An error occurred while trying to save \"" + titleOrUntitled (document->getDocumentTitle())
                            + "\" to the file: \n" + file.getFullPathName() + "\n\n" + result.getErrorMessage());
    return false;
}

void MainWindow::rememberSessionFolder (const juce::File& file)
{
    Settings::setLastSessionDirectory (file.getParentDirectory().getFullPathName());
}

// The result means "the caller may go on", not "a file was written": it is true after a save,
// after "Discard changes", and when askFirst is set and nothing has changed. With askFirst false,
// the document is written even if unchanged.
bool MainWindow::saveSession (bool askFirst)
{
    // A failed write counts as a cancel: nothing is discarded after it.
    bool done = false;
    guarded (source, __LINE__, [&] {
        // Held until the lambda ends, so it spans the question, the chooser and the write.
        const MixSessionDocument::ScopedModalOperation operation;
        document->setLastDocumentOpened (lastSessionFolder());
        if (askFirst)
        {
            if (! document->hasChangedSinceSaved())
            {
                done = true;
                return;
            }
            const int answer = Dialogs::question (Dialogs::Icon::question, "Closing document...",
                                                  "Do you want to save the changes to \""
                                                      + titleOrUntitled (document->getDocumentTitle()) + "\"?",
                                                  { "Save", "Discard changes", "Cancel" });
            // Answers follow the button order: 0 saves, 1 discards, and 2 cancels. Discarding sets
            // done without writing; any answer other than 0 or 1 leaves it false.
            if (answer == 1)
            {
                done = true;
                return;
            }
            if (answer != 0)
                return;
        }
        // A document that already has a file is written there without a chooser; an unsaved one
        // asks for a name, and cancelling that leaves done false.
        auto file = document->getFile();
        if (file == juce::File())
            file = chooseSessionFileToSave();
        if (file != juce::File())
            done = writeSession (file, true);
    });
    return done;
}

bool MainWindow::closeSession()
{
    bool closed = false;
    guarded (source, __LINE__, [&] {
        // The save question comes before the reset, because resetSession replaces the content the
        // user may still want to save.
        if (! saveSession (true))
            return;
        mainComponent->resetSession();
        closed = true;
    });
    return closed;
}

void MainWindow::openSession()
{
    // Asks nothing about the current session; perform calls it only after closeSession has
    // succeeded.
    guarded (source, __LINE__, [&] {
        const MixSessionDocument::ScopedModalOperation operation;
        const auto folder = lastSessionFolder();
        document->setLastDocumentOpened (folder);

        Dialogs::FileChooserRequest request;
        request.title = "Load Mix Session";
        request.initialLocation = folder != juce::File() ? folder : AppFolders::documentsFolder();
        request.patterns = sessionChooserPattern();
        const auto files = Dialogs::chooseFiles (request);

        bool loaded = false;
        if (! files.isEmpty())
        {
            const auto file = files.getFirst();
            const auto result = document->loadFrom (file, false);
            loaded = result.wasOk();
            // The folder is remembered only for a file that loaded, so a failed attempt does not
            // move the next chooser.
            if (loaded)
                rememberSessionFolder (file);
            else
                Dialogs::alert (Dialogs::Icon::warning, "Failed to open file...",
                                "There was an error while trying to load the file: \n" + file.getFullPathName() + "\n\n"
                                    + result.getErrorMessage());
        }
        // Reached after a cancelled chooser as well as a failed load, so nothing from a partly
        // read file stays in the document.
        if (! loaded)
            document->resetDocument();
    });
}

void MainWindow::openSessionFile (const juce::File& file)
{
    // Loads over the current session without a save question and leaves the remembered folder
    // alone. A caller that must keep unsaved changes has to call saveSession (true) first.
    guarded (source, __LINE__, [&] {
        const MixSessionDocument::ScopedModalOperation operation;
        const auto result = document->loadFrom (file, false);
        if (result.failed())
            Dialogs::alert (Dialogs::Icon::warning, "Failed to open file...",
                            "There was an error while trying to load the file: \n" + file.getFullPathName() + "\n\n"
                                + result.getErrorMessage());
    });
}

bool MainWindow::saveSessionAs()
{
    bool saved = false;
    guarded (source, __LINE__, [&] {
        const MixSessionDocument::ScopedModalOperation operation;
        document->setLastDocumentOpened (lastSessionFolder());
        // Asks for a name even when the document already has a file, which is how this differs
        // from saveSession (false).
        const auto file = chooseSessionFileToSave();
        if (file == juce::File() || ! writeSession (file, true))
            return;
        // Done after the write succeeded; a plain saveSession does not update this folder.
        rememberSessionFolder (file);
        // Two change messages: the title follows the new name, the document stays unchanged.
        document->changed();
        document->setChangedFlag (false);
        saved = true;
    });
    return saved;
}

void MainWindow::collectSessionAndZip()
{
    guarded (source, __LINE__, [&] {
        const MixSessionDocument::ScopedModalOperation operation;
        // Falls back to the desktop, unlike the session choosers, which fall back to the documents
        // folder.
        auto folder = lastSessionFolder();
        if (folder == juce::File())
            folder = AppFolders::desktopFolder();

        const auto zipFile = Dialogs::chooseFileToSave (
            "Choose where to save zip file.",
            folder.getChildFile (titleOrUntitled (document->getDocumentTitle()) + ".zip"), ".zip");
        if (zipFile == juce::File())
            return;
        document->collectAndZip (zipFile);
    });
}

void MainWindow::quit()
{
    // A cancelled question or a failed write stops here and the application keeps running.
    if (saveSession (true))
        requestQuit();
}

void MainWindow::requestQuit()
{
    // When set, quitAction replaces the normal application quit entirely, so ending the process is
    // then up to that function.
    if (quitAction != nullptr)
        quitAction();
    else
        juce::JUCEApplicationBase::quit();
}

//==============================================================================
juce::File MainWindow::saveUnsavedWork()
{
    // Finds a free name so that an earlier rescue file is not overwritten: if the plain name
    // exists, the new file gets a number in brackets, such as " (2)". The path is returned whether
    // or not the write succeeded.
    const auto folder = AppFolders::documentsFolder();
    const auto extension = "." + MixSessionDocument::getSessionFileExtension();
    auto file = folder.getChildFile (getUnsavedWorkName() + extension);
    if (file.exists())
        file = folder.getNonexistentChildFile (getUnsavedWorkName(), extension, true);
    saveSessionTo (file);
    return file;
}

bool MainWindow::saveSessionTo (const juce::File& file)
{
    bool saved = false;
    guarded (source, __LINE__, [&] {
        // Creates the folder when it does not exist yet, so the write below has somewhere to go.
        file.getParentDirectory().createDirectory();
        // Written directly: this runs on the fatal path too, where no window may open.
        saved = saveSessionToFile (file, *document).isEmpty();
        // The document sends change messages that reach the window, so it is updated on the
        // message thread alone. On another thread the file is still written, but the document
        // keeps its old name and changed flag.
        if (saved && juce::MessageManager::getInstance()->isThisTheMessageThread())
        {
            document->setFile (file);
            document->setTitle (file.getFileNameWithoutExtension());
            document->setChangedFlag (false);
        }
    });
    return saved;
}

void MainWindow::forceQuitOnError()
{
    // Saves the library before the session, and asks for both services without creating them, so
    // that a failing process does not start new ones. Requesting the quit is not part of this
    // method.
    if (auto* library = LibraryManager::getInstanceWithoutCreating())
        library->saveLibrary (false);
    if (auto* analysis = ImportAnalyzeThread::getInstanceWithoutCreating())
        analysis->warnUnfinishedImports();
    saveUnsavedWork();
}

void MainWindow::quitOnError()
{
    // The session is written before the alert, so the work is on disk even if showing a dialog
    // fails. On the message thread a successful save also clears the changed flag, so quit() then
    // asks no save question.
    saveUnsavedWork();
    // An exception from the alert is swallowed, because the quit request below must still be made.
    try
    {
        Dialogs::alert (Dialogs::Icon::warning, "Unhandled Exception",
                        "Whoops! " + juce::String (AppFolders::applicationName) + " encountered a fatal error. An error log"
                            + " has been created and the session has been saved.");
    }
    catch (...)
    {
    }
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
    else
        quit();
}

//==============================================================================
juce::File MainWindow::getDocsFolder()
{
    return AppFolders::resourceFolder().getChildFile ("docs");
}

juce::URL getReadmeAddress()
{
    return juce::URL (TORVO_README_URL);
}

void openReadmePage()
{
    // Only a web address leaves the application; anything else is refused.
    if (! openOnDesktop (getReadmeAddress()))
        juce::Logger::writeToLog ("The readme page could not be opened");
}

void MainWindow::showUserManual()
{
    // The language setting is part of the file name, so each language offered needs a PDF named
    // this way in the docs folder.
    openOnDesktop (getDocsFolder().getChildFile ("User Manual " + Settings::getLanguage() + ".pdf"));
}

void MainWindow::showWhatsNew()
{
    openOnDesktop (getDocsFolder().getChildFile ("Whats New.pdf"));
}

void MainWindow::showLessons()
{
    // Created on first use and kept until the main window is destroyed; later calls reuse it.
    if (lessonsWindow == nullptr)
        lessonsWindow = MainPanes::getFactories().lessons();
    auto& lessons = lessonsWindow->getWindow();
    // A lessons window already on screen is hidden, centred on the main window again and shown
    // anew.
    if (lessons.isVisible())
        lessons.setVisible (false);
    lessons.centreAroundComponent (this, lessonsWidth, lessonsHeight);
    lessons.setVisible (true);
    // Called on every show, not just when the window is first created.
    lessonsWindow->showOpeningPage();
}

void MainWindow::showPreferences()
{
    brevandPreferencesPanel::showDialog (this);
}

void MainWindow::showAbout()
{
    // Lives on the stack, so showAsDialog must be finished with it by the time it returns.
    AboutWindow about;
    about.showAsDialog();
}

void MainWindow::toggleMasterTrack()
{
    // Without a view there is nothing to toggle. The menu tick reads the same view in
    // getCommandInfo, so no separate flag is kept here.
    if (auto* view = ApplicationView::getInstance())
        view->setMasterTrackVisible (! view->isMasterTrackVisible(), getSourceId());
}

//==============================================================================
void MainWindow::openCommandLineFiles (const juce::String& commandLine)
{
    guarded (source, __LINE__, [&] {
        // Opening a session file replaces the session, which must not happen underneath a running
        // dialog or document operation. The request is logged and dropped, not queued, so the user
        // has to repeat it.
        if (! MixSessionDocument::isIdle() || juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        {
            juce::Logger::writeToLog ("Open request ignored while a dialog is open: " + commandLine);
            return;
        }
        juce::Logger::writeToLog ("Open request: " + commandLine);
        // The command line may name several files; it is split into separate paths before the
        // content component decides what to do with them.
        mainComponent->openFiles (SingleInstance::splitCommandLine (commandLine));
    });
}
