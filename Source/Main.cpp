#include "panes/MainPaneFactories.h"
#include "shell/BrevandApplication.h"
#include "shell/SingleInstance.h"

#include <csignal>
#include <iostream>
#include <sys/prctl.h>
#include <unistd.h>

JUCE_CREATE_APPLICATION_DEFINE (BrevandApplication)

int main (int argc, char* argv[])
{
    // The web view's helper is this program started again with a marker; the
    // framework runs it. It is no second launch: it must not hand itself over.
    const bool webViewHelper = argc >= 2 && juce::String (argv[1]) == "--juce-gtkwebkitfork-child";
    if (webViewHelper)
    {
        // The helper does not notice its pipe closing: when the application
        // ends without closing the view (a signal, a crash), it ends with it.
        prctl (PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() == 1)
            return 0;
        // The framework waits for a helper it ended with SIGTERM to *exit*.
        std::signal (SIGTERM, [] (int) { _exit (0); });
    }

    // Before the framework starts: a second launch hands its files to the
    // running instance of this user and ends.
    if (! webViewHelper)
    {
        juce::StringArray arguments;
        for (int i = 1; i < argc; ++i)
            arguments.add (juce::String::fromUTF8 (argv[i]));
        const auto commandLine = SingleInstance::makeCommandLine (arguments, juce::File::getCurrentWorkingDirectory());
        auto claim = SingleInstance::claimOrHandOver (SingleInstance::channelFolder(), commandLine);
        if (claim.claim == SingleInstance::Claim::handedOver)
            return 0;
        if (claim.claim == SingleInstance::Claim::failed)
        {
            std::cerr << claim.error.toStdString() << std::endl;
            return 1;
        }
        BrevandApplication::keepInstanceListener (std::move (claim.listener));
    }

    registerMainPanes();
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
