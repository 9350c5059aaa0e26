/*
 * Checks how the song table is ordered: which comparator a column number yields, how the
 * comparators rank songs, and where a key sits on the circle of fifths. The table test builds a
 * fresh array per case, sorts it with the factory's comparator and compares the titles, which
 * serve as labels for the songs. The key column also depends on a global sort order, so Settings
 * must be set up before the cases run and shut down after them.
 */
#include "common/Settings.h"
#include "library/SongItem.h"
#include "library/SortingComparator.h"
#include "common/TextBridge.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Sorts items with the table's comparator, as the framework's array sort does.
juce::StringArray sortedTitles (juce::OwnedArray<SongItem>& items, int column, bool forwards)
{
    // The factory leaves a null pointer for a column it does not know, and the adapter
    // dereferences the pointer, so the column must be 1 to 9 here.
    std::unique_ptr<sortingComparator> comparator;
    createSortingComparator (comparator, column, forwards);
    struct Adapter
    {
        sortingComparator& c;
        int compareElements (SongItem* a, SongItem* b) const { return c.compareElements (a, b); }
    } adapter { *comparator };
    // This sort does not promise to keep equal items in their order, so the cases avoid ties.
    items.sort (adapter);
    juce::StringArray titles;
    for (auto* item : items)
        titles.add (item->getTrack());
    return titles;
}

// The caller must hand the new song to an owning array. The title is set before the set function
// runs, so that function can still replace it.
SongItem* song (const char* title, const std::function<void (SongItem&)>& set = {})
{
    auto* s = new SongItem();
    s->setTrack (title);
    if (set)
        set (*s);
    return s;
}
} // namespace

TEST (SortingComparator, FactoryByColumn)
{
    std::unique_ptr<sortingComparator> c;
    for (int column : { 0, 10, -1, 11 })
    {
        // Starting from a live comparator shows that an unknown column clears the pointer instead
        // of leaving the old object in place.
        c = std::make_unique<sortByTrack>();
        createSortingComparator (c, column, true);
        EXPECT_EQ (c, nullptr) << column;
    }
    createSortingComparator (c, 4, true);
    EXPECT_NE (dynamic_cast<sortByKey*> (c.get()), nullptr);
    EXPECT_EQ (c->getDirection(), 1);
    createSortingComparator (c, 9, false);
    EXPECT_NE (dynamic_cast<sortByGenre*> (c.get()), nullptr);
    EXPECT_EQ (c->getDirection(), -1);
}

