#include "library/LibraryManager.h"
#include "shell/BrevandApplication.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The emergency save must not hang on a lock that the interrupted thread holds:
// the watchdog ends the process by the original signal, both for a fault
// handled on its own thread and for SIGTERM carried out by the message thread.
TEST (FatalSignal, SaveBlockedByAHeldLockStillEndsByTheSignal)
{
    ASSERT_NE (LibraryManager::getInstance(), nullptr);

    const auto start = std::chrono::steady_clock::now();
    std::vector<std::pair<int, pid_t>> children;
    for (int sig : { SIGSEGV, SIGTERM })
    {
        const pid_t pid = fork();
        if (pid == 0)
        {
            // A thread that holds the library lock and never lets go, as an
            // interrupted thread would.
            std::atomic<bool> locked { false };
            std::thread holder ([&] {
                const juce::ScopedLock sl (LibraryManager::getLock());
                locked = true;
                pause();
            });
            while (! locked)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            installFatalSignalHandlers();
            std::raise (sig);
            handleSignalRequest(); // what the message loop does when woken
            _exit (3);             // not reached
        }
        ASSERT_GT (pid, 0);
        children.emplace_back (sig, pid);
    }

    for (auto [sig, pid] : children)
    {
        int status = 0;
        ASSERT_EQ (waitpid (pid, &status, 0), pid);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE (WIFSIGNALED (status)) << sig;
        if (WIFSIGNALED (status))
        {
            EXPECT_EQ (WTERMSIG (status), sig);
        }
        EXPECT_GT (seconds, 5.0) << sig;  // it did wait for the save
        EXPECT_LT (seconds, 30.0) << sig; // and not for ever
    }
}

// A request that no message loop has taken yet leaves the process running;
// the second signal ends it at once.
TEST (FatalSignal, ASecondTerminationSignalEndsAtOnce)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        installFatalSignalHandlers();
        std::raise (SIGINT);
        std::raise (SIGTERM);
        _exit (3); // not reached
    }
    ASSERT_GT (pid, 0);
    int status = 0;
    ASSERT_EQ (waitpid (pid, &status, 0), pid);
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGTERM) << status;
}
