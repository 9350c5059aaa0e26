/*
 * Checks how song placements in seconds become a table from pixel column to the ids of the clips
 * present from there on. The tests run buildClipSegments at a given zoom and mostly compare the
 * tables as text through describe. A build from index 0 is the reference: a build from a later
 * index, which starts from a table already filled, must end with the same entries.
 */
#include "editor/ClipSegments.h"

#include <gtest/gtest.h>

namespace
{
// Clip 11 alone from pixel 0, then 11 with 12 from pixel 200, reads "0:11 200:11,12"; an empty
// table gives an empty string.
juce::String describe (const ClipSegmentTable& table)
{
    juce::StringArray entries;
    for (const auto& [x, ids] : table)
    {
        juce::StringArray idTexts;
        for (int id : ids)
            idTexts.add (juce::String (id));
        entries.add (juce::String (x) + ":" + idTexts.joinIntoString (","));
    }
    return entries.joinIntoString (" ");
}

// Songs with ids 11, 12, ...: start seconds, overlap seconds of the mix into each.
std::vector<ClipPlacement> songs (std::initializer_list<std::pair<double, double>> startsAndOverlaps)
{
    std::vector<ClipPlacement> result;
    int id = 11;
    for (const auto& [start, overlap] : startsAndOverlaps)
        result.push_back ({ id++, start, overlap, overlap > 0.0 });
    return result;
}

struct SegmentCase
{
    const char* name;
    std::vector<ClipPlacement> placements;
    double secondsPerPixel;
    const char* expected;
};
} // namespace

TEST (ClipSegments, TableOfArrangements)
{
    auto zeroLength = songs ({ { 0.0, 0.0 }, { 100.0, 0.0 } });
    auto tiny = songs ({ { 0.0, 0.0 }, { 100.0, 0.1 } }); // shorter than a pixel
    // At 0.5 seconds per pixel a song at 100 s with 20 s of overlap gives 200:11,12 and 240:12. An
    // overlap of 0.1 s is only 0.2 pixels but still gets a column, 200 to 201. Starts at 0 and 0.2
    // s both fall on pixel 0, so the second goes to 1 instead of replacing the first.
    const SegmentCase cases[] = {
        { "empty", {}, 0.5, "" },
        { "one song", songs ({ { 0.0, 0.0 } }), 0.5, "0:11" },
        { "overlaps", songs ({ { 0.0, 0.0 }, { 100.0, 20.0 }, { 200.0, 10.0 } }), 0.5, "0:11 200:11,12 240:12 400:12,13 420:13" },
        { "mix of length 0", zeroLength, 0.5, "0:11 200:12" },
        { "overlap under a pixel", tiny, 0.5, "0:11 200:11,12 201:12" },
        { "starts on one pixel", songs ({ { 0.0, 0.0 }, { 0.2, 0.0 } }), 0.5, "0:11 1:12" },
        { "zoomed in", songs ({ { 0.0, 0.0 }, { 1.0, 0.5 } }), 0.0025, "0:11 400:11,12 600:12" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ClipSegmentTable table { { 7, { 99 } } }; // stale content goes
        buildClipSegments (table, 0, c.placements, c.secondsPerPixel);
        EXPECT_EQ (describe (table), c.expected);
    }
}

TEST (ClipSegments, RelayoutFromAClipEqualsOneFromZeroAndKeepsTheEarlierEntries)
{
    std::vector<ClipPlacement> placements;
    // Songs start every 90 s, or 180 pixels. Those at i = 4 and 8 have an overlap length with the
    // flag off, so the relayouts meet both kinds of boundary.
    for (int i = 0; i < 12; ++i)
        placements.push_back ({ 100 + i, i * 90.0, i == 0 ? 0.0 : 15.0 + i, i != 0 && i % 4 != 0 });

    ClipSegmentTable full;
    buildClipSegments (full, 0, placements, 0.5);

    for (int k = 1; k < 12; ++k)
    {
        SCOPED_TRACE (k);
        auto moved = placements;
        for (size_t i = (size_t) k; i < moved.size(); ++i)
            moved[i].startSeconds += 7.3; // a drag of mix k - 1 moves the songs from k on

        // The relayout begins with the table of the unmoved songs, as it would after a drag.
        ClipSegmentTable partial = full;
        buildClipSegments (partial, k, moved, 0.5);
        ClipSegmentTable fresh;
        buildClipSegments (fresh, 0, moved, 0.5);
        EXPECT_EQ (describe (partial), describe (fresh));

        // Entries before clip k - 1's start are the same objects' values as before.
        const int keepBefore = (int) (placements[(size_t) k - 1].startSeconds / 0.5);
        // For k = 3 the limit is pixel 360, and at() also fails if a key below it was lost. For k
        // = 1 the limit is 0, so nothing is compared here.
        for (const auto& [x, ids] : full)
        {
            if (x < keepBefore)
            {
                EXPECT_EQ (partial.at (x), ids);
            }
        }
    }
}

TEST (ClipSegments, AMissingPreviousClipOrAnEmptyTableRebuildsFromZero)
{
    // Building on from index 2 needs an entry with clip 12, and from index 1 one with clip 11.
    // Neither table below has it, so the index is ignored and the foreign ids must go too.
    const auto placements = songs ({ { 0.0, 0.0 }, { 100.0, 20.0 }, { 200.0, 10.0 } });
    ClipSegmentTable expected;
    buildClipSegments (expected, 0, placements, 0.5);

    ClipSegmentTable empty;
    buildClipSegments (empty, 2, placements, 0.5);
    EXPECT_EQ (describe (empty), describe (expected));

    ClipSegmentTable foreign { { 0, { 55 } }, { 10, { 56 } } };
    buildClipSegments (foreign, 1, placements, 0.5);
    EXPECT_EQ (describe (foreign), describe (expected));
}

TEST (ClipSegments, FindsTheFirstEntryHoldingAClip)
{
    ClipSegmentTable table;
    // Clip 12 is in the entries at 200 and 240; the search must give the earlier one.
    buildClipSegments (table, 0, songs ({ { 0.0, 0.0 }, { 100.0, 20.0 } }), 0.5);
    EXPECT_EQ (findSegmentWithClip (table, table.cbegin(), 12)->first, 200);
    EXPECT_EQ (findSegmentWithClip (table, table.cbegin(), 11)->first, 0);
    EXPECT_EQ (findSegmentWithClip (table, table.cbegin(), 99), table.cend());
}
