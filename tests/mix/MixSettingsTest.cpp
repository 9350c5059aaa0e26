/*
 * Tests the mix records between neighbouring songs: their defaults, their conversion for the
 * engine, the scratch catalogue, and what happens to them when songs are removed or moved. A
 * record counts in bars while the engine form counts in beats, four to the bar, and adds the cue
 * adjust to the mix point. Some tests use a bare Mix, others an arrangement with generated songs,
 * where song lengths and neighbours matter.
 */
#include "mix/Mix.h"
#include "mix/MixTiming.h"
#include "support/FakeMixGraph.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
// Three songs of 100 beats (bar lines 0..96); mix limits leave the defaults alone.
void addSongs (ArrangementManager& a, int count, int beats = 100)
{
    // The last bar line lies four beats before the end, at 96 for a song of 100 beats.
    juce::OwnedArray<SongItem> songs;
    for (int i = 0; i < count; ++i)
        songs.add (new SongItem (makeGridSong (beats, 0, beats - 4, 120.0)));
    a.insertSongsAt (a.getNumSongs(), songs, true, false);
}

// Default settings except for the mix point, which then serves as a label to recognise a record
// after songs have moved.
MixSettings withPoint (double bars)
{
    auto s = Mix::getDefaultMixSettings();
    s.mixPoint = bars;
    return s;
}

songinfo_t fourBarSample()
{
    songinfo_t r;
    r.beattime = 500000.0;         // 120 BPM
    r.length = 16 * 500000;        // 16 beats
    r.location.name = toWxString ("scratch_chirp.wav");
    return r;
}
} // namespace

TEST (MixSettings, DefaultRecordAndItsEngineForm)
{
    const auto s = Mix::getDefaultMixSettings();
    EXPECT_EQ (s.scratchId, 1);
    EXPECT_EQ (s.scratchBars, 2.0);
    EXPECT_EQ (s.scratchVolume, 1.0);
    EXPECT_EQ (s.mixPoint, 8.0);
    EXPECT_EQ (s.mixLength, 4.0);
    EXPECT_EQ (s.cueAdjust, 0);

    Mix mix;
    mix.setMixSettings (0, s, false);
    auto cued = s;
    cued.cueAdjust = 16;
    mix.setMixSettings (1, cued, false);
    mix.setMixSettings (2, withPoint (0.0), false);
    SynthEngineMixInfo e;
    mix.fillMixInfo (e);
    ASSERT_EQ (e.getNumMixes(), 3);
    // 8 bars are 32 beats. A cue adjust of 16 adds half a beat, so one unit is 1/32 beat and the
    // second point becomes 32.5.
    EXPECT_EQ (e.MixPoints, (std::vector<double> { 32.0, 32.5, 0.0 }));
    EXPECT_EQ (e.MixLengths[0], 16.0);
    EXPECT_EQ (e.CueAdjusts[1], 16);
}

TEST (MixSettings, ScratchCatalogue)
{
    EXPECT_EQ (Mix::getScratchName (2), "Bass Combo-1");
    EXPECT_EQ (Mix::getScratchName (19), "Tone Transform");
    EXPECT_EQ (Mix::getScratchName (1), "None");
    EXPECT_EQ (Mix::getScratchName (20), "None");
    EXPECT_EQ (Mix::getScratchSoundName (19), "Tone");
    EXPECT_EQ (Mix::getScratchSoundName (1), "None");
    EXPECT_EQ (Mix::getScratchPatternName (11), "Slow-Chirp");
    EXPECT_EQ (Mix::getScratchPatternName (1), "None");
    // Names must match exactly, including case. A miss returns 1, the id that stands for no
    // scratch; the real entries run from 2 to 19, and each is found again by its own two names in
    // the loop below.
    EXPECT_EQ (Mix::findScratchId ("Fresh", "Chirp"), 9);
    EXPECT_EQ (Mix::findScratchId ("fresh", "Chirp"), 1);
    for (int id = 2; id <= 19; ++id)
        EXPECT_EQ (Mix::findScratchId (Mix::getScratchSoundName (id), Mix::getScratchPatternName (id)), id);
}

TEST (MixSettings, FallbacksBeyondTheRecords)
{
    Mix mix;
    mix.setMixSettings (0, Mix::getDefaultMixSettings(), false);
    // A read past the last record gives fallback values instead of failing. They are not all the
    // defaults: the bars come back as 0.0, where a default record has 2.0.
    EXPECT_EQ (mix.getScratchId (1), 1);
    EXPECT_EQ (mix.getScratchVolume (1), 1.0);
    EXPECT_EQ (mix.getScratchBars (1), 0.0);
    EXPECT_EQ (mix.getScratchSoundNameAt (5), "None");
    mix.setMixSettings (3, withPoint (2.0), true); // only if present: nothing
    EXPECT_EQ (mix.getNumMixes(), 1);
    // Index 3 with a single record appends at position 1 and leaves no gap. A negative index is
    // ignored.
    mix.setMixSettings (3, withPoint (2.0), false); // beyond: appended
    EXPECT_EQ (mix.getNumMixes(), 2);
    mix.setMixSettings (-1, withPoint (2.0), false);
    EXPECT_EQ (mix.getNumMixes(), 2);
}

