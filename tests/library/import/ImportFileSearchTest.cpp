/*
 * Checks how files and folders given for import become a flat list of song files. Each test builds
 * a small folder tree with dummy files, runs the search on it and compares the names or counts
 * found. Folders are searched to their full depth by pattern, files named directly are taken as
 * they are, and a callback can stop the search.
 */
#include "library/import/ImportFileSearch.h"

#include "support/SongFileFixtures.h"

#include <gtest/gtest.h>

using testing_support::makeTestFolder;

namespace
{
const juce::StringArray songPatterns = ImportFileSearch::splitPatterns ("*.wav;*.aif;*.aiff;*.mp3;*.mp4;*.m4a");

// Creates missing parent folders too. The content is a single letter, which is enough because the
// search goes by name.
juce::File touch (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("x");
    return file;
}

juce::StringArray namesOf (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getFileName());
    return names;
}

// Runs a search that is never asked to stop, so a false return is a test failure.
juce::Array<juce::File> collect (const juce::Array<juce::File>& inputs)
{
    juce::Array<juce::File> found;
    EXPECT_TRUE (ImportFileSearch::collect (inputs, songPatterns, found, [] { return false; }));
    return found;
}
} // namespace

TEST (ImportFileSearch, PatternsSplitAndMatchWhateverTheCase)
{
    EXPECT_EQ (songPatterns, juce::StringArray ({ "*.wav", "*.aif", "*.aiff", "*.mp3", "*.mp4", "*.m4a" }));
    for (const auto* name : { "SONG.MP3", "a.Wav", "b.m4a", "c.AIFF" })
        EXPECT_TRUE (ImportFileSearch::matchesAnyPattern (name, songPatterns)) << name;
    for (const auto* name : { "notes.txt", "mp3", "a.mp3.part", "a.flac" })
        EXPECT_FALSE (ImportFileSearch::matchesAnyPattern (name, songPatterns)) << name;
}

TEST (ImportFileSearch, FolderFilesComeInPatternOrder)
{
    const auto music = makeTestFolder ("torvo-search-order");
    touch (music.getChildFile ("a.mp3"));
    touch (music.getChildFile ("b.wav"));
    touch (music.getChildFile ("sub/c.m4a"));
    touch (music.getChildFile ("sub/d.txt"));
    // "*.wav" stands before "*.mp3" in the patterns, so b.wav comes before a.mp3; d.txt matches
    // none.
    EXPECT_EQ (namesOf (collect ({ music })), juce::StringArray ({ "b.wav", "a.mp3", "c.m4a" }));

    // Hidden folders and files count too, and so does an extension in capitals.
    touch (music.getChildFile ("sub/.hidden/.E.WAV"));
    EXPECT_TRUE (namesOf (collect ({ music })).contains (".E.WAV"));
}

TEST (ImportFileSearch, EveryRealFileIsTakenOnce)
{
    const auto music = makeTestFolder ("torvo-search-once");
    const auto song = touch (music.getChildFile ("house/one.mp3"));
    touch (music.getChildFile ("house/two.wav"));
    ASSERT_TRUE (song.createSymbolicLink (music.getChildFile ("alias.mp3"), true));
    ASSERT_TRUE (music.getChildFile ("house").createSymbolicLink (music.getChildFile ("house-link"), true));
    ASSERT_TRUE (music.createSymbolicLink (music.getChildFile ("house/loop"), true)); // a cycle

    const auto notes = touch (music.getChildFile ("notes.txt"));
    const auto found = collect ({ music, music, song, song, music.getChildFile ("alias.mp3"), notes, notes });
    // The three are one.mp3, two.wav and notes.txt. The repeated inputs and the ways through
    // alias.mp3, house-link and loop must add nothing.
    EXPECT_EQ (found.size(), 3) << namesOf (found).joinIntoString (",");
    EXPECT_TRUE (found.contains (song));
    EXPECT_TRUE (found.contains (notes)); // named directly: taken whatever its extension
    for (const auto& f : found)
        EXPECT_FALSE (f.isSymbolicLink()) << f.getFullPathName();
}

TEST (ImportFileSearch, StopsWhenAsked)
{
    const auto music = makeTestFolder ("torvo-search-stop");
    for (int i = 0; i < 20; ++i)
        touch (music.getChildFile ("s" + juce::String (i) + ".wav"));
    int calls = 0;
    juce::Array<juce::File> found;
    // The sixth call is the first to return true, and after it the callback must not be asked
    // again.
    EXPECT_FALSE (ImportFileSearch::collect ({ music }, songPatterns, found, [&] { return ++calls > 5; }));
    EXPECT_LE (calls, 6);
}
