// Random edits of every kind reach the document as the views send them; then
// everything is undone edit by edit, each compared with the model as it was
// before that edit, and redone the same way.
#include "mix/EditTestSupport.h"
#include "mix/Mix.h"
#include "timebase/TempoMap.h"

#include <cmath>

using namespace edit_testing;

namespace
{
// The lines that differ, for a readable failure.
juce::String difference (const juce::String& expected, const juce::String& actual)
{
    // A StringArray gives an empty string for an index past its end, so when one text is longer
    // its extra lines are listed against a blank.
    juce::StringArray a, b, out;
    a.addLines (expected);
    b.addLines (actual);
    for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
        if (a[i] != b[i])
            out.add ("line " + juce::String (i) + "\n  was: " + a[i] + "\n  now: " + b[i]);
    return out.joinIntoString ("\n");
}

class UndoRedoRandom : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // Scratch samples of four bars at 120 BPM, so that scratch effects make clips.
        Mix::setScratchLookup ([] (int sample, songinfo_t& record) {
            record = gridRecord ("scratch" + juce::String (sample), 120.0, 5, 0, 0);
            record.index = sample;
            return true;
        });
    }

    void TearDown() override
    {
        // The lookup is set on Mix itself and would outlast this fixture, so it is cleared before
        // the base class takes the session down.
        Mix::setScratchLookup ({});
        SessionTest::TearDown();
    }

    int songs() { return arrangement->getNumSongs(); }
    int mixes() { return juce::jmax (songs() - 1, 0); }

    MixSettings randomSettings (int mix)
    {
        // Starts from the present settings and changes one or two fields, so the rest must survive
        // the edit. nextInt (n) gives 0 to n - 1: cueAdjust runs from -32 to 31 and scratchId from
        // 1 to 19.
        auto s = arrangement->getMixSettings (mix);
        switch (random.nextInt (6))
        {
            case 0: s.mixPoint = random.nextInt (12); break;
            case 1: s.mixLength = random.nextInt (9) * 0.5; break;
            case 2: s.cueAdjust = random.nextInt (64) - 32; break;
            case 3: s.crossfadeLink = ! s.crossfadeLink; break;
            case 4: s.scratchId = 1 + random.nextInt (19); s.scratchBars = 1.0 + random.nextInt (4); break;
            default: s.mixPoint = random.nextInt (16); s.mixLength = random.nextInt (16); break;
        }
        return s;
    }

    juce::Array<int> randomRows (int maxCount)
    {
        juce::Array<int> rows;
        const int count = 1 + random.nextInt (juce::jmin (maxCount, songs()));
        // Repeated draws are dropped, so fewer rows than count may come back, but at least one
        // does: draws 4, 1, 4 give { 1, 4 }. The playlist must hold a song, as nextInt() needs a
        // range above zero.
        for (int k = 0; k < count; ++k)
            rows.addIfNotAlreadyThere (random.nextInt (songs()));
        rows.sort();
        return rows;
    }

    // A path of a song (or of the master track, -1): (song, control type).
    std::pair<int, int> randomLane()
    {
        const int song = songs() > 0 && random.nextInt (4) != 0 ? random.nextInt (songs()) : -1;
        const int type = 1 + random.nextInt (8);
        return { song, type };
    }

    double randomBeat (const AutomationPath& path)
    {
        // The master track's paths reach far beyond any mix.
        const double last = juce::jmin (path.getMaxBeat(), path.getFirstBeat() + 2000.0);
        // Rounds the distance from the first beat to quarter beats. With beats 10 to 30 and a draw
        // of 0.33, 0.33 * 20 * 4 = 26.4 rounds to 26, so the result is 10 + 6.5 = 16.5.
        return path.getFirstBeat() + std::round (random.nextDouble() * (last - path.getFirstBeat()) * 4.0) / 4.0;
    }

    double randomValue (const AutomationPath& path) { return path.getMinimum() + random.nextDouble() * path.getRange(); }

    // The view's drag: select a point, move it, tell the document around it.
    void dragAutomation (int songIndex, int type)
    {
        auto path = arrangement->getAutomationPath (songIndex, type);
        if (path == nullptr || path->getNumPoints() == 0)
            return;
        // The start message is delivered before the path is touched, so the document sees the
        // points as they were before the drag.
        timeline.postEditStarted (songIndex, type, 0.0, 0.0);
        deliver();
        // A copy, because the drag changes the path's own points while the iterator still has to
        // give the old beat and value for the message afterwards.
        const auto points = path->getPoints();
        auto it = std::next (points.begin(), random.nextInt ((int) points.size()));
        AutomationPath::Selection selection;
        selection.addToSelection ({ it->first, it->second });
        path->setSelection (selection);
        path->beginSelectionDrag ({ it->first, it->second });
        const double toBeat = it->first + random.nextInt (9) - 4, toValue = randomValue (*path);
        // One time in five the point is not moved, and a refused move sends no drag message
        // either. The end message follows in both cases, so a drag without a change is tried as
        // well.
        if (random.nextInt (5) != 0 && path->dragSelectedPoints (it->first, it->second, toBeat, toValue))
            timeline.postPointsDragged (songIndex, type, it->first, it->second, toBeat, toValue);
        timeline.postPointsDragEnded (songIndex, type);
    }

    void randomEdit()
    {
        // With fewer than two songs there is no mix to edit, so songs are added. Otherwise the
        // kinds run from 0 to 16, and 16 falls to the default case.
        const int kind = songs() < 2 ? 0 : random.nextInt (17);
        switch (kind)
        {
            case 0:
            {
                if (songs() >= 30)
                    return;
                juce::Array<int> ids;
                // Adds one to three songs without passing 30: at 29 songs the count can only be 1.
                // The same library song may be drawn twice, and the insert position may be the end
                // of the list.
                const int count = 1 + random.nextInt (juce::jmin (3, 30 - songs()));
                for (int k = 0; k < count; ++k)
                    ids.add (libraryIds[random.nextInt (libraryIds.size())]);
                addToPlaylist (random.nextInt (songs() + 1), ids);
                return;
            }
            case 1: playlist.sendSongsRemoved (playlistListType, randomRows (3)); break;
            case 2:
            {
                juce::Array<int> order;
                for (int k = 0; k < songs(); ++k)
                    order.add (k);
                // Shuffles by swapping each row from the last down to row 1 with a row at or
                // before it. Swaps keep the list a permutation, which may also come out unchanged.
                for (int k = songs(); --k > 0;)
                    order.swap (k, random.nextInt (k + 1));
                playlist.sendSongsMoved (playlistListType, order);
                break;
            }
            case 3: { const int m = random.nextInt (mixes()); panel.postMixEdit (m, randomSettings (m)); break; }
            case 4:
            {
                const int m = random.nextInt (mixes());
                panel.postMixDragStart (m);
                panel.postMixDrag (m, randomSettings (m));
                break;
            }
            case 5: panel.postFadeTypeChange (random.nextInt (mixes()), random.nextBool(), 1 + random.nextInt (8)); break;
            case 6:
            {
                const int m = random.nextInt (mixes());
                panel.postScratchVolumeChange (m, arrangement->getScratchVolume (m), (float) random.nextInt (9) * 0.25f);
                break;
            }
            case 7:
            {
                // An edit in the song information window: from the playlist, or of a library song used by clips.
                const int index = random.nextInt (songs());
                auto edited = arrangement->copySongAt (index);
                edited->setTrack ("Edited " + juce::String (random.nextInt (1000)));
                edited->setGain ((float) random.nextInt (5) * 0.25f);
                if (random.nextBool())
                {
                    auto bars = edited->getBarVector();
                    if (bars.size() > 8)
                    {
                        // Takes 1 to 4 entries off the end; with 9 bars, the fewest the check
                        // above lets through, at least 5 remain. The beats are then rebuilt from
                        // the shorter bars so that the two agree.
                        bars.resize (bars.size() - 1 - (size_t) random.nextInt (4));
                        edited->setBarVector (bars);
                        edited->buildBeatVector();
                    }
                }
                const bool fromPlaylist = random.nextBool();
                SongInformationListener::postSongChange (*document, fromPlaylist ? 1 : 0, index, ! fromPlaylist, *edited);
                break;
            }
            case 8: case 9:
            {
                const auto [s, type] = randomLane();
                if (auto path = arrangement->getAutomationPath (s, type))
                    timeline.postPointAdded (s, type, randomBeat (*path), randomValue (*path));
                break;
            }
            case 10:
            {
                const auto [s, type] = randomLane();
                if (auto path = arrangement->getAutomationPath (s, type); path != nullptr && path->getNumPoints() > 0)
                    timeline.postPointChanged (s, type, path->getPoints().begin()->first, randomValue (*path));
                break;
            }
            case 11:
            {
                const auto [s, type] = randomLane();
                if (auto path = arrangement->getAutomationPath (s, type); path != nullptr && path->getNumPoints() > 2)
                {
                    const auto points = path->getPoints();
                    // Picks an inner point: of 5 points, index 1, 2 or 3. The message names only
                    // the lane, so the selection has to be set on the path before it is posted.
                    auto it = std::next (points.begin(), 1 + random.nextInt ((int) points.size() - 2));
                    AutomationPath::Selection selection;
                    selection.addToSelection ({ it->first, it->second });
                    path->setSelection (selection);
                    timeline.postSelectionDeleted (s, type);
                }
                break;
            }
            case 12: { const auto [s, type] = randomLane(); dragAutomation (s, type); break; }
            case 13: { const auto [s, type] = randomLane(); timeline.postDefaultRestored (s, type); break; }
            // While isTempoMapChanged() is false, only the swap is tried; after that, swap, new
            // point and drag have equal chances. Tempos are given as base-ten logarithms, so 100
            // BPM is 2.0.
            case 14:
            {
                // The tempo lane: swap automatic and edited, or edit the edited map.
                if (! arrangement->isTempoMapChanged() || random.nextInt (3) == 0)
                    timeline.postDefaultRestored (-1, AutomationType::masterTempo);
                else if (random.nextBool())
                    timeline.postPointAdded (-1, 0, random.nextInt (400), std::log10 (80.0 + random.nextInt (80)));
                else
                    dragAutomation (-1, AutomationType::masterTempo);
                break;
            }
            case 15: playlist.sendCopyTempos (playlistListType, randomRows (4)); break;
            default: timeline.postCopySongTempo (random.nextInt (songs())); break;
        }
        // Hands the posted messages to the document now, so that run() reads the model after the
        // edit.
        deliver();
    }

    void run (juce::int64 seed, int edits)
    {
        // The seed is set before the library is built, because the songs draw from the same
        // generator; a seed then repeats the same library and edits.
        random.setSeed (seed);
        libraryIds = addLibrarySongs (40, &random);

        // One entry per edit that made steps (a library song edit makes one per clip).
        struct Edit
        {
            int steps;
            juce::String name, after;
        };
        std::vector<Edit> made;
        const auto start = state();
        auto& undoManager = document->getUndoManager();
        for (int i = 0; i < edits; ++i)
        {
            const int stepsBefore = undoManager.getUndoDescriptions().size();
            // The last recorded state is still current, since edits without a step are asserted to
            // change nothing.
            const auto before = made.empty() ? start : made.back().after;
            randomEdit();
            const int newSteps = undoManager.getUndoDescriptions().size() - stepsBefore;
            const auto now = state();
            if (newSteps > 0)
                made.push_back ({ newSteps, undoManager.getUndoDescription(), now });
            else
                // An edit that made no step changed nothing that undo could miss.
                ASSERT_TRUE (now == before) << "edit " << i << " changed the model without a step\n"
                                            << difference (before, now);
        }
        // Guards against a run that mostly does nothing: of 120 edits, at least 61 must make a
        // step.
        ASSERT_GT (made.size(), (size_t) edits / 2);

        // Testing before the decrement visits size - 1 down to 0 although the index is unsigned.
        for (size_t k = made.size(); k-- > 0;)
        {
            ASSERT_EQ (undoText(), "Undo " + made[k].name);
            for (int n = 0; n < made[k].steps; ++n)
                ASSERT_TRUE (undo());
            // The state before edit k is the one after edit k - 1, or the start for the first
            // edit. An edit's steps are all undone before comparing, as states between them were
            // not kept.
            const auto& expected = k > 0 ? made[k - 1].after : start;
            const auto now = state();
            ASSERT_TRUE (now == expected) << "undo of edit " << k << " \"" << made[k].name << "\" from: " << expected.upToFirstOccurrenceOf ("\n", false, false) << "\n"
                                          << difference (expected, now);
        }
        EXPECT_FALSE (undoManager.canUndo());

        for (size_t k = 0; k < made.size(); ++k)
        {
            for (int n = 0; n < made[k].steps; ++n)
                ASSERT_TRUE (redo());
            ASSERT_EQ (undoText(), "Undo " + made[k].name);
            const auto now = state();
            ASSERT_TRUE (now == made[k].after) << "redo of edit " << k << " \"" << made[k].name << "\"\n"
                                               << difference (made[k].after, now);
        }
    }

    // The session writer's text, then the derived data it does not hold.
    static juce::String state() { return sessionText() + dumpModel (false); }

    juce::Random random;
    juce::Array<int> libraryIds;
};
} // namespace

// Separate tests give each seed a fresh session and put the seed in the name of a failure.
TEST_F (UndoRedoRandom, Seed1) { run (1, 120); }
TEST_F (UndoRedoRandom, Seed2) { run (2, 120); }
TEST_F (UndoRedoRandom, Seed3) { run (3, 120); }
