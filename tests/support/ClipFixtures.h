#pragma once

// Song clips for the engine's tests: generated songs written as WAV files, with
// the beat grid the generator knows, as the arrangement would hand them over.
#include "library/SongItem.h"
#include "support/SongGenerator.h"

#include <cmath>
#include <memory>

namespace testing_support
{
struct GeneratedClip
{
    GeneratedSong song;
    juce::File file;
    std::unique_ptr<SongItem> item;
};

// Drums only (kicks on every beat), so onsets are easy to find.
inline SongRecipe kickRecipe (double bpm, double seconds)
{
    auto r = makeRecipe (bpm, DrumStyle::fourOnTheFloor, 0, 7, seconds);
    r.chordLevel = r.bassLevel = r.hatLevel = 0.0f;
    return r;
}

inline GeneratedClip makeClip (const SongRecipe& recipe, const juce::File& folder, const juce::String& name)
{
    GeneratedClip c;
    c.song = generateSong (recipe);
    folder.createDirectory();
    c.file = folder.getChildFile (name + ".wav");
    writeWavFile (c.song, c.file);

    c.item = std::make_unique<SongItem>();
    c.item->pointAtFile (c.file);
    c.item->setLengthSeconds (c.song.audio.getNumSamples() / c.song.sampleRate);
    std::vector<int32_t> beats;
    for (double s : c.song.beatSeconds)
        beats.push_back ((int32_t) std::lround (s * SongItem::gridSampleRate));
    const auto lastBar = (int32_t) ((beats.size() - 1) / 4 * 4);
    c.item->setBeatGrid (beats, {}, 0, lastBar);
    c.item->buildBpmVector();
    c.item->createDefaultAutomation();
    return c;
}
} // namespace testing_support
