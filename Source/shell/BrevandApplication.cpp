#include "shell/BrevandApplication.h"
#include "shell/ApplicationServices.h"

#include "common/AppFolders.h"
#include "timebase/Timebase.h"
#include "common/ExceptionReporting.h"
#include "common/ReplacingFileWriter.h"
#include "library/import/ImportAnalyzeThread.h"
#include "library/LibraryManager.h"
#include "mix/ArrangementManager.h"
#include "common/Settings.h"
#include "common/TextBridge.h"
#include "engine/AudioDevice.h"
#include "engine/MixProcessorGraph.h"
#include "shell/AppCommands.h"
#include "shell/ApplicationLog.h"
#include "shell/MainWindow.h"
#include "shell/SingleInstance.h"
#include "shell/UpdateChecker.h"
#include "shell/ImageUtils.h"
#include "shell/WebMessageThread.h"
#include "shell/brevandLookAndFeel.h"
#include "shell/torvoSplashScreen.h"

#include <atomic>
#include <csignal>
#include <stdexcept>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Taken as early as static initialisation allows, for the start-up time in the log.
const double launchMillis = juce::Time::getMillisecondCounterHiRes();

constexpr int fatalSignals[] = { SIGSEGV, SIGINT, SIGBUS, SIGFPE, SIGILL, SIGTERM };

// The emergency save may block on a lock the interrupted thread holds; after
// this long the watchdog ends the process by the original signal anyway.
constexpr unsigned int emergencySaveSeconds = 10;

std::atomic_flag fatalSignalSeen = ATOMIC_FLAG_INIT;
std::atomic<int> signalBeingHandled { 0 };

// SIGTERM and SIGINT may arrive while the thread they interrupt is inside the
// allocator or holds a lock: their handler only leaves the signal here and
// wakes the message loop through the pipe; the message thread does the rest.
std::atomic<int> requestedSignal { 0 };
int signalPipe[2] = { -1, -1 };

bool isRequestSignal (int sig)
{
    return sig == SIGTERM || sig == SIGINT;
}

void emergencySaveTimedOut (int)
{
    const int sig = signalBeingHandled.load();
    std::signal (sig, SIG_DFL);
    // This thread may be the one inside the fatal handler, where the signal is masked.
    sigset_t mask;
    sigemptyset (&mask);
    sigaddset (&mask, sig);
    pthread_sigmask (SIG_UNBLOCK, &mask, nullptr);
    std::raise (sig);
    _exit (-1); // only reached if the signal was somehow blocked here
}

// The fatal path's steps after the handler's own: the log lines, the saves,
// then the end by the signal itself.
[[noreturn]] void logSaveAndEnd (int signalNumber)
{
    const std::runtime_error caught (("Signal Caught --> " + std::to_string (signalNumber)).c_str());
    logException (&caught, "Main", 346);

    BrevandApplication::forceQuitOnError();

    alarm (0);
    sigset_t mask;
    sigemptyset (&mask);
    sigaddset (&mask, signalNumber);
    pthread_sigmask (SIG_UNBLOCK, &mask, nullptr);
    std::raise (signalNumber);
    _exit (-1); // only reached when the signal is masked on this thread (inside its own handler)
}

} // namespace

