#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

// Where each song clip lies on the timeline in pixels: an ordered map from an x
// to the ids of the clips present from that x up to the next key. A song's start
// lists the previous clip and itself (the overlap of the transition into it),
// the end of that overlap lists itself alone.
using ClipSegmentTable = std::map<int, juce::Array<int>>;

// One song as the segment table needs it, in seconds.
struct ClipPlacement
{
    int clipId = 0;
    double startSeconds = 0.0;
    // The transition from the previous song into this one (0 for the first).
    double overlapSeconds = 0.0;
    // The previous mix has a non-zero length (a 1-pixel overlap at least).
    bool mixHasLength = false;
};

// Rebuilds the table from song `fromIndex` on, keeping the entries of the songs
// before it. A table that does not hold the previous song is rebuilt from 0.
// `placements` holds every song of the arrangement (only those from `fromIndex`
// on are read when the table is kept).
void buildClipSegments (ClipSegmentTable& table, int fromIndex, const std::vector<ClipPlacement>& placements,
                        double secondsPerPixel);

// The first entry from `from` on whose list holds the clip; the end when none does.
ClipSegmentTable::const_iterator findSegmentWithClip (const ClipSegmentTable& table,
                                                      ClipSegmentTable::const_iterator from, int clipId);
