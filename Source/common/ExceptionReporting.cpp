/*
 * Writes one exception as separate log lines; both report functions end in logException.
 */
#include "common/ExceptionReporting.h"

void logException (const std::exception* exception, const juce::String& source, int line,
                   const juce::String& extra)
{
    juce::Logger::writeToLog (juce::String ("Exception Error! - ") + " : Source --> " + source + "[line "
                              + juce::String (line) + "]");
    // Null is passed for an exception of a type not derived from std::exception, which has no
    // what() to read.
    if (exception != nullptr)
        juce::Logger::writeToLog ("exception --> " + juce::String::fromUTF8 (exception->what()));
    if (extra.isNotEmpty())
        juce::Logger::writeToLog (extra);
}

void reportException (const std::exception& exception, const juce::String& source, int line)
{
    logException (&exception, source, line, {});
}

void reportUnknownException (const juce::String& source, int line)
{
    logException (nullptr, source, line, {});
}