void installFatalSignalHandlers()
{
    if (signalPipe[0] < 0 && ::pipe2 (signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        signalPipe[0] = signalPipe[1] = -1;
    for (int sig : fatalSignals)
        std::signal (sig, handleFatalSignal);
}

void handleFatalSignal (int signalNumber)
{
    if (fatalSignalSeen.test_and_set())
        _exit (-1); // a second fatal signal while the first is handled: end at once

    for (int sig : fatalSignals)
        std::signal (sig, SIG_DFL);

    signalBeingHandled = signalNumber;
    std::signal (SIGALRM, emergencySaveTimedOut);
    alarm (emergencySaveSeconds);

    if (isRequestSignal (signalNumber) && signalPipe[1] >= 0)
    {
        // Only async-signal-safe calls here: the steps run on the message thread.
        const int savedErrno = errno;
        requestedSignal = signalNumber;
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (signalPipe[1], &byte, 1);
        errno = savedErrno;
        return;
    }

    // A fault of this thread's own (SIGSEGV, SIGBUS, SIGFPE, SIGILL): its
    // code cannot go on, so the bounded attempt happens here.
    logSaveAndEnd (signalNumber);
}

bool handleSignalRequest()
{
    const int sig = requestedSignal.load();
    if (sig == 0)
        return false;
    JUCE_ASSERT_MESSAGE_THREAD
    logSaveAndEnd (sig);
}

int getSignalRequestHandle()
{
    return signalPipe[0];
}

void BrevandApplication::forceQuitOnError()
{
    // Called directly, not as a command: the command manager belongs to the
    // message thread and refuses the window's commands while a dialog is
    // active, and the session must be saved whatever window is in front.
    // No alert on this path: there is no message loop to show it.
    if (auto* window = MainWindow::getCurrent())
    {
        window->forceQuitOnError();
        return;
    }
    if (auto* library = LibraryManager::getInstanceWithoutCreating())
        library->saveLibrary (false);
    if (auto* analysis = ImportAnalyzeThread::getInstanceWithoutCreating())
        analysis->warnUnfinishedImports();
}

namespace
{
std::unique_ptr<SingleInstance::Listener>& instanceListener()
{
    static std::unique_ptr<SingleInstance::Listener> listener;
    return listener;
}
} // namespace

void BrevandApplication::keepInstanceListener (std::unique_ptr<SingleInstance::Listener> listener)
{
    instanceListener() = std::move (listener);
}

BrevandApplication::BrevandApplication() = default;
BrevandApplication::~BrevandApplication() = default;

const juce::String BrevandApplication::getApplicationName() { return AppFolders::applicationName; }
const juce::String BrevandApplication::getApplicationVersion() { return TORVO_VERSION_STRING; }

bool BrevandApplication::isAnalyzeAllCommandLine (const juce::String& line)
{
    const auto trimmed = line.trim();
    return trimmed.isNotEmpty()
        && (trimmed.equalsIgnoreCase ("--analyze") || trimmed.equalsIgnoreCase ("-analyze"));
}

void BrevandApplication::initialise (const juce::String& line)
{
    commandLine = line;
    installFatalSignalHandlers();
    LibraryManager::setLoadPoll ([] { handleSignalRequest(); });
    if (getSignalRequestHandle() >= 0)
        juce::LinuxEventLoop::registerFdCallback (getSignalRequestHandle(), [] (int fd) {
            char bytes[16];
            while (::read (fd, bytes, sizeof (bytes)) > 0) {}
            handleSignalRequest();
        });

    logger = createApplicationLogger (AppFolders::logFile());
    juce::Logger::setCurrentLogger (logger.get());
    // A write broken off by a crash or a second signal left its temporary file.
    for (const auto& folder : { AppFolders::dataFolder(), AppFolders::settingsFolder() })
        ReplacingFileWriter::removeStaleTemporaries (folder);

    createWxAppInstance();
    if (auto* commands = AppCommands::Manager::getInstance())
        commands->registerAllCommandsForTarget (this);
    Settings::initSettings();

    lookAndFeel = std::make_unique<brevandLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

    startTimer (1);

    // Later launches hand their files over from now on; each arrives as an
    // open request once start-up is done.
    if (auto& listener = instanceListener())
        listener->start ([] (const juce::String& text) {
            juce::MessageManager::callAsync ([text] {
                if (auto* app = dynamic_cast<BrevandApplication*> (juce::JUCEApplication::getInstance()))
                    app->anotherInstanceStarted (text);
            });
        });
}

void BrevandApplication::timerCallback()
{
    stopTimer();

    splash = new torvoSplashScreen(); // shown as it is made
    splash->deleteAfterDelay (juce::RelativeTime(), true); // starts its timer; it never removes itself
    if (auto* peer = splash->getPeer())
        peer->performAnyPendingRepaintsNow();

    startAudioDevice(); // returns at once: the device opens on a worker
    installMixProcessorGraph();
    loadLibraryAtStartup();
    handleSignalRequest(); // one that came during the load is not kept waiting
    Timebase::create();
    ArrangementManager::getInstance()->createMasterTrack();

    ApplicationServices::startThumbnailCache();

    mainWindow = std::make_unique<MainWindow>();

    analyseAll = isAnalyzeAllCommandLine (commandLine);

    splash->setVisible (false);
    splash = nullptr;
    mainWindow->setVisible (true);
    mainWindow->toFront (true);
    juce::Logger::writeToLog ("Main window shown " + juce::String (juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - launchMillis))
                              + " ms after launch");

    if (analyseAll)
        getLibraryManager()->requestFullReanalysis();
    else
        getLibraryManager()->checkReanalysis();
    startImportThreadIfNeeded();

    if (Settings::getShowQuickStartAtStartup())
        mainWindow->showLessons();
    updateChecker = std::make_unique<UpdateChecker>();

    // A first launch's own files take the path of the ones a later launch hands over.
    if (! analyseAll)
    {
        const auto files = SingleInstance::makeCommandLine (getCommandLineParameterArray(),
                                                            juce::File::getCurrentWorkingDirectory());
        if (files.trim().isNotEmpty())
            mainWindow->openCommandLineFiles (files);
    }
}

void BrevandApplication::shutdown()
{
    handleSignalRequest();
    // No more open requests: a later launch finds no answer and retries
    // until this process has let go of the instance lock (at its very end).
    if (auto& listener = instanceListener())
        listener->stop();
    stopAudioDevice();
    updateChecker.reset();
    mainWindow.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeel.reset();
    ApplicationServices::stopThumbnailCache();
    ImageUtils::deleteInstance();
    stopImportThread();
    shutdownLibrary();
    ArrangementManager::shutdown();
    Timebase::deleteInstance();
    Settings::shutdownSettings();
    AppCommands::Manager::deleteInstance();

    // A signal during the shutdown save still ends the process by that signal
    // (the save above was whole).
    handleSignalRequest();
    if (getSignalRequestHandle() >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (getSignalRequestHandle());
    // A request still in flight must not outlive the logger or hold up the exit.
    if (auto* web = WebMessageThread::getInstanceWithoutCreating())
        web->stopQueue (3000);
    juce::Logger::setCurrentLogger (nullptr);
    logger.reset();

    deleteWxAppInstance();
    instanceListener().reset();
}

void BrevandApplication::anotherInstanceStarted (const juce::String& line)
{
    if (isTimerRunning())
        timerCallback();
    if (mainWindow == nullptr)
        return;
    if (line.trim().isEmpty())
    {
        mainWindow->toFront (true); // a plain second launch brings the running one forward
        return;
    }
    mainWindow->openCommandLineFiles (line);
}

void BrevandApplication::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->quit();
    else
        quit();
}

void BrevandApplication::unhandledException (const std::exception* e, const juce::String& sourceFilename, int lineNumber)
{
    if (e != nullptr)
        reportException (*e, sourceFilename, lineNumber);
    else
        reportUnknownException (sourceFilename, lineNumber);
}
