/*
 * Checks a file or address and then starts xdg-open with it in a detached process.
 */
#include "common/DesktopOpen.h"

#include <sys/wait.h>
#include <unistd.h>

namespace
{
bool launchXdgOpen (const juce::String& argument)
{
    // The copy owns the bytes that argv points to until execvp has read them.
    const std::string arg = argument.toStdString();
    char program[] = "xdg-open";
    char* const argv[] = { program, const_cast<char*> (arg.c_str()), nullptr };

    // Twice forked, so the opener is nobody's child to wait for and leaves no zombie.
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        if (fork() == 0)
        {
            // execvp returns only on failure; _exit then ends the copy without running the
            // parent's exit handlers.
            execvp (program, argv);
            _exit (127);
        }
        _exit (0);
    }
    int status = 0;
    // A signal can interrupt the wait, so it is repeated; the status is the middle process's, not
    // xdg-open's.
    while (waitpid (child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
} // namespace

bool isWebAddressAllowed (const juce::URL& address)
{
    const auto scheme = address.getScheme().toLowerCase();
    return (scheme == "http" || scheme == "https") && address.getDomain().isNotEmpty();
}

bool openOnDesktop (const juce::File& fileOrFolder)
{
    return fileOrFolder.exists() && launchXdgOpen (fileOrFolder.getFullPathName());
}

bool openOnDesktop (const juce::URL& address)
{
    return isWebAddressAllowed (address) && launchXdgOpen (address.toString (true));
}
