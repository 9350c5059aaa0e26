#pragma once

// Takes the given commands in place of the main component and keeps each
// invocation: the command and the number it carried (a mix or clip index).
#include "shell/AppCommands.h"

namespace testing_support
{
struct CommandRecorder : public juce::ApplicationCommandTarget
{
    explicit CommandRecorder (juce::Array<juce::CommandID> ids) : commandIds (std::move (ids)) {}

    // Makes this the application's first command target.
    void attach()
    {
        auto* manager = AppCommands::Manager::getInstance();
        manager->registerAllCommandsForTarget (this);
        manager->setFirstCommandTarget (this);
    }

    // Undoes attach() and ends the command manager.
    static void detachAll()
    {
        if (auto* manager = AppCommands::Manager::getInstanceWithoutCreating())
            manager->setFirstCommandTarget (nullptr);
        AppCommands::Manager::deleteInstance();
    }

    void clear()
    {
        performed.clear();
        carried.clear();
    }

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override { ids.addArray (commandIds); }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.shortName = juce::String (id);
        info.flags = 0;
    }
    bool perform (const InvocationInfo& info) override
    {
        performed.add (info.commandID);
        carried.add (info.keyPress.getKeyCode());
        return true;
    }

    juce::Array<juce::CommandID> performed;
    juce::Array<int> carried;

private:
    juce::Array<juce::CommandID> commandIds;
};
} // namespace testing_support
