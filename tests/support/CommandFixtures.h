#pragma once

// Fixture files made at test time by outside programs (sox, lame, ffmpeg, ...)
// in a temporary folder of their own.
#include <juce_core/juce_core.h>

#include <stdlib.h>
#include <string>
#include <vector>

namespace testing_support
{
// Runs a program (the first argument, found on PATH) to its end; returns its
// exit code, or -1 when it could not be started. Its output goes to `output`.
inline int runCommand (const juce::StringArray& arguments, juce::String* output = nullptr)
{
    juce::ChildProcess process;
    if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return -1;
    const auto text = process.readAllProcessOutput();
    if (output != nullptr)
        *output = text;
    process.waitForProcessToFinish (60000);
    return (int) process.getExitCode();
}

// A fresh folder, deleted with the object.
class FixtureFolder
{
public:
    // Made atomically: test processes run side by side.
    FixtureFolder() : folder (makeUniqueFolder()) {}
    ~FixtureFolder() { folder.deleteRecursively(); }

    const juce::File& getFolder() const noexcept { return folder; }
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    // Runs a command in which "%OUT%" stands for the file `name` (and "%DIR%"
    // for this folder); returns the file, which exists when the command worked.
    juce::File make (const juce::String& name, const juce::StringArray& command, juce::String* output = nullptr) const
    {
        const auto target = file (name);
        juce::StringArray arguments;
        for (auto a : command)
            arguments.add (a.replace ("%OUT%", target.getFullPathName()).replace ("%DIR%", folder.getFullPathName()));
        target.deleteFile();
        if (runCommand (arguments, output) != 0)
            target.deleteFile();
        return target;
    }

private:
    static juce::File makeUniqueFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("torvo-fixtures-XXXXXX")
                           .getFullPathName()
                           .toStdString();
        if (mkdtemp (pattern.data()) == nullptr)
            return {};
        return juce::File (pattern);
    }

    juce::File folder;
    JUCE_DECLARE_NON_COPYABLE (FixtureFolder)
};

// A raw file of little-endian 32-bit integer samples, interleaved.
inline std::vector<int32_t> readRawInt32 (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    std::vector<int32_t> samples (data.getSize() / 4);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (int32_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data.getData()) + 4 * i);
    return samples;
}
} // namespace testing_support
