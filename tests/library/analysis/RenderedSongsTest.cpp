// The analysis on songs rendered through a sampled General MIDI sound font: real
// drum kits put energy on hi-hats, ghost notes and off-beat percussion, which our
// own generator's drums do not. Each song is of a kind that once went wrong.
#include "support/RenderedSongs.h"
#include "support/SongFileFixtures.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
void expectRightOctavePhaseAndBar (const char* name)
{
    const auto truth = renderedSong (name);
    ASSERT_TRUE (truth.file.existsAsFile()) << name << " was not rendered (fluidsynth, fluid-soundfont-gm)";
    SongItem song (1, songinfo_t());
    ASSERT_EQ (analyseNewSong (truth.file, song), 0) << name;
    const auto s = scoreSong (song, truth);
    EXPECT_TRUE (s.octave) << name << ": " << s.bpm << " BPM, true " << truth.bpm;
    EXPECT_TRUE (s.tempo) << name << ": " << s.bpm << " BPM, true " << truth.bpm;
    // Every beat on a true beat, not between two: kicks and snares, not hats.
    EXPECT_TRUE (s.beats) << name << ": " << s.beatsOnTruth << " of the beats on the music, " << s.truthCovered
                          << " of its beats met, median distance " << s.phaseMs << " ms";
    EXPECT_TRUE (s.bar) << name << ": beat 1 lies on beat " << s.barErrorBeats << " of the bar";
}
} // namespace

// Half-time drum and bass: the snare once a bar, as hip-hop at half the tempo has it.
TEST (RenderedSongs, HalfTimeDrumAndBassAtItsFullTempo) { expectRightOctavePhaseAndBar ("06_halftime_174p0"); }

// Swung hip-hop at 72: the swung hats do not make it 144.
TEST (RenderedSongs, SwungHipHopAtItsSlowTempo) { expectRightOctavePhaseAndBar ("12_swung_72p0"); }

// Techno with open hats, rim shots, shakers and bass on every off-beat.
TEST (RenderedSongs, OffBeatHeavyTechnoOnTheKicks) { expectRightOctavePhaseAndBar ("02_techno_132p5"); }

// House at 124.5 with an open hat and the bass on every off-beat: four on the floor, not
// 83 with marks every beat and a half, and the marks on the kicks.
TEST (RenderedSongs, OffBeatHeavyHouseOnTheKicks) { expectRightOctavePhaseAndBar ("00_house_124p5"); }

// A house song ramping from 119 to 123 BPM: followed without slipping.
TEST (RenderedSongs, SlowRampFollowedWithoutSlipping) { expectRightOctavePhaseAndBar ("16_ramp_119p0"); }

// Half-time drum and bass at 169.5: its kicks and snares alone are hip-hop at 85.
TEST (RenderedSongs, SparseHalfTimeDrumAndBassAtItsFullTempo) { expectRightOctavePhaseAndBar ("54_halftime_169p5"); }

// Swung hip-hop at 74 after an eight-bar intro of chords alone.
TEST (RenderedSongs, SwungHipHopAfterAnIntroAtItsSlowTempo) { expectRightOctavePhaseAndBar ("36_swung_74p0"); }

// A ramp from 115 to 119 BPM through an eight-bar breakdown where only the bass plays, on
// the off-beats: the grid comes out of it on the kicks.
TEST (RenderedSongs, RampThroughABreakdownStaysOnTheKicks) { expectRightOctavePhaseAndBar ("112_ramp_115p0"); }

// The same song as WAV, MP3 and M4A: the same tempo, every mark within 2 ms.
TEST (RenderedSongs, CompressedCopiesKeepTheGrid)
{
    const auto truth = renderedSong ("04_dnb_178p0");
    ASSERT_TRUE (truth.file.existsAsFile());
    SongItem wav (1, songinfo_t());
    ASSERT_EQ (analyseNewSong (truth.file, wav), 0);

    const auto folder = makeTestFolder ("copies");
    const auto mp3 = folder.getChildFile ("song.mp3"), m4a = folder.getChildFile ("song.m4a");
    ASSERT_EQ (runCommand ({ "lame", "--quiet", "-b", "192", truth.file.getFullPathName(), mp3.getFullPathName() }), 0);
    ASSERT_EQ (runCommand ({ "ffmpeg", "-v", "error", "-y", "-i", truth.file.getFullPathName(), "-c:a", "aac", "-b:a", "192k",
                             m4a.getFullPathName() }),
               0);
    for (const auto& copy : { mp3, m4a })
    {
        SongItem coded (1, songinfo_t());
        ASSERT_EQ (analyseNewSong (copy, coded), 0) << copy.getFileName();
        EXPECT_NEAR (coded.getBpm(), wav.getBpm(), 0.005) << copy.getFileName();
        EXPECT_LE (gridDistanceMs (coded, wav), 2.0) << copy.getFileName();
        EXPECT_EQ (coded.getBarVector().size(), wav.getBarVector().size()) << copy.getFileName();
        EXPECT_EQ (coded.getKeyIndex(), wav.getKeyIndex()) << copy.getFileName();
    }
}

// A ballad whose drummer plays a few milliseconds either side of a steady 88: a steady
// grid at 88.00, not a curve through the drummer's looseness, and so the same grid to a
// fraction of a millisecond in an M4A copy.
TEST (RenderedSongs, LooselyPlayedBalladKeepsASteadyGrid)
{
    const auto truth = renderedSong ("62_ballad_88p0");
    ASSERT_TRUE (truth.file.existsAsFile());
    SongItem wav (1, songinfo_t());
    ASSERT_EQ (analyseNewSong (truth.file, wav), 0);
    EXPECT_NEAR (wav.getBpm(), truth.bpm, 0.005);

    // Half-beat marks evenly spaced, up to the rounding to a sample (the first may be held at the start).
    const auto& marks = wav.getBeatVector();
    ASSERT_GT (marks.size(), 100u);
    const double step = (double) (marks.back() - marks[1]) / (double) (marks.size() - 2);
    for (size_t i = 1; i < marks.size(); ++i)
        ASSERT_NEAR ((double) marks[i], (double) marks[1] + step * (double) (i - 1), 1.0) << "mark " << i;

    const auto m4a = makeTestFolder ("copies").getChildFile ("ballad.m4a");
    ASSERT_EQ (runCommand ({ "ffmpeg", "-v", "error", "-y", "-i", truth.file.getFullPathName(), "-c:a", "aac", "-b:a", "192k",
                             m4a.getFullPathName() }),
               0);
    SongItem coded (1, songinfo_t());
    ASSERT_EQ (analyseNewSong (m4a, coded), 0);
    EXPECT_NEAR (coded.getBpm(), wav.getBpm(), 0.005);
    EXPECT_LE (gridDistanceMs (coded, wav), 0.5);
}
