/*
 * Checks what the arrangement works out from its songs and mix settings: start beats, fade
 * windows, the automatic tempo map, scratch clips, the preview range, and mix limits and
 * durations. The tests append grid songs to a FakeArrangement, then read results from the manager,
 * the fake graph's players or the shared Timebase. Many numbers follow from the two example songs:
 * with default settings the second starts at beat 64 and the mix lasts 16 beats. Scratch tests
 * install a static lookup and clear it at the end.
 */
#include "mix/DerivedArrangement.h"
#include "mix/MixTiming.h"
#include "support/FakeMixGraph.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace
{
void insert (ArrangementManager& a, std::initializer_list<SongItem> list)
{
    juce::OwnedArray<SongItem> songs;
    for (const auto& s : list)
        songs.add (new SongItem (s));
    a.insertSongsAt (a.getNumSongs(), songs, true, false);
}

MixSettings pointAndLength (double point, double length)
{
    auto s = Mix::getDefaultMixSettings();
    s.mixPoint = point;
    s.mixLength = length;
    return s;
}

// The two songs of the examples: the first's last bar line on beat 96, its last
// beat 100; the second's first bar line on beat 4.
SongItem firstSong (double bpm = 120.0) { return makeGridSong (101, 0, 96, bpm); }
SongItem secondSong (double bpm = 128.0) { return makeGridSong (205, 4, 200, bpm); }

// Tempo in BPM of the point at exactly this beat, whose value is a log10. -1 means no such point
// and can't be mistaken for a tempo, as a power of ten is above zero.
double bpmAt (const AutomationPath::PointMap& points, double beat)
{
    const auto it = points.find (beat);
    return it == points.end() ? -1.0 : std::pow (10.0, it->second);
}
} // namespace

TEST (DerivedArrangement, StartsAndFadeWindowsOfTwoSongs)
{
    FakeArrangement a;
    insert (*a, { firstSong(), secondSong() });
    // Song 0's last bar line at 96, less the default mix point of 32 beats.
    EXPECT_EQ (a->getSongStartBeat (1), 64.0);

    const juce::ScopedLock sl (ArrangementManager::getLock());
    std::vector<FakeClipPlayer*> players;
    for (auto* p : a.graph->players())
        players.push_back (p);
    ASSERT_EQ (players.size(), 2u);
    auto* p0 = players[0]->clipId == a->getSongClipId (0) ? players[0] : players[1];
    auto* p1 = p0 == players[0] ? players[1] : players[0];
    // Fade windows count from the clip's own start. Song 0 starts at 0 and song 1 at 64, so 64 to
    // 80 and 0 to 16 are the same stretch of the timeline.
    EXPECT_EQ (p0->fadeOut.start, 64.0);
    EXPECT_EQ (p0->fadeOut.end, 80.0);
    EXPECT_EQ (p0->fadeOut.type, Mix::getDefaultMixSettings().fadeOutType);
    EXPECT_EQ (p1->fadeIn.start, 0.0);
    EXPECT_EQ (p1->fadeIn.end, 16.0);
    // No mix precedes song 0, so it gets the shortest fade; likewise the last song fades out in
    // its final 0.001 beat.
    EXPECT_EQ (p0->fadeIn.end, derived::shortestFade);
    EXPECT_EQ (p0->fadeIn.type, 8);
    EXPECT_EQ (p1->fadeOut.start, 200.0 - 0.001); // E(1) = 205 - 1 - 4
    EXPECT_EQ (p1->startBeat, 64.0);
    EXPECT_EQ (p1->beatOffset, 4);
    EXPECT_EQ (p0->beatOffset, 0);

    // Mix point 0 puts the start on the last bar line: 96 - 0. The same player pointers are read
    // again, so the change has to update players in place.
    a->setMixSettings (0, pointAndLength (0.0, 4.0), false);
    EXPECT_EQ (a->getSongStartBeat (1), 96.0);
    EXPECT_EQ (p1->startBeat, 96.0);
    EXPECT_EQ (p0->fadeOut.start, 96.0);
    EXPECT_EQ (a->getFadeType (0, false), 8);
    EXPECT_EQ (a->getFadeType (1, true), 8);
    EXPECT_EQ (a->getFadeType (1, false), a->getMixSettings (0).fadeInType);
}

