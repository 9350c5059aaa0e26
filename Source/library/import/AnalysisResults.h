#pragma once

#include <juce_core/juce_core.h>

// What becomes of the analysis thread's results: an analysed song of at least
// the minimum bars gets its tags written and replaces the library's song; a
// song never analysed before leaves the library when it is too short or its
// analysis failed. A song analysed earlier keeps that analysis when its
// re-analysis fails or comes out too short.
namespace AnalysisResults
{
constexpr int minimumBars = 8;

enum class Outcome
{
    none,      // no analysed copy, or the library no longer holds the song
    accepted,  // tagged and updated
    removed,   // a new song too short: logged and removed
    kept       // a re-analysed song too short: logged, its earlier analysis kept
};

// The message thread's handling of one finished song; the analysed copy is
// taken from the analysis thread (and dropped) in every case.
Outcome takeAnalyzedSong (int songId);

// Takes the failed ids from the analysis thread and removes those never
// analysed; returns the ids removed.
juce::Array<int> takeFailedSongs();

juce::String tooShortReason();
} // namespace AnalysisResults
