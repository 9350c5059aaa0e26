#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

// Deterministic test songs: drums, a bass line and chords at a known tempo and
// key, so analysis results can be checked against the truth.
namespace testing_support
{
enum class DrumStyle
{
    none,
    fourOnTheFloor, // house, techno: kick every beat, clap on 2 and 4, off-beat hats
    backbeat,       // hip-hop: kick on 1 and the "and" of 3, snare on 2 and 4, eighth hats
    twoStep,        // drum and bass: kick on 1 and the "and" of 3 with ghost kick, snare on 2 and 4
    breakbeat,      // breaks: syncopated kicks, snare on 2 and 4, sixteenth hats
};

struct SongRecipe
{
    double bpm = 124.0;
    int keyIndex = 3;                       // 0-11 major, 12-23 minor; roots A, A#, ... G#
    DrumStyle drums = DrumStyle::fourOnTheFloor;
    double seconds = 30.0;                  // total length
    double leadInSeconds = 0.0;             // silence before the music's first bar line
    int introBars = 0;                      // bars of chords and bass before the drums come in
    double swing = 0.0;                     // off sixteenths late by this share of a sixteenth
    double jitterMs = 0.0;                  // drum hits early or late by up to this much
    double tempoDrift = 0.0;                // BPM gained (or lost) from the first bar to the end
    int breakdownBars = 0;                  // bars without drums after the first eight with them
    float drumLevel = 1.0f, hatLevel = 1.0f, chordLevel = 1.0f, bassLevel = 1.0f; // mix
    int numChannels = 2;
    double sampleRate = 44100.0;
    juce::uint32 seed = 1;                  // voicings, progression and small level changes
};

struct GeneratedSong
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 44100.0;
    double secondsPerBeat = 0.5;            // at the start
    std::vector<double> beatSeconds;        // every beat from the first bar line
    double firstBarSeconds = 0.0;           // first bar line of the music (intro included)
    double firstDrumBarSeconds = 0.0;       // first bar line where the drums play
};

GeneratedSong generateSong (const SongRecipe&);

// A recipe with the commonest choices set.
SongRecipe makeRecipe (double bpm, DrumStyle drums, int keyIndex, juce::uint32 seed, double seconds);

// A song of a random style at a tempo in the style's range (house 110-150, hip-hop
// 70-105, breaks 80-140, drum and bass 160-180), in a random key, with or without
// an intro, lead-in, swing, loose timing, a breakdown, and a random mix.
SongRecipe randomRecipe (juce::uint32 seed, double seconds);

// Writes the song as a WAV file; returns false when it could not be written.
bool writeWavFile (const GeneratedSong&, const juce::File&, int bitsPerSample = 16);

// System key name of a key index ("A Maj" ... "G# Min"), for messages.
juce::String describeRecipe (const SongRecipe&);
} // namespace testing_support
