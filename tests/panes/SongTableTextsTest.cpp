// Cell texts, match rules and drag descriptions of the song tables: pure
// functions of a song record, checked by tables of cases.
#include "common/TextBridge.h"
#include "library/SongItem.h"
#include "panes/LibraryView.h"
#include "panes/MixVaultView.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// Keeps a wx application instance alive around each test of this group. The plain TEST groups
// further down run without one.
class SongTableTexts : public ::testing::Test
{
protected:
    void SetUp() override { createWxAppInstance(); }
    void TearDown() override { deleteWxAppInstance(); }

    // A song whose file exists (so it is not offline).
    static SongItem song (double bpm, int key, double seconds, int state = 0, int progress = 0)
    {
        // The content does not matter to these tests. The file just has to exist when
        // checkFileMissing looks for it.
        const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("music/a.wav");
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("x");
        songinfo_t s;
        s.track = "Title";
        s.location.path = toWxString (file.getParentDirectory().getFullPathName());
        s.location.name = "a.wav";
        // Microseconds per beat, as the length below is in microseconds too: 120 BPM is stored as
        // 500,000.
        s.beattime = 60000000.0 / bpm;
        s.keyIndex = key;
        s.keyName = "A Min";
        s.length = (int64_t) (seconds * 1000000.0);
        s.inProgress = state;
        s.progress = progress;
        SongItem item (7, s);
        item.checkFileMissing();
        return item;
    }
};
} // namespace

TEST_F (SongTableTexts, CellTextsFollowTheAnalysisState)
{
    LibraryView view;
    struct Case { int state, progress; double seconds; const char* bpm; const char* key; const char* length; };
    // The states behave like bit flags: 2 blanks the tempo, 4 blanks the key, 6 = 2 + 4 blanks
    // both, and 1 blanks both as well. While a state is set, the length column shows a word, or
    // the percentage once progress is above 0. Lengths are cut to whole seconds, so 3599.9 stays
    // 59:59 and does not become 1:00:00.
    const Case cases[] = {
        { 0, 0, 3600.0, "128", "A Min", "1:00:00" },
        { 0, 0, 3599.9, "128", "A Min", "59:59" },
        { 0, 0, 61.0, "128", "A Min", "1:01" },
        { 1, 0, 200.0, " ", " ", "Importing..." },
        { 1, 42, 200.0, " ", " ", "42%" },
        { 2, 0, 200.0, " ", "A Min", "Updating..." },
        { 4, 0, 200.0, "128", " ", "Updating..." },
        { 6, 17, 200.0, " ", " ", "17%" },
    };
    for (const auto& c : cases)
    {
        // 127.6 is shown rounded as 128 where the state lets the tempo through.
        auto item = song (127.6, 12, c.seconds, c.state, c.progress);
        SCOPED_TRACE ("state " + juce::String (c.state) + " progress " + juce::String (c.progress));
        EXPECT_EQ (view.getCellText (0, 3, &item), c.bpm);
        EXPECT_EQ (view.getCellText (0, 4, &item), c.key);
        EXPECT_EQ (view.getCellText (0, 5, &item), c.length);
    }
    auto item = song (120.0, 0, 10.0);
    // Column 10 is the row number counted from 1, so row 4 shows 5.
    EXPECT_EQ (view.getCellText (4, 10, &item), "5");
    EXPECT_EQ (view.getCellText (0, 1, &item), "Title");
    // An unknown column and a null song both give an empty text and not a failure, whatever the
    // row.
    EXPECT_EQ (view.getCellText (0, 99, &item), "");
    EXPECT_EQ (view.getCellText (0, 1, nullptr), "");
}

TEST_F (SongTableTexts, OfflineSongsSayTheyAreOffline)
{
    LibraryView library;
    MixVaultView vault;
    auto item = song (120.0, 0, 10.0);
    item.pointAtFile (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("gone/b.wav"));
    // The missing state is looked up again after the path changes, as the item was built with a
    // file that exists.
    item.checkFileMissing();
    ASSERT_TRUE (item.isMissing());
    EXPECT_EQ (library.getCellText (0, 5, &item), "Offline");
    EXPECT_EQ (vault.getCellText (0, 5, &item), "Offline");
    EXPECT_EQ (vault.getCellText (0, 3, &item), "") << "no tempo column among saved mixes";
}

