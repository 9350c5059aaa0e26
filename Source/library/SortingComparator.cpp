/*
 * Compares two songs for one column of a song table. createSortingComparator picks the comparator
 * for a column id and gives it a direction; compareElements then reduces a field of both songs to
 * -1, 0 or 1 and multiplies it by that direction, so backwards mirrors forwards and equal songs
 * stay equal. The length column, and the key column in circle-of-fifths order, first turn each
 * song into a sort number.
 */
#include "library/SortingComparator.h"

#include "common/Settings.h"
#include "library/SongItem.h"

namespace
{
constexpr int circleOfFifthsSetting = 2;
// Sorts a missing song after songs being analysed and before any real length.
constexpr double missingSongLengthKey = 0.000255;

template <typename T>
int compareNumbers (T a, T b)
{
    // Comparing rather than subtracting cannot overflow, and a difference below 1, such as 120.4
    // against 120.0, is not lost in the int result.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Character codes, case-sensitive; an empty text first.
int compareTexts (const wxString& a, const wxString& b)
{
    return compareNumbers (a.compare (b), 0);
}
} // namespace

// Index 3 gives (21 + 3) % 12 = 0, so position 0; index 12 gives (84 - 84) % 12 * 2 + 1 = 1, right
// after it.
int circleOfFifthsPosition (int k)
{
    // The remainder truncates toward zero, so the unknown key (-1) lands at -8.
    return k < 12 ? ((7 * k + 3) % 12) * 2 : ((7 * k - 84) % 12) * 2 + 1;
}

double lengthSortKey (const SongItem& item)
{
    // Tested before the missing check, so a missing song with a state sorts by its state. State 6
    // gives 0.000006, below the missing key.
    if (item.getAnalysisState() != 0)
        return item.getAnalysisState() / 1000000.0;
    if (item.isMissing())
        return missingSongLengthKey;
    return item.getLengthSeconds();
}

int sortByTrack::compareElements (SongItem* a, SongItem* b)
{
    return direction * compareTexts (a->getInfo().track, b->getInfo().track);
}

int sortByArtist::compareElements (SongItem* a, SongItem* b)
{
    return direction * compareTexts (a->getInfo().artist, b->getInfo().artist);
}

int sortByBpm::compareElements (SongItem* a, SongItem* b)
{
    return direction * compareNumbers (a->getBpm(), b->getBpm());
}

int sortByKey::compareElements (SongItem* a, SongItem* b)
{
    if (Settings::getKeySortOrder() == circleOfFifthsSetting)
        return direction * compareNumbers (circleOfFifthsPosition (a->getKeyIndex()), circleOfFifthsPosition (b->getKeyIndex()));
    return direction * compareNumbers (a->getKeyIndex(), b->getKeyIndex());
}

int sortByLength::compareElements (SongItem* a, SongItem* b)
{
    return direction * compareNumbers (lengthSortKey (*a), lengthSortKey (*b));
}

int sortByDateCreated::compareElements (SongItem* a, SongItem* b)
{
    return direction * compareNumbers (a->getDateAdded(), b->getDateAdded());
}

int sortByAlbum::compareElements (SongItem* a, SongItem* b)
{
    return direction * compareTexts (a->getInfo().album, b->getInfo().album);
}

int sortByComments::compareElements (SongItem* a, SongItem* b)
{
    return direction * compareTexts (a->getInfo().comments, b->getInfo().comments);
}

int sortByGenre::compareElements (SongItem* a, SongItem* b)
{
    return direction * compareTexts (a->getInfo().genre, b->getInfo().genre);
}

void createSortingComparator (std::unique_ptr<sortingComparator>& comparator, int columnId, bool forwards)
{
    // Emptied first, so an unsorted column does not keep the previous comparator.
    comparator.reset();
    switch (columnId)
    {
        case 1: comparator = std::make_unique<sortByTrack>(); break;
        case 2: comparator = std::make_unique<sortByArtist>(); break;
        case 3: comparator = std::make_unique<sortByBpm>(); break;
        case 4: comparator = std::make_unique<sortByKey>(); break;
        case 5: comparator = std::make_unique<sortByLength>(); break;
        case 6: comparator = std::make_unique<sortByDateCreated>(); break;
        case 7: comparator = std::make_unique<sortByAlbum>(); break;
        case 8: comparator = std::make_unique<sortByComments>(); break;
        case 9: comparator = std::make_unique<sortByGenre>(); break;
        // Leaves before setDirection, which would go through an empty pointer.
        default: return;
    }
    comparator->setDirection (forwards);
}
