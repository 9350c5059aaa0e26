#pragma once

// What the benchmarks set up alike: a folder of their own under the temporary
// folder, and analysed songs over stand-in files.
#include "library/SongItem.h"
#include "support/LibraryFixtures.h"

#include <functional>

namespace bench_support
{
// `name` under the temporary folder, emptied once per run, on first use.
inline juce::File emptiedTempFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

// `count` analysed songs (5 minutes at 128 BPM); song i stands on the file
// fileFor (i), which is written as a stand-in when missing.
inline juce::OwnedArray<SongItem> analysedSongs (int count, const std::function<juce::File (int)>& fileFor)
{
    juce::OwnedArray<SongItem> songs;
    for (int i = 0; i < count; ++i)
    {
        const auto file = fileFor (i);
        if (! file.existsAsFile())
            file.replaceWithText ("stands for a song");
        songs.add (new SongItem (-1, testing_support::analysedSongRecord (i, file)));
    }
    return songs;
}

// Songs 0, 1, ... named "song<i>.mp3" in `folder`.
inline juce::OwnedArray<SongItem> analysedSongsIn (const juce::File& folder, int count)
{
    return analysedSongs (count, [&folder] (int i) { return folder.getChildFile ("song" + juce::String (i) + ".mp3"); });
}
} // namespace bench_support
