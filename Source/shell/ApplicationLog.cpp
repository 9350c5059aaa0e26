/*
 * Builds the header line for the log and opens the log file with it, making the folder first if
 * needed.
 */
#include "shell/ApplicationLog.h"

#include "common/AppFolders.h"

juce::String buildLogHeader()
{
    return juce::String (AppFolders::applicationName) + " - Version: " + TORVO_VERSION_STRING + " Platform: "
         + juce::SystemStats::getOperatingSystemName() + " " + juce::SystemStats::getCpuModel().trim()
         + " Configuration: " + TORVO_BUILD_CONFIGURATION;
}

std::unique_ptr<juce::FileLogger> createApplicationLogger (const juce::File& logFile, juce::int64 maxInitialBytes)
{
    // createDirectory() succeeds without change when the folder is already there.
    logFile.getParentDirectory().createDirectory();
    return std::make_unique<juce::FileLogger> (logFile, buildLogHeader(), maxInitialBytes);
}
