#pragma once

#include <juce_core/juce_core.h>

// Seconds as "hh:mm:ss:mmm" (milliseconds rounded, the other fields cut), with
// a leading "-" for negative times.
juce::String formatTimePosition (double seconds);

// A beat position (in quarter notes) as "bar|beat|tick", 960 ticks per beat of
// the time signature; "1|1|000" when the signature is unknown.
juce::String formatBarBeatTick (double beatPosition, int numerator, int denominator, bool zeroBased);

// Whole seconds (cut) as "m:ss", from one hour on as "h:mm:ss": the length
// columns of the song tables and the time ruler.
juce::String formatWholeSeconds (double seconds);
