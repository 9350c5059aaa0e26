#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// "Quillmoor Torvo! - Version: 1.2.24 Platform: <os> Configuration: <build>"
juce::String buildLogHeader();

// Opens the log file: an existing file longer than maxInitialBytes is first cut
// to its last maxInitialBytes (from the first line break among them), then the
// start-of-log block with the header is appended.
constexpr juce::int64 maxInitialLogBytes = 131072;
std::unique_ptr<juce::FileLogger> createApplicationLogger (const juce::File& logFile,
                                                           juce::int64 maxInitialBytes = maxInitialLogBytes);