TEST (DerivedArrangement, AutomaticTempoCarriesTheMixToTheNextSongsTempo)
{
    FakeArrangement a;
    insert (*a, { firstSong (120.0), secondSong (128.0) });
    const auto points = a->getTempoMap()->getPoints();
    const double e1 = 200.0;
    EXPECT_NEAR (bpmAt (points, 0.0), 120.0, 1e-9);
    EXPECT_NEAR (bpmAt (points, 80.0), 120.0, 1e-9);
    // The tempo stays at 120 to the end of the mix, 64 + 16 = 80, then ramps over 32 beats.
    EXPECT_NEAR (bpmAt (points, 112.0), 128.0, 1e-9);
    EXPECT_NEAR (bpmAt (points, 112.0 + e1), 128.0, 1e-9);
    EXPECT_EQ (bpmAt (points, 100.0), -1.0); // inside the ramp: replaced
    EXPECT_EQ (points.size(), 5u);           // and the untouched point at the end

    // The same map as times: 80 beats at 120, then 32 beats whose length falls
    // linearly from 0.5 s to 0.46875 s, then 128 BPM.
    auto* playHead = Timebase::getInstance();
    EXPECT_NEAR (playHead->beatToTime (80.0), 40.0, 1e-9);
    // The ramp averages (0.5 + 0.46875) / 2 = 0.484375 s a beat; times 32 that is 15.5 s, added to
    // 40.
    EXPECT_NEAR (playHead->beatToTime (112.0), 55.5, 1e-9);
    EXPECT_NEAR (playHead->beatToTime (112.0 + 64.0), 55.5 + 30.0, 1e-9);
    EXPECT_NEAR (playHead->beatToTime (0.0 + 20.0), 10.0, 1e-9);
    EXPECT_NEAR (playHead->tempoAt (200.0), 128.0, 1e-9);
}

TEST (DerivedArrangement, AnEditedMasterTempoIsLeftAlone)
{
    FakeArrangement a;
    insert (*a, { firstSong (120.0), secondSong (128.0) });
    // Marks the map as edited; inserting and moving songs must then keep its points.
    a->getTempoMap()->setMapChangedQuietly (true);
    const auto before = a->getTempoMap()->getPoints();
    insert (*a, { secondSong (90.0) });
    a->moveSongs ({ 2, 0, 1 });
    EXPECT_EQ (a->getTempoMap()->getPoints(), before);
    EXPECT_TRUE (a->isTempoMapChanged());
}

TEST (DerivedArrangement, ASongWithoutTempoLeavesTheMapFinite)
{
    FakeArrangement a;
    // The middle song has 0 BPM, whose log10 would be minus infinity. The 120 of the song before
    // it carries on instead.
    insert (*a, { firstSong (120.0), makeGridSong (101, 0, 96, 0.0), secondSong (128.0) });
    for (const auto& [beat, value] : a->getTempoMap()->getPoints())
        EXPECT_TRUE (std::isfinite (value)) << beat;
    EXPECT_TRUE (std::isfinite (Timebase::getInstance()->beatToTime (300.0)));
    EXPECT_NEAR (Timebase::getInstance()->tempoAt (a->getSongStartBeat (1) + 60.0), 120.0, 1e-9);
}

