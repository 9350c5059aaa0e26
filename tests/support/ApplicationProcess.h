#pragma once

// The real application run as a child process with the test's home folders.
#include "common/AppFolders.h"

#include <juce_core/juce_core.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support
{
// Launches the application; returns its pid.
inline pid_t launchApplication()
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        execl (TORVO_APP_PATH, TORVO_APP_PATH, (char*) nullptr);
        _exit (127);
    }
    return pid;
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