TEST (SortingComparator, ColumnsTable)
{
    // Beat time is in microseconds per beat: 128 BPM gives 60000000 / 128 = 468750.
    auto bpm = [] (double b) { return [b] (SongItem& s) { s.setBeatTime (60000000.0 / b); }; };
    auto key = [] (int k) { return [k] (SongItem& s) { s.setKeyIndex (k); }; };
    auto seconds = [] (double t) { return [t] (SongItem& s) { s.setLengthSeconds (t); }; };

    struct Case
    {
        const char* what;
        int column;
        bool forwards;
        int keyOrder;
        std::function<void (juce::OwnedArray<SongItem>&)> fill;
        juce::StringArray expected;
    };
    // Character codes put B (66) before a (97) and b (98), with the empty title first. On the
    // circle of fifths F has position 22, Dm 23, C 0 and an unknown key -8, so sorting backwards
    // gives Dm, F, C, ?.
    const Case cases[] = {
        { "titles by character code", 1, true, 1,
          [] (auto& a) { a.add (song ("b")); a.add (song ("B")); a.add (song ("")); a.add (song ("a")); },
          { "", "B", "a", "b" } },
        { "backwards: lower-case a before capital B", 1, false, 1,
          [] (auto& a) { a.add (song ("B")); a.add (song ("a")); }, { "a", "B" } },
        { "artist", 2, true, 1,
          [] (auto& a) { a.add (song ("x", [] (SongItem& s) { s.setArtist ("Zed"); })); a.add (song ("y", [] (SongItem& s) { s.setArtist ("Abba"); })); },
          { "y", "x" } },
        { "tempo, unknown first", 3, true, 1,
          [&] (auto& a) { a.add (song ("128", bpm (128))); a.add (song ("none")); a.add (song ("90", bpm (90))); },
          { "none", "90", "128" } },
        { "keys alphabetical", 4, true, 1,
          [&] (auto& a) { a.add (song ("Am", key (12))); a.add (song ("C", key (3))); a.add (song ("?", key (-1))); a.add (song ("A", key (0))); },
          { "?", "A", "C", "Am" } },
        { "keys on the circle of fifths", 4, true, 2,
          [&] (auto& a) { a.add (song ("G", key (10))); a.add (song ("Am", key (12))); a.add (song ("C", key (3))); },
          { "C", "Am", "G" } },
        { "circle of fifths backwards", 4, false, 2,
          [&] (auto& a) { a.add (song ("C", key (3))); a.add (song ("?", key (-1))); a.add (song ("Dm", key (17))); a.add (song ("F", key (8))); },
          { "Dm", "F", "C", "?" } },
        { "length: importing, missing, then by length", 5, true, 1,
          [&] (auto& a) {
              // The running test program is a file sure to exist, so this song does not count as
              // missing. The title is set again after setFile so that the label holds whatever
              // that call does to it.
              a.add (song ("20 s", [] (SongItem& s) { s.setLengthSeconds (20); s.setFile (juce::File::getSpecialLocation (juce::File::currentExecutableFile)); s.setTrack ("20 s"); }));
              a.add (song ("missing", seconds (5)));
              // At 500 s this is the longest of the three, yet it comes first: the analysis state
              // outranks the length.
              a.add (song ("importing", [] (SongItem& s) { s.setAnalysisState (1); s.setLengthSeconds (500); }));
          },
          { "importing", "missing", "20 s" } },
        { "date added", 6, false, 1,
          [] (auto& a) {
              auto* older = song ("older");
              a.add (older);
              // Keeps the second song's stamp later than the first song's creation; equal dates
              // would leave the order open.
              juce::Thread::sleep (2);
              auto* newer = song ("newer", [] (SongItem& s) { s.stampDateCreated(); });
              a.add (newer);
          },
          { "newer", "older" } },
        { "album", 7, true, 1,
          [] (auto& a) { a.add (song ("2", [] (SongItem& s) { s.setAlbum ("b"); })); a.add (song ("1", [] (SongItem& s) { s.setAlbum ("a"); })); },
          { "1", "2" } },
        { "comments", 8, true, 1,
          [] (auto& a) { a.add (song ("2", [] (SongItem& s) { s.setComments ("b"); })); a.add (song ("1", [] (SongItem& s) { s.setComments ("B"); })); },
          { "1", "2" } },
        { "genre", 9, false, 1,
          [] (auto& a) { a.add (song ("1", [] (SongItem& s) { s.setGenre ("House"); })); a.add (song ("2", [] (SongItem& s) { s.setGenre ("Techno"); })); },
          { "2", "1" } },
    };

    Settings::initSettings();
    for (const auto& c : cases)
    {
        // Must come before the sort: column 4 ranks by name or by circle position depending on
        // this setting.
        Settings::setKeySortOrder (c.keyOrder);
        juce::OwnedArray<SongItem> items;
        c.fill (items);
        EXPECT_EQ (sortedTitles (items, c.column, c.forwards), c.expected) << c.what;
    }
    Settings::shutdownSettings();
}

// For major keys, one fifth up adds 7 to the index modulo 12 and 2 to the position: 3, 10, 5, 0
// land on 0, 2, 4, 6. F, index 8, lies one fifth below C and so closes the circle at 22.
TEST (SortingComparator, CircleOfFifthsPositions)
{
    // Majors from C on even positions, each minor right after its relative major.
    const std::pair<int, int> cases[] = { { 3, 0 }, { 12, 1 }, { 10, 2 }, { 19, 3 }, { 5, 4 }, { 14, 5 },
                                          { 0, 6 }, { 8, 22 }, { 17, 23 }, { -1, -8 } };
    for (auto [key, position] : cases)
        EXPECT_EQ (circleOfFifthsPosition (key), position) << key;
}
