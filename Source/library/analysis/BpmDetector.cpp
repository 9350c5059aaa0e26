/*
 * Turns the marks of a beat tracker into a song's beats, bar lines and tempos. The detector feeds
 * audio to the tracker, finishes it, then may set a tempo and retrack; each of these can change
 * the marks, so the grid is built last. The free rules hold no state: they read marks through a
 * folding view that makes a beat more or fewer marks long when the tempo was doubled or halved.
 * Groove, anchor and fold live in the detector and are passed to the rules on each call.
 */
#include "library/analysis/BpmDetector.h"

#include "library/SongItem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double gridRate = 44100.0;

// One row of the groove table: the parameter goes to the tracker at the next retrack, while the
// mark list picks which marks are read afterwards.
struct GrooveSetting
{
    int groove;
    float parameter;
    int markList;
};
// "Tight" holds the grid to one tempo; "Loose" lets it follow the music.
constexpr GrooveSetting grooveSettings[] = { { 1, 40.0f, 1 }, { 3, 1.0f, 0 } };
// Used for 2 and for any number missing from the table above.
constexpr GrooveSetting defaultGroove { 2, 0.0f, 0 };

constexpr double slowestBeatTime = 1000000.0;          // 60 BPM
constexpr double fastestBeatTime = 333333.3333333333;  // 180 BPM