TEST (DerivedArrangement, ScratchClipEndsWhereTheNextSongStarts)
{
    Mix::setScratchLookup ([] (int, songinfo_t& r) {
        r.beattime = 500000.0;
        r.length = 16 * 500000;
        r.location.name = toWxString ("scratch_chirp.wav");
        return true;
    });
    FakeArrangement a;
    insert (*a, { firstSong(), secondSong() });
    auto s = a->getMixSettings (0);
    s.scratchId = 9;
    s.scratchVolume = 0.5;
    a->setMixSettings (0, s, false);

    const juce::ScopedLock sl (ArrangementManager::getLock());
    const auto* scratch = a->getScratchClip (0);
    ASSERT_NE (scratch, nullptr);
    EXPECT_EQ (scratch->getOneBeatIndex(), 8);
    // The clip covers the 8 beats from 56 to 64 and reads the sample from its beat 8, so its end
    // meets song 1's start.
    EXPECT_EQ (scratch->getArrangementStart(), a->getSongStartBeat (1) - 8.0);
    auto* player = playerOf (scratch);
    ASSERT_NE (player, nullptr);
    EXPECT_NEAR (player->fadeOut.start, 7.999, 1e-12);
    EXPECT_EQ (player->fadeOut.end, 8.0);
    EXPECT_EQ (player->fadeIn.end, 0.001);
    EXPECT_EQ (player->beatOffset, 8);
    EXPECT_FLOAT_EQ (a->getScratchVolume (0), 0.5f);
    Mix::setScratchLookup ({});
}

TEST (DerivedArrangement, AScratchSampleWithoutTempoGetsNoClip)
{
    Mix::setScratchLookup ([] (int, songinfo_t& r) {
        // The lookup succeeds, yet without a beat time the sample can't be laid out in beats; even
        // a recalculation adds no third player.
        r.beattime = 0.0;
        r.length = 8000000;
        return true;
    });
    FakeArrangement a;
    insert (*a, { firstSong(), secondSong() });
    auto s = a->getMixSettings (0);
    s.scratchId = 3;
    a->setMixSettings (0, s, false);
    a->recalcFrom (0, false);
    EXPECT_EQ (a->getScratchClip (0), nullptr);
    EXPECT_EQ (a.graph->players().size(), 2u);
    Mix::setScratchLookup ({});
}

TEST (DerivedArrangement, PreviewRangeOfTheSelectedMix)
{
    FakeArrangement a;
    insert (*a, { firstSong(), secondSong() });
    a->setSelectedMix (-1, 0, -1);
    EXPECT_EQ (a->getSelectedMixPreviewStart(), 0.0);
    EXPECT_EQ (a->getSelectedMixPreviewEnd(), 0.0);
    a->setSelectedMix (-1, -1, 0);
    auto* playHead = Timebase::getInstance();
    // From 16 beats before the mix to 8 beats after its end: beats 48 to 88, given in seconds.
    EXPECT_DOUBLE_EQ (a->getSelectedMixPreviewStart(), playHead->beatToTime (64.0 - 16.0));
    EXPECT_DOUBLE_EQ (a->getSelectedMixPreviewEnd(), playHead->beatToTime (64.0 + 16.0 + 8.0));
}

TEST (DerivedArrangement, MixPointUnderTheMouse)
{
    struct Case
    {
        double beatsBeforeLastBar;
        int bars, fine;
    };
    // bars is the distance rounded to whole bars; fine is the remainder at 32 per beat, cut
    // towards zero. 30 beats are 7.5 bars, which round up to 8 and leave -2 beats, so -64. 29.9
    // beats are 7 bars and 1.9 beats: 60.8, so 60.
    const Case cases[] = { { 33.0, 8, 32 }, { 32.0, 8, 0 }, { 30.0, 8, -64 }, { 29.9, 7, 60 }, { -1.0, 0, -32 } };
    FakeArrangement a;
    insert (*a, { firstSong(), secondSong() });
    auto* playHead = Timebase::getInstance();
    for (const auto& c : cases)
    {
        int fine = 999;
        // Song 1's last bar line lies at start + 200 - 4 on the timeline.
        const double beat = a->getSongStartBeat (1) + 196.0 - c.beatsBeforeLastBar;
        EXPECT_EQ (a->getSongBarAtTime (1, playHead->beatToTime (beat), fine, false), c.bars) << c.beatsBeforeLastBar;
        EXPECT_EQ (fine, c.fine) << c.beatsBeforeLastBar;
        int untouched = 999;
        a->getSongBarAtTime (1, playHead->beatToTime (beat), untouched, true);
        EXPECT_EQ (untouched, 999);
    }
    // A song index that doesn't exist yields 0 and leaves fine as it was.
    int fine = 5;
    EXPECT_EQ (a->getSongBarAtTime (7, 10.0, fine, false), 0);
    EXPECT_EQ (fine, 5);
}

