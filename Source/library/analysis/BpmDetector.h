#pragma once

#include "library/analysis/BeatTracker.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class SongItem;

// The beat grid fields of a song, as the grid rules read and write them.
struct BeatGrid
{
    std::vector<int32_t> beatVector;  // beat positions, frames at 44100 Hz
    std::vector<float> bpmVector;     // local tempo per beat
    std::vector<int32_t> barVector;   // bar-line times, microseconds
    int32_t oneBeatIndex = 0;         // beat on the first bar line
    int32_t lastBarIndex = 0;         // beat on the last bar line
    int64_t beatoffset = 0;           // first bar line, microseconds
};

// Tempo rules of the tempo pass.
namespace TempoRules
{
// Microseconds per beat of a tracker tempo; 1,000,000 (60 BPM) for a tempo
// that is not a positive finite number.
double beatTimeFromTempo (float bpm);
// Doubles or halves a beat time into 60-180 BPM (both ends kept).
double foldBeatTime (double beatTime);
// Frames at 44100 Hz as whole microseconds, truncated.
int64_t framesToMicros (int64_t frames);
} // namespace TempoRules

// Grid rules over a tracker's marks (two marks to a beat, eight to a bar).
namespace GridRules
{
// The start mark for an anchor frame: the mark nearest the anchor (a tie goes
// to the later one); the downbeat mark when there is no anchor (-1); the
// number of marks when no mark lies after the anchor.
int findStartMark (const BeatTracker& tracker, int list, int anchorFrame);

// Builds the grid from the marks: beats from the first mark of the start mark's
// parity, bar lines from the start mark, beats extended to the song's end.
// With an anchor that is not "anchor only" the whole grid moves so that the
// start mark lands on the anchor. Returns false, leaving the grid untouched,
// when there are no marks or the anchor lies after every mark.
// `fold` is the song's beat time over the tracker's (a power of two, 1 when the
// tempo was not folded): beats are 2 x fold marks apart and bars four of them.
bool buildBeatGrid (const BeatTracker& tracker, int list, int anchorFrame, bool anchorOnly, int64_t songLengthMicros,
                    BeatGrid& grid, double fold = 1.0);

// The frame of the tracker's bar line that `frame` belongs to: the last bar
// line at or before frame + 1.5 beats (a hit in the last beat of a bar leads
// into the next one), or the first bar line when the frame comes earlier.
// The frame itself when the tracker has no marks.
int barLineFor (const BeatTracker& tracker, int list, int frame, double fold = 1.0);
} // namespace GridRules

// The song's tempo and beat tracker, shared by reference between the song
// editor, the analysis windows and an AudioAnalyzer, so that a song's audio is
// fed once and later bar re-analyses only re-track.
class BpmDetector : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<BpmDetector>;

    explicit BpmDetector (int numChannels);
    // Over a given tracker (tests).
    explicit BpmDetector (std::unique_ptr<BeatTracker> tracker);
    ~BpmDetector() override;

    virtual bool resetParameters();

    // 1 "Tight", 2 "Normal", 3 "Loose".
    void setGrooveMode (int groove);
    void setAnchorFrame (int frame) { anchorFrame = frame; }
    void setAnchorOnly (bool only) { anchorOnly = only; }

    int process (const float* const* channels, int numFrames);
    int finish();
    void setTempo (float bpm);
    void reapplyTempoEstimate();
    int retrack();
    // Moves the anchor onto the tracker's bar line it belongs to (GridRules::barLineFor),
    // so that the first bar line is a downbeat, not whatever beat first got loud.
    void anchorToBarLine();
    // The grid's beats and bars follow the tempo folded into 60-180 BPM: `beatTime`
    // is the folded beat time (microseconds). setTempo unfolds it again.
    void foldGridTo (double beatTime);
    double getGridFold() const { return gridFold; }
    float getTempo() const;
    int64_t getFirstBarTime() const;

    // Builds the grid into the song's fields; leaves them when the tracker has
    // no marks or the anchor lies after every mark.
    bool buildBeatGrid (BeatGrid& grid, int64_t songLengthMicros) const;
    void buildBeatGrid (SongItem& song) const;

    bool isFed() const { return fed; }
    // The last finish found no beat in the song.
    bool foundNoBeat() const { return noBeat; }
    float getPeak() const { return peak; }
    void setPeak (float p) { peak = p; }
    float getTempoEstimate() const { return tempoEstimate; }
    float getGrooveParameter() const { return grooveParameter; }
    int getMarkList() const { return markList; }
    int getAnchorFrame() const { return anchorFrame; }
    bool isAnchorOnly() const { return anchorOnly; }
    const BeatTracker* getTracker() const { return tracker.get(); }

private:
    std::unique_ptr<BeatTracker> tracker;
    bool fed = false;
    bool noBeat = false;
    float grooveParameter = 0.0f;
    int markList = 0;
    int anchorFrame = -1;
    bool anchorOnly = false;
    float peak = 0.0f;
    float tempoEstimate = 0.0f;
    double gridFold = 1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BpmDetector)
};
