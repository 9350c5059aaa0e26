/*
 * Turns song placements into pixel entries, reusing the part of the table before the changed song.
 * A running list carries the previous clip from song to song: each song is appended for its
 * overlap, then the front entry is removed so that it stands alone.
 */
#include "editor/ClipSegments.h"

namespace
{
// The entry after the previous clip's own entries, or end() when the table does not hold that clip.
ClipSegmentTable::iterator findKeptEnd (ClipSegmentTable& table, int previousClipId)
{
    auto it = table.begin();
    while (it != table.end() && ! it->second.contains (previousClipId))
        ++it;
    if (it == table.end())
        return it;

    // For clip 7 in [5,7], [7], [7,9] this keeps the first two and stops at [7,9], which belongs
    // to the next song.
    ++it;
    while (it != table.end() && it->second.contains (previousClipId) && it->second.size() == 1)
        ++it;
    return it;
}
} // namespace

void buildClipSegments (ClipSegmentTable& table, int fromIndex, const std::vector<ClipPlacement>& placements,
                        double secondsPerPixel)
{
    const int numSongs = (int) placements.size();
    if (numSongs == 0 || secondsPerPixel <= 0.0)
    {
        table.clear();
        return;
    }

    fromIndex = juce::jlimit (0, numSongs, fromIndex);
    juce::Array<int> running;
    if (fromIndex > 0)
    {
        // The previous clip's entries stay; without them (or with nothing left
        // to copy the running list from) the whole table is rebuilt.
        const auto keptEnd = findKeptEnd (table, placements[(size_t) fromIndex - 1].clipId);
        // An absent clip gives end(), so the last kept entry is checked too. The begin() test
        // comes first because std::prev() needs an entry to step back to.
        if (keptEnd == table.begin() || table.empty() || ! std::prev (keptEnd)->second.contains (placements[(size_t) fromIndex - 1].clipId))
            fromIndex = 0;
        else
        {
            table.erase (keptEnd, table.end());
            running = std::prev (table.end())->second;
        }
    }
    if (fromIndex == 0)
    {
        table.clear();
        // A placeholder for the missing previous clip; the first remove (0), which goes by index,
        // drops it.
        running.add (0);
    }

    for (int i = fromIndex; i < numSongs; ++i)
    {
        const auto& song = placements[(size_t) i];
        running.add (song.clipId);
        int x = (int) (song.startSeconds / secondsPerPixel);
        // A start on a taken key moves one pixel right, so the entry already there survives.
        if (table.count (x) != 0)
            ++x;
        table[x] = running;

        int overlap = 0;
        if (i > 0)
        {
            overlap = (int) (song.overlapSeconds / secondsPerPixel);
            if (song.mixHasLength)
                overlap = juce::jmax (overlap, 1);
        }
        if (i == 0 || ! song.mixHasLength)
            table.erase (x);

        running.remove (0);
        // At 0.1 s per pixel, clip 7 starting at 10 s with a 2 s overlap after clip 5 gives 100:
        // [5,7] and 120: [7].
        table[x + overlap] = running;
    }
}

ClipSegmentTable::const_iterator findSegmentWithClip (const ClipSegmentTable& table,
                                                      ClipSegmentTable::const_iterator from, int clipId)
{
    while (from != table.end() && ! from->second.contains (clipId))
        ++from;
    return from;
}
