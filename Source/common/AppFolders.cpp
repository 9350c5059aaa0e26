/*
 * Works out each folder afresh on every call and creates none of them. Settings, data and log
 * paths come from an XDG variable or its fallback below the home folder, with the application name
 * as the last step. Resources are looked for in order: environment, build tree, installed share
 * folder.
 */
#include "common/AppFolders.h"

namespace AppFolders
{
const char* const applicationName = "Quillmoor Torvo!";

namespace
{
// An unset or relative variable leads to the fallback: XDG_CONFIG_HOME=conf still gives ~/.config.
juce::File xdgFolder (const char* variable, const char* fallbackBelowHome)
{
    auto value = juce::SystemStats::getEnvironmentVariable (variable, {});
    // XDG says relative paths are to be ignored.
    if (value.isNotEmpty() && juce::File::isAbsolutePath (value))
        return juce::File (value);
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (fallbackBelowHome);
}

juce::File existingOrHome (juce::File::SpecialLocationType type)
{
    auto f = juce::File::getSpecialLocation (type);
    return f.isDirectory() ? f : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}
} // namespace

juce::File settingsFolder() { return xdgFolder ("XDG_CONFIG_HOME", ".config").getChildFile (applicationName); }
juce::File dataFolder() { return xdgFolder ("XDG_DATA_HOME", ".local/share").getChildFile (applicationName); }
juce::File logFolder() { return xdgFolder ("XDG_STATE_HOME", ".local/state").getChildFile (applicationName); }
juce::File logFile() { return logFolder().getChildFile (juce::String (applicationName) + ".log"); }

juce::File resourceFolder()
{
    auto fromEnv = juce::SystemStats::getEnvironmentVariable ("TORVO_RESOURCES", {});
    // getChildFile takes an absolute path as it is, so only a relative TORVO_RESOURCES depends on
    // the working directory.
    if (fromEnv.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (fromEnv);

    auto exeDir = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    // Build tree: the executable sits in build/ or build/tests/ below the source tree.
    for (auto dir = exeDir; ! dir.isRoot(); dir = dir.getParentDirectory())
    {
        auto candidate = dir.getChildFile ("resources");
        // A folder merely named resources is passed over unless it holds preload.
        if (candidate.getChildFile ("preload").isDirectory())
            return candidate;
        // Checked after the candidate, so the folder with CMakeLists.txt is itself searched and
        // nothing above it is.
        if (dir.getChildFile ("CMakeLists.txt").existsAsFile())
            break;
    }
    // Installed: <prefix>/bin/quillmoor-torvo and <prefix>/share/quillmoor-torvo.
    return exeDir.getParentDirectory().getChildFile ("share/quillmoor-torvo");
}

juce::File documentsFolder() { return existingOrHome (juce::File::userDocumentsDirectory); }
juce::File desktopFolder() { return existingOrHome (juce::File::userDesktopDirectory); }
juce::File musicFolder() { return existingOrHome (juce::File::userMusicDirectory); }
} // namespace AppFolders
