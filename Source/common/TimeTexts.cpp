/*
 * Turns seconds and beat positions into display text by plain arithmetic, with no state kept
 * between calls.
 */
#include "common/TimeTexts.h"

#include <cmath>

juce::String formatTimePosition (double seconds)
{
    // The fields come from the absolute value and the sign is only a prefix: -3725.25 gives
    // "-01:02:05:250".
    const double a = std::abs (seconds);
    const auto hours = (long long) (a / 3600.0);
    const auto minutes = ((long long) (a / 60.0)) % 60;
    const auto secs = ((long long) a) % 60;
    const auto millis = ((long long) std::nearbyint (a * 1000.0)) % 1000; // ties to even

    return juce::String (seconds < 0.0 ? "-" : "")
         + juce::String (hours).paddedLeft ('0', 2) + ":"
         + juce::String (minutes).paddedLeft ('0', 2) + ":"
         + juce::String (secs).paddedLeft ('0', 2) + ":"
         + juce::String (millis).paddedLeft ('0', 3);
}

juce::String formatBarBeatTick (double b, int numerator, int denominator, bool zeroBased)
{
    if (numerator == 0 || denominator == 0)
        return "1|1|000";

    // The bar's length in quarter notes: 6/8 gives 24 / 8 = 3. A signature such as 1/8 gives 0,
    // which must not reach the divisions below.
    const int beatsPerBar = (numerator * 4) / denominator;
    if (beatsPerBar == 0)
        return "1|1|000";

    const double r = std::fmod (b, (double) beatsPerBar);
    const long long bar = ((long long) b) / beatsPerBar;
    // Rescales quarter notes to beats of the signature: 4.5 in 6/8 is bar 1 with 1.5 left, and 1.5
    // / 3 * 6 = 3, so the one-based text is "2|4|000".
    const double beatInBar = r / beatsPerBar * numerator;
    const int ticks = (int) (std::fmod (beatInBar, 1.0) * 960.0);
    const int offset = zeroBased ? 0 : 1;

    return juce::String (bar + offset) + "|" + juce::String ((long long) beatInBar + offset) + "|"
         + juce::String (ticks).paddedLeft ('0', 3);
}

juce::String formatWholeSeconds (double seconds)
{
    // Negative times show as "0:00"; 65.9 gives "1:05" and 3725 gives "1:02:05".
    const auto total = (juce::int64) juce::jmax (0.0, seconds);
    const int hours = (int) (total / 3600), minutes = (int) ((total / 60) % 60), secs = (int) (total % 60);
    if (hours > 0)
        return juce::String::formatted ("%d:%02d:%02d", hours, minutes, secs);
    return juce::String::formatted ("%d:%02d", minutes, secs);
}