TEST (MixTiming, LimitsAndDurations)
{
    FakeArrangement a;
    EXPECT_EQ (mixDurationSeconds(), 0.0);
    EXPECT_EQ (maxMixPointBeats (0, a->getMixInfo()), 0.0);
    insert (*a, { makeGridSong (164, 0, 156, 120.0), secondSong() }); // 40 bar lines
    // Song 0: 40 bar lines x 4 - 16 = 144. Song 1 has 50 bar lines, from beat 4 to 200, and loses
    // 16 twice: 168.
    EXPECT_EQ (maxMixPointBeats (0, a->getMixInfo()), 144.0);
    EXPECT_EQ (maxMixPointBeats (1, a->getMixInfo()), 4.0 * 50 - 16.0 - 16.0);
    EXPECT_EQ (maxMixLengthBeats (0, a->getMixInfo()), 0.0);
    // min (MixPoints[0] + tail of song 0, room left in song 1) = min (32 + 7, 168 + 16)
    EXPECT_EQ (maxMixLengthBeats (1, a->getMixInfo()), 39.0);

    auto* playHead = Timebase::getInstance();
    EXPECT_NEAR (transitionDurationSeconds (0, a->getMixInfo()), playHead->beatToTime (a->getSongStartBeat (1) + 16.0) - playHead->beatToTime (a->getSongStartBeat (1)), 1e-12);
    auto drop = a->getMixInfo();
    drop.MixLengths[0] = 0.0;
    EXPECT_EQ (transitionDurationSeconds (0, drop), 0.0);
    EXPECT_EQ (transitionDurationSeconds (2, a->getMixInfo()), 0.0);

    const double last = a->getLastBeat();
    EXPECT_EQ (last, a->getSongStartBeat (1) + 200.0);
    EXPECT_DOUBLE_EQ (mixDurationSeconds(), playHead->beatToTime (std::trunc (last)));
    EXPECT_DOUBLE_EQ (songDurationSeconds (1), playHead->beatToTime (last) - playHead->beatToTime (a->getSongStartBeat (1)));
    // Song 1 starts at 156 - 32 = 124, so timeline beat 200 is its beat 76.
    EXPECT_DOUBLE_EQ (beatOffsetInSong (1, playHead->beatToTime (200.0)), 200.0 - a->getSongStartBeat (1));
}

TEST (MixTiming, ScratchBarsAndOffsets)
{
    songinfo_t r;
    r.beattime = 500000.0;
    r.length = 16 * 500000 + 3; // four bars and a few microseconds
    // The sample has four bars, so skipping five leaves nothing. At 2 s a bar, skipping two leaves
    // 8.000003 - 4 = 4.000003 s.
    EXPECT_EQ (secondsAfterBars (r, 5.0), 0.0);
    EXPECT_NEAR (secondsAfterBars (r, 0.0), 8.000003, 1e-9);
    EXPECT_NEAR (secondsAfterBars (r, 2.0), 4.000003, 1e-9);
    for (double bars : { 0.0, 1.0, 2.5, 4.0 })
    {
        auto withOffset = r;
        // The cast drops less than a microsecond, under 0.0000005 of a 2 s bar, which fits the
        // tolerance below.
        withOffset.beatoffset = (int64_t) (secondsAfterBars (r, bars) * 1000000.0);
        EXPECT_NEAR (barsFromBeatOffset (withOffset), bars, 1e-6);
    }
    // Without a beat time both functions return 0 instead of dividing by zero.
    r.beattime = 0.0;
    EXPECT_EQ (barsFromBeatOffset (r), 0.0);
    EXPECT_EQ (secondsAfterBars (r, 1.0), 0.0);
}
