#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class brevandLookAndFeel;
class MainWindow;
class UpdateChecker;
namespace SingleInstance
{
class Listener;
}
class torvoSplashScreen;

// The application object: owns the start-up and shutdown order of every
// process-wide service, the log file and the fatal-signal path.
class BrevandApplication : public juce::JUCEApplication, private juce::Timer
{
public:
    BrevandApplication();
    ~BrevandApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    // One instance per user is kept by our own channel (SingleInstance), made
    // in main before the framework starts: the framework's own forwards nothing
    // on Linux and shares one lock between all users of the machine.
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void unhandledException (const std::exception*, const juce::String& sourceFilename, int lineNumber) override;

    // True when the trimmed command line is "--analyze" or "-analyze", any case.
    static bool isAnalyzeAllCommandLine (const juce::String& commandLine);

    // What the fatal-signal path saves: the library, unfinished imports and the
    // open session. Runs on whatever thread got the signal.
    static void forceQuitOnError();

    // The instance channel claimed in main; started in initialise, stopped at
    // shutdown, let go of when the process ends.
    static void keepInstanceListener (std::unique_ptr<SingleInstance::Listener>);

private:
    void timerCallback() override;

    juce::String commandLine;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<UpdateChecker> updateChecker;
    std::unique_ptr<juce::FileLogger> logger;
    std::unique_ptr<brevandLookAndFeel> lookAndFeel;
    torvoSplashScreen* splash = nullptr; // the framework deletes it at shutdown
    bool analyseAll = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevandApplication)
};

// The handler of SIGSEGV, SIGINT, SIGBUS, SIGFPE, SIGILL and SIGTERM. A
// fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL) is handled on its own thread;
// SIGTERM and SIGINT become a request that the message thread carries out
// (handleSignalRequest). A watchdog bounds both.
void handleFatalSignal (int signalNumber);
void installFatalSignalHandlers();

// On the message thread: when SIGTERM or SIGINT arrived, logs it, saves and
// ends the process by that signal (never returns then); else returns false.
bool handleSignalRequest();
// The read end of the pipe that becomes readable when a request arrives.
int getSignalRequestHandle();
