#pragma once

// Takes the command "Customize Scratch FX..." in place of the main component
// and keeps the mix each invocation carried.
#include "shell/AppCommands.h"

namespace testing_support
{
struct ScratchCommandRecorder : public juce::ApplicationCommandTarget
{
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override { ids.add (AppCommands::customizeScratchFx); }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.shortName = juce::String (id);
        info.flags = 0;
    }
    bool perform (const InvocationInfo& info) override
    {
        mixes.add (info.keyPress.getKeyCode());
        return true;
    }
    juce::Array<int> mixes;
};
} // namespace testing_support
