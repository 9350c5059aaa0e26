#pragma once

#include <memory>

class SongItem;

// Orders the rows of a song table by one column, forwards or backwards. A
// result below 0 puts the first item before the second.
class sortingComparator
{
public:
    virtual int compareElements (SongItem* first, SongItem* second) = 0;
    virtual ~sortingComparator() = default;

    void setDirection (bool forwards) { direction = forwards ? 1 : -1; }
    int getDirection() const { return direction; }

protected:
    int direction = 1;
};

class sortByTrack : public sortingComparator { public: int compareElements (SongItem*, SongItem*) override; };
class sortByArtist : public sortingComparator { public: int compareElements (SongItem*, SongItem*) override; };
class sortByBpm : public sortingComparator { public: int compareElements (SongItem*, SongItem*) override; };
class sortByKey : public sortingComparator { public: int compareElements (SongItem*, SongItem*) override; };
class sortByLength : public sortingComparator { public: int compareElements (SongItem*, SongItem*) override; };
class sortByDateCreated : public sortingComparator { public: int compareElements (SongItem*, SongItem*) override; };
class sortByAlbum : public sortingComparator { public: int compareElements (SongItem*, SongItem*) override; };
class sortByComments : public sortingComparator { public: int compareElements (SongItem*, SongItem*) override; };
class sortByGenre : public sortingComparator { public: int compareElements (SongItem*, SongItem*) override; };

// The comparator of a song table's column id (1 title ... 9 genre); empty for
// any other column, which is not sorted.
void createSortingComparator (std::unique_ptr<sortingComparator>& comparator, int columnId, bool forwards);

// The position of a key index in circle-of-fifths order: majors from C on the
// even positions, each minor key right after its relative major, unknown first.
int circleOfFifthsPosition (int keyIndex);
// The length column's key: songs being analysed first (by state), then
// missing songs, then by length in seconds.
double lengthSortKey (const SongItem& item);