TEST (MixSettings, ScratchSampleOffsetPlaysTheLastBars)
{
    // The lookup is shared by all Mix objects, so it is cleared again at the end of the test.
    Mix::setScratchLookup ([] (int, songinfo_t& r) {
        r = fourBarSample();
        return true;
    });
    Mix mix;
    auto s = Mix::getDefaultMixSettings();
    s.scratchId = 9;
    mix.setMixSettings (0, s, false);
    s.scratchBars = 6.0;
    mix.setMixSettings (1, s, false);
    mix.setMixSettings (2, Mix::getDefaultMixSettings(), false);
    SynthEngineMixInfo e;
    mix.fillMixInfo (e);
    ASSERT_EQ (e.Scratches.size(), 2u);
    // Two scratch bars are 8 beats. The sample has 16, so playback starts 8 beats in, at 4000000.
    EXPECT_EQ (e.Scratches[0].beatoffset, 8 * 500000);
    EXPECT_EQ (e.Scratches[0].index, 7);
    // Six bars would need 24 beats, more than the sample has, so the offset stops at 0. The third
    // mix has no scratch and adds no entry.
    EXPECT_EQ (e.Scratches[1].beatoffset, 0);
    Mix::setScratchLookup ({});
}

TEST (MixSettings, CopyOfTheEngineFormTakesEverySequence)
{
    SynthEngineMixInfo source, destination;
    source.MixLengths = { 16.0 };
    source.MixPoints = { 32.0 };
    source.CueAdjusts = { 3 };
    source.FadeInTypes = { 2 };
    source.FadeOutTypes = { 4 };
    source.CrossfadeLinks = { false };
    source.ScratchVolumes = { 0.5 };
    source.Scratches[0].index = 3;
    // Longer than the source on purpose: the copy must replace the sequence and not leave a second
    // value behind.
    destination.ScratchVolumes = { 1.0, 1.0 };
    copySynthEngineMixInfo (destination, source);
    EXPECT_EQ (destination.ScratchVolumes, source.ScratchVolumes);
    EXPECT_EQ (destination.Scratches.at (0).index, 3);
    EXPECT_EQ (destination.FadeOutTypes, source.FadeOutTypes);
}

TEST (MixSettings, RemovingSongsTakesTheirMixes)
{
    struct Case
    {
        juce::Array<int> removed;
        std::vector<double> pointsLeft;
    };
    // Mix k carries mix point k + 1 bars, so what stays tells which one went.
    const Case cases[] = { { { 2 }, { 1.0 } }, { { 0 }, { 2.0 } }, { { 1 }, { 1.0 } }, { { 0, 1 }, {} } };
    for (const auto& c : cases)
    {
        FakeArrangement a;
        addSongs (*a, 3);
        a->setMixSettings (0, withPoint (1.0), false);
        a->setMixSettings (1, withPoint (2.0), false);
        a->deleteSongs (c.removed, false);
        std::vector<double> points;
        for (const auto& s : a->getMix().getMixSettingsFrom (0))
            points.push_back (s.mixPoint);
        EXPECT_EQ (points, c.pointsLeft) << c.removed[0];
    }
}

TEST (MixSettings, MovingKeepsOnlyMixesOfFormerNeighbours)
{
    FakeArrangement a;
    addSongs (*a, 3);
    a->setMixSettings (0, withPoint (1.0), false);
    a->setMixSettings (1, withPoint (2.0), false);
    // The list gives old positions in their new order. Songs 1 and 2 stay next to each other, so
    // their mix moves to index 0; songs 2 and 0 were not neighbours and get a default mix.
    a->moveSongs ({ 1, 2, 0 });
    EXPECT_EQ (a->getMixSettings (0).mixPoint, 2.0);
    EXPECT_EQ (a->getMixSettings (1), Mix::getDefaultMixSettings());
}

TEST (MixSettings, MixPointIsBoundByTheSongsBarLines)
{
    FakeArrangement a;
    juce::OwnedArray<SongItem> songs;
    songs.add (new SongItem (makeGridSong (100, 0, 96, 120.0)));
    songs.add (new SongItem (makeGridSong (80, 0, 76, 120.0))); // 20 bar lines
    songs.add (new SongItem (makeGridSong (100, 0, 96, 120.0)));
    a->insertSongsAt (0, songs, true, false);
    // (4 x 20 - 16 - 16) / 4 after a mix of 16 beats into song 1.
    EXPECT_EQ (maxMixPointBeats (1, a->getMixInfo()), 48.0);
    // Set on the Mix itself, so the record holds 20 bars, or 80 beats, until it is clamped. The
    // limit of 48 beats makes 12 bars. The second clamp returns false because nothing is left to
    // change.
    a->getMix().setMixSettings (1, withPoint (20.0), true);
    EXPECT_TRUE (a->getMix().clampToSongs (a->getMixInfo(), 1));
    EXPECT_EQ (a->getMix().getMixSettings (1).mixPoint, 12.0);
    EXPECT_FALSE (a->getMix().clampToSongs (a->getMixInfo(), 1));
}

TEST (MixSettings, SessionMixPointsComeBackExactly)
{
    FakeArrangement a;
    addSongs (*a, 3);
    SynthEngineMixInfo loaded;
    loaded.MixLengths = { 16.0, 8.0 };
    loaded.MixPoints = { 32.5, 4.5 * 4.0 }; // whole bars with a cue adjust; a clamped 4.5 bars
    loaded.CueAdjusts = { 16, 0 };
    Mix mix;
    mix.rebuildFromMixInfo (loaded);
    // Reverses the engine conversion: 32.5 less 16/32 is 32 beats, or 8 bars. The second point, 18
    // beats, stays at 4.5 bars and is not rounded to a whole bar.
    EXPECT_EQ (mix.getMixSettings (0).mixPoint, 8.0);
    EXPECT_EQ (mix.getMixSettings (0).cueAdjust, 16);
    EXPECT_EQ (mix.getMixSettings (1).mixPoint, 4.5);
    EXPECT_EQ (mix.getMixSettings (1).mixLength, 2.0);
}