TEST (SongTableMatches, TempoMatchRoundsHalvesToEven)
{
    struct Case { double hint, bpm; int amount; bool match; };
    // Both tempos are rounded to whole BPM, halves to the even neighbour, before their difference
    // is held against the amount. 127.6 becomes 128 and 122.5 becomes 122, which is 6 apart and
    // fails. Rounding halves up would give 123, a difference of 5, and the row would match.
    const Case cases[] = {
        { 127.6, 123.0, 5, true },  { 127.6, 133.4, 5, true },  { 127.6, 122.5, 5, false },
        { 127.6, 133.5, 5, false }, { 127.6, 128.4, 0, true },  { 127.6, 127.4, 0, false },
        { 0.0, 0.0, 0, true },      { 126.5, 126.0, 0, true },  { 127.5, 128.0, 0, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LibraryView::bpmMatches (c.hint, c.bpm, c.amount), c.match) << c.hint << " " << c.bpm << " " << c.amount;
}

TEST (SongTableMatches, KeyMatchFollowsTheCircleOfFifths)
{
    // Roots A, A#, B, C, C#, D, D#, E, F, F#, G, G#: majors 0-11, minors 12-23.
    auto matches = [] (int hint, bool advanced) {
        // Tries the unknown key -1 and all 24 known ones in rising order, so the expected lists
        // have to be sorted.
        juce::Array<int> keys;
        for (int k = -1; k < 24; ++k)
            if (LibraryView::keyMatches (hint, k, advanced))
                keys.add (k);
        return keys;
    };
    // A Maj: A Maj, D Maj, E Maj, F# Min; advanced adds B Min and C# Min.
    EXPECT_EQ (matches (0, false), juce::Array<int> ({ 0, 5, 7, 21 }));
    // From A Maj, D is 5 semitones up, E is 7 and F# Min is 12 + 9 = 21. The advanced pair is B
    // Min at 12 + 2 and C# Min at 12 + 4.
    EXPECT_EQ (matches (0, true), juce::Array<int> ({ 0, 5, 7, 14, 16, 21 }));
    // A Min: C Maj, A Min, D Min, E Min; advanced adds F Maj and G Maj.
    EXPECT_EQ (matches (12, false), juce::Array<int> ({ 3, 12, 17, 19 }));
    // From A Min at 12, C Maj is 3, D Min is 12 + 5 and E Min is 12 + 7. The advanced pair is F
    // Maj at 8 and G Maj at 10.
    EXPECT_EQ (matches (12, true), juce::Array<int> ({ 3, 8, 10, 12, 17, 19 }));
    for (bool advanced : { false, true })
    {
        // An unknown key matches nothing, not even another unknown one, since -1 is among the keys
        // tried.
        EXPECT_TRUE (matches (-1, advanced).isEmpty());
        EXPECT_FALSE (LibraryView::keyMatches (0, -1, advanced));
    }
}

TEST (SongTableDrags, DescriptionsListTheRowsInOrder)
{
    LibraryView view;
    juce::SparseSet<int> selected;
    // Added out of order on purpose. A SparseSet keeps its ranges sorted, so the description comes
    // out ascending.
    for (int row : { 4, 0, 3 })
        selected.addRange ({ row, row + 1 });
    EXPECT_EQ (view.getDragSourceDescription (selected).toString(), "0 3 4");
    EXPECT_EQ (ListView::parseDragDescription ("0 3 4"), juce::Array<int> ({ 0, 3, 4 }));
    // An empty description must not be read as row 0, which a plain number conversion would make
    // of it.
    EXPECT_TRUE (ListView::parseDragDescription ("").isEmpty());
}

TEST (SongTableColours, MatchColoursAreTheSharedOnes)
{
    // The flag changes the alpha and leaves the colour alone: CC is 204 of 255, or 80 percent, and
    // B2 is 178 of 255, or about 70 percent.
    EXPECT_EQ (ListView::getBpmMatchColour (true).getARGB(), 0xCCE87C2Fu);
    EXPECT_EQ (ListView::getKeyMatchColour (true).getARGB(), 0xB2FF4500u);
    EXPECT_EQ (ListView::getBpmMatchColour (false).getARGB(), 0xFFE87C2Fu);
    EXPECT_EQ (ListView::getKeyMatchColour (false).getARGB(), 0xFFFF4500u);
}
