#pragma once

// The real application run as a child process with the test's home folders.
#include "common/AppFolders.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <csignal>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support
{
// The application shows its lessons window at start unless told otherwise; its
// web view is a process tree of its own that slows every start. Tests not
// about the lessons start without it: this writes the setting (where nothing
// set it yet) into the settings file under `configFolder` (the XDG config
// folder; the test's own when none is given).
inline void startWithoutLessons (const juce::File& configFolder = {})
{
    const auto folder = configFolder == juce::File() ? AppFolders::settingsFolder()
                                                     : configFolder.getChildFile (AppFolders::applicationName);
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsBinary;
    options.ignoreCaseOfKeyNames = true;
    folder.createDirectory();
    juce::PropertiesFile settings (folder.getChildFile (juce::String (AppFolders::applicationName) + ".preferences"), options);
    if (! settings.containsKey ("ShowQuickStartAtStartup"))
    {
        settings.setValue ("ShowQuickStartAtStartup", false);
        settings.saveIfNeeded();
    }
}

// Launches the application (without its lessons window); returns its pid.
inline pid_t launchApplication()
{
    startWithoutLessons();
    const pid_t pid = fork();
    if (pid == 0)
    {
        execl (TORVO_APP_PATH, TORVO_APP_PATH, (char*) nullptr);
        _exit (127);
    }
    return pid;
}

// Launches the application (without its lessons window) with arguments, in a
// working folder, with some environment variables replaced; returns its pid.
inline pid_t launchApplicationWith (const juce::StringArray& arguments, const juce::File& workingFolder,
                                    const juce::StringPairArray& environment = {})
{
    startWithoutLessons (environment.containsKey ("XDG_CONFIG_HOME") ? juce::File (environment["XDG_CONFIG_HOME"])
                                                                     : juce::File());
    // Everything the child needs is made before the fork.
    std::vector<std::string> argStrings { TORVO_APP_PATH };
    for (const auto& a : arguments)
        argStrings.push_back (a.toStdString());
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const juce::String entry (*e);
        if (! environment.containsKey (entry.upToFirstOccurrenceOf ("=", false, false)))
            envStrings.push_back (*e);
    }
    for (const auto& key : environment.getAllKeys())
        envStrings.push_back ((key + "=" + environment[key]).toStdString());
    std::vector<char*> argv, envp;
    for (auto& a : argStrings)
        argv.push_back (a.data());
    argv.push_back (nullptr);
    for (auto& e : envStrings)
        envp.push_back (e.data());
    envp.push_back (nullptr);
    const auto folder = workingFolder.getFullPathName().toStdString();

    const pid_t pid = fork();
    if (pid == 0)
    {
        if (! folder.empty() && chdir (folder.c_str()) != 0)
            _exit (126);
        execve (TORVO_APP_PATH, argv.data(), envp.data());
        _exit (127);
    }
    return pid;
}

// Home, XDG folders and runtime folder of another user's session, under `home`.
inline juce::StringPairArray userEnvironment (const juce::File& home)
{
    juce::StringPairArray env;
    const auto path = home.getFullPathName();
    env.set ("HOME", path);
    env.set ("XDG_CONFIG_HOME", path + "/.config");
    env.set ("XDG_DATA_HOME", path + "/.local/share");
    env.set ("XDG_STATE_HOME", path + "/.local/state");
    env.set ("XDG_CACHE_HOME", path + "/.cache");
    env.set ("XDG_RUNTIME_DIR", path + "/run");
    home.getChildFile ("run").createDirectory();
    return env;
}

inline juce::File logFileUnder (const juce::File& home)
{
    return home.getChildFile (".local/state").getChildFile (AppFolders::applicationName)
        .getChildFile (juce::String (AppFolders::applicationName) + ".log");
}

inline bool waitForFileText (const juce::File& file, const juce::String& text, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 20)
    {
        if (file.loadFileAsString().contains (text))
            return true;
        juce::Thread::sleep (20);
    }
    return false;
}

inline bool logContains (const juce::String& text)
{
    return AppFolders::logFile().loadFileAsString().contains (text);
}

inline bool waitForLogLine (const juce::String& text, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 20)
    {
        if (logContains (text))
            return true;
        juce::Thread::sleep (20);
    }
    return false;
}

// True when the process holds a file open whose name contains `part`.
inline bool hasFileOpen (pid_t pid, const juce::String& part)
{
    const juce::File fds ("/proc/" + juce::String ((int) pid) + "/fd");
    for (const auto& entry : juce::RangedDirectoryIterator (fds, false, "*", juce::File::findFilesAndDirectories))
        if (entry.getFile().getLinkedTarget().getFileName().contains (part))
            return true;
    return false;
}

// Polls until the process opens a file whose name contains `part`; false when
// the process ended or the time-out passed first.
inline bool waitForOpenFile (pid_t pid, const juce::String& part, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (hasFileOpen (pid, part))
            return true;
        siginfo_t info {};
        if (waitid (P_PID, (id_t) pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
            return false; // ended, left to be reaped by waitForExit
    }
    return false;
}

// Waits for the process to end; its wait status, or -1 after the time-out
// (the process is then killed).
inline int waitForExit (pid_t pid, int timeoutMs)
{
    int status = 0;
    for (int waited = 0; waited < timeoutMs; waited += 5)
    {
        if (waitpid (pid, &status, WNOHANG) == pid)
            return status;
        juce::Thread::sleep (5);
    }
    kill (pid, SIGKILL);
    waitpid (pid, &status, 0);
    return -1;
}
} // namespace testing_support