// Cuts towards zero and clamps at both ends. The comparisons are negated so that NaN fails the
// first one and gives the minimum instead of an undefined cast.
int32_t toInt32 (double v)
{
    if (! (v > (double) std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (! (v < (double) std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return (int32_t) v;
}

int64_t toInt64 (double v)
{
    if (! (v > -9.0e18))
        return std::numeric_limits<int64_t>::min();
    if (! (v < 9.0e18))
        return std::numeric_limits<int64_t>::max();
    return (int64_t) v;
}
} // namespace

//==============================================================================
double TempoRules::beatTimeFromTempo (float bpm)
{
    if (! (bpm > 0.0f) || ! std::isfinite (bpm))
        return slowestBeatTime;
    const double t = 60000000.0 / (double) bpm;
    return t > 0.0 && std::isfinite (t) ? t : slowestBeatTime;
}

// Example: 200 BPM is 300000, doubled once to 600000 (100 BPM); 50 BPM is 1200000, halved to the
// same. The range spans more than a factor of two, so a doubled value never overshoots and gets
// halved again.
double TempoRules::foldBeatTime (double beatTime)
{
    if (! (beatTime > 0.0) || ! std::isfinite (beatTime))
        return slowestBeatTime;
    while (beatTime < fastestBeatTime)
        beatTime *= 2.0;
    while (beatTime > slowestBeatTime)
        beatTime /= 2.0;
    return beatTime;
}

// Multiplies before dividing to keep the fraction: 1 frame gives 22, not 0.
int64_t TempoRules::framesToMicros (int64_t frames) { return frames * 1000000 / 44100; }

//==============================================================================
int GridRules::findStartMark (const BeatTracker& tracker, int list, int anchorFrame)
{
    const int n = tracker.getNumMarks (list);
    if (anchorFrame == -1)
        return tracker.getDownbeatMarkIndex (tracker.getDownbeatValue (list), list);

    for (int i = 0; i < n; ++i)
    {
        const int frame = tracker.getMark (i, list).frame;
        // Strictly after, so a mark exactly on the anchor is found as the previous one on the next
        // turn. With marks at 0 and 100 the midpoint is 50: anchor 49 picks the first, anchor 50
        // the second.
        if (frame > anchorFrame)
        {
            if (i > 0)
            {
                const int previous = tracker.getMark (i - 1, list).frame;
                const auto midpoint = (int) (((int64_t) previous + frame) / 2);
                if (midpoint > anchorFrame)
                    return i - 1;
            }
            return i;
        }
    }
    return n;
}

namespace
{
// The tracker's marks seen at a folded tempo: `fold` is the folded beat time over
// the tracker's (a power of two). Marks stay two to the tracker's beat, so a
// folded beat is 2 x fold marks; below one mark a beat, each mark interval is
// split evenly (the marks between lie on the straight line between two marks).
struct FoldedMarks
{
    // Fold 2 gives 4 marks to a beat, fold 1 gives 2, fold 0.5 gives 1; fold 0.25 splits each
    // interval in 2 and keeps 1 to a beat. The beat size uses the split, so the split must stay
    // declared before it.
    FoldedMarks (const BeatTracker& t, int l, double fold)
        : tracker (t), list (l), count (t.getNumMarks (l)),
          split (fold < 0.5 ? (int) std::lround (0.5 / fold) : 1),
          perBeat (std::max (1, (int) std::lround (2.0 * fold * split))),
          tempoScale (fold > 0.0 ? 1.0 / fold : 1.0)
    {
    }

    // Nothing lies beyond the last mark: 5 marks split in 2 give 9 positions, not 10.
    int size() const { return count <= 0 ? 0 : (count - 1) * split + 1; }
    int fromTracker (int index) const { return index * split; }

    BeatMark at (int index) const
    {
        const int base = index / split, part = index % split;
        BeatMark m = tracker.getMark (base, list);
        if (part != 0 && base + 1 < count)
        {
            const BeatMark next = tracker.getMark (base + 1, list);
            m.frame = toInt32 (m.frame + (double) (next.frame - m.frame) * part / split);
        }
        m.bpm = (float) (m.bpm * tempoScale);
        return m;
    }

    const BeatTracker& tracker;
    const int list, count, split;
    const int perBeat;          // marks to a folded beat
    const double tempoScale;
    int perBar() const { return 4 * perBeat; }
};
} // namespace

bool GridRules::buildBeatGrid (const BeatTracker& tracker, int list, int anchorFrame, bool anchorOnly,
                               int64_t songLengthMicros, BeatGrid& grid, double fold)
{
    const FoldedMarks marks (tracker, list, fold);
    const int n = marks.size();
    const int trackerStart = findStartMark (tracker, list, anchorFrame);
    // Without marks, or with the anchor past them all, the earlier grid is kept whole.
    if (n <= 0 || trackerStart < 0 || trackerStart >= tracker.getNumMarks (list))
        return false;
    const int s = marks.fromTracker (trackerStart);
    const int perBeat = marks.perBeat, perBar = marks.perBar();

    // Cleared only after the checks above, since a false return must leave the caller's grid
    // untouched.
    grid.beatVector.clear();
    grid.bpmVector.clear();
    std::vector<int32_t> bars;

    const BeatMark start = marks.at (s);
    const int64_t offset = (anchorFrame != -1 && ! anchorOnly) ? (int64_t) anchorFrame - start.frame : 0;

    // Starts before the start mark but in step with it: with s = 5 and 2 marks to a beat, beats
    // fall on marks 1, 3, 5 and so on, and the start beat has index 5 / 2 = 2. The loop always
    // reaches s, so neither the beats nor the bars are empty below.
    for (int i = s % perBeat; i < n; ++i)
    {
        const BeatMark mark = marks.at (i);
        const int64_t frame = offset + mark.frame;
        if ((i - s) % perBeat == 0)
        {
            grid.beatVector.push_back (toInt32 ((double) frame));
            grid.bpmVector.push_back (mark.bpm);
        }
        if (i >= s && (i - s) % perBar == 0)
            bars.push_back (toInt32 ((double) frame / gridRate * 1000000.0));
    }

    // Beats on to the end of the song at the last tempo (the last may lie up to a beat past it).
    int64_t last = toInt64 ((double) grid.beatVector.back() / gridRate * 1000000.0);
    const double remaining = (double) (songLengthMicros - last);
    const double lastTempo = grid.bpmVector.back();
    const double beatsLeft = lastTempo * remaining / 60.0 / 1000000.0;
    // At 120 BPM with 1750000 microseconds left, 3.5 beats remain at a step of 500000, so 4 beats
    // are added. A song already covered, or a last tempo of 0, adds none.
    if (beatsLeft > 0.0)
    {
        const double step = remaining / beatsLeft;
        for (float counter = 0.0f; beatsLeft > (double) counter; counter += 1.0f)
        {
            last = toInt64 ((double) last + step);
            grid.beatVector.push_back (toInt32 ((double) last / 1000000.0 * gridRate));
            grid.bpmVector.push_back (start.bpm);
        }
    }

    grid.oneBeatIndex = s / perBeat;
    // Counts only bar lines found on marks, not the beats added after them: first bar on beat 2
    // and 3 bars give 2 + 12 - 4 = 10.
    grid.lastBarIndex = grid.oneBeatIndex + 4 * (int32_t) bars.size() - 4;
    grid.beatoffset = bars.front();
    grid.barVector = std::move (bars);
    return true;
}

int GridRules::barLineFor (const BeatTracker& tracker, int list, int frame, double fold)
{
    const FoldedMarks marks (tracker, list, fold);
    const int n = marks.size();
    if (n <= 0)
        return frame;
    const int perBar = marks.perBar();
    // Steps back to the earliest bar line in phase with the downbeat: mark 10 with 8 marks to a
    // bar gives 2.
    int first = marks.fromTracker (tracker.getDownbeatMarkIndex (tracker.getDownbeatValue (list), list)) % perBar;
    if (first < 0)
        first += perBar;
    if (first >= n)
        return frame;

    int chosen = first;
    for (int i = first; i < n; i += perBar)
    {
        const BeatMark mark = marks.at (i);
        const double beat = mark.bpm > 0.0f ? gridRate * 60.0 / mark.bpm : 0.0;
        // At 120 BPM a beat is 22050 frames, so the reach is 33075. With bar lines at 0 and 88200,
        // frame 60000 belongs to the second and frame 50000 to the first. Stopping at the first
        // miss relies on marks in rising order.
        if ((double) mark.frame <= (double) frame + 1.5 * beat)
            chosen = i;
        else
            break;
    }
    return marks.at (chosen).frame;
}

//==============================================================================
BpmDetector::BpmDetector (int numChannels)
{
    // A failed creation leaves no tracker; the methods below check for that and return -1, 0 or
    // false.
    if (createBeatTracker (tracker, (float) gridRate, numChannels, 1) != 0)
        tracker.reset();
}

BpmDetector::BpmDetector (std::unique_ptr<BeatTracker> t) : tracker (std::move (t)) {}

BpmDetector::~BpmDetector() = default;

// Resets the settings only: the tracker's marks, the tempo estimate, the peak and the fold stay.
bool BpmDetector::resetParameters()
{
    grooveParameter = 0.0f;
    markList = 0;
    anchorFrame = -1;
    anchorOnly = false;
    return true;
}

void BpmDetector::setGrooveMode (int groove)
{
    GrooveSetting setting = defaultGroove;
    for (const auto& g : grooveSettings)
        if (g.groove == groove)
            setting = g;
    grooveParameter = setting.parameter;
    markList = setting.markList;
}

int BpmDetector::process (const float* const* channels, int numFrames)
{
    return tracker != nullptr ? tracker->process (channels, numFrames) : -1;
}

// Silence without a beat and a real error both leave the detector unfed; only the no-beat flag
// tells them apart. The earlier tempo estimate is kept in both cases.
int BpmDetector::finish()
{
    const int result = tracker != nullptr ? tracker->finish (1) : -1;
    fed = result == 0;
    noBeat = result == beatTrackerNoBeat;
    if (fed)
        tempoEstimate = tracker->getTempoEstimate();
    return result;
}

void BpmDetector::setTempo (float bpm)
{
    // The fold is relative to the tracker's tempo, so it no longer holds once that changes; call
    // foldGridTo again afterwards.
    gridFold = 1.0;
    if (tracker != nullptr)
        tracker->setTempo (bpm);
}

// Brings the tracker back to the tempo it found itself after another was set; 0 means there is no
// estimate yet.
void BpmDetector::reapplyTempoEstimate()
{
    if (tempoEstimate != 0.0f)
        setTempo (tempoEstimate);
}

// Hands the stored groove to the tracker, so a change of groove mode reaches the marks only here.
// No anchor (-1) is passed as frame 0.
int BpmDetector::retrack()
{
    return tracker != nullptr ? tracker->retrack (grooveParameter, juce::jmax (0, anchorFrame), 0, 0) : -1;
}

// Reads the current marks, mark list and fold, so retrack and fold first.
void BpmDetector::anchorToBarLine()
{
    if (tracker != nullptr && anchorFrame != -1)
        anchorFrame = GridRules::barLineFor (*tracker, markList, anchorFrame, gridFold);
}

void BpmDetector::foldGridTo (double beatTime)
{
    // A tracker tempo outside 60-180 folds by a power of two; the grid follows it.
    const float bpm = getTempo();
    // Example: a tracker at 200 BPM (300000) and a beat time of 600000 give 2. The next line
    // rounds to the nearest power of two, so 1.97 also becomes 2, and its limits keep the
    // logarithm away from zero.
    gridFold = bpm > 0.0f && std::isfinite (bpm) ? beatTime / TempoRules::beatTimeFromTempo (bpm) : 1.0;
    gridFold = std::exp2 (std::round (std::log2 (juce::jlimit (1.0 / 64.0, 64.0, gridFold))));
}

float BpmDetector::getTempo() const { return tracker != nullptr ? tracker->getTempo (markList) : 0.0f; }

// An anchor wins over the tracker's downbeat and needs no tracker.
int64_t BpmDetector::getFirstBarTime() const
{
    if (anchorFrame != -1)
        return TempoRules::framesToMicros (anchorFrame);
    if (tracker == nullptr || tracker->getNumMarks (markList) <= 0)
        return 0;
    const int index = tracker->getDownbeatMarkIndex (4, markList);
    return TempoRules::framesToMicros (tracker->getMark (index, markList).frame);
}

bool BpmDetector::buildBeatGrid (BeatGrid& grid, int64_t songLengthMicros) const
{
    return tracker != nullptr
        && GridRules::buildBeatGrid (*tracker, markList, anchorFrame, anchorOnly, songLengthMicros, grid, gridFold);
}

void BpmDetector::buildBeatGrid (SongItem& song) const
{
    // Built in a local grid first, so a failed build changes none of the song's fields.
    BeatGrid grid;
    if (! buildBeatGrid (grid, song.getLength()))
        return;
    song.setBeatGrid (std::move (grid.beatVector), std::move (grid.bpmVector), grid.oneBeatIndex, grid.lastBarIndex);
    song.setBarVector (grid.barVector);
    song.setBeatOffset (grid.beatoffset);
}
