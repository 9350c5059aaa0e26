#include "shell/BrevandApplication.h"
#include "shell/SingleInstance.h"

#include <iostream>

JUCE_CREATE_APPLICATION_DEFINE (BrevandApplication)

int main (int argc, char* argv[])
{
    // Before the framework starts: a second launch hands its files to the
    // running instance of this user and ends.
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

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
