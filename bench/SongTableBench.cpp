// The library table over a full library (20000 analysed songs): filter and
// sort passes, header sort, reload, page paint and scroll, each beside its
// floor measured in the same run (std::sort and a containsIgnoreCase loop over
// texts already extracted, getSongCopies and getSongListing alone, a bare
// TableListBox painting the same page); and the memory the table's copies add.
#include "common/Settings.h"
#include "common/TextBridge.h"
#include "library/LibraryManager.h"
#include "library/SongItem.h"
#include "panes/LibraryView.h"
#include "support/LibraryFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <malloc.h>

namespace
{
constexpr int songCount = LibraryManager::songLimit;
// Shared by the library table and the bare table, so both paint the same number of pixels and
// their times compare.
constexpr int pageWidth = 1280, pageHeight = 1024;

// Songs of varied tempo, key and title, as a real library holds them.
LibraryManager& variedLibrary()
{
    // Runs once, on the first call. Later calls return the stored pointer, so the library instance
    // must outlive every benchmark that uses it.
    static LibraryManager* library = [] {
        createWxAppInstance();
        auto* lib = LibraryManager::getInstance();
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("torvo-table-bench");
        folder.createDirectory();
        auto songFile = folder.getChildFile ("song.wav");
        songFile.replaceWithText ("stands for a song");
        // A fixed seed gives the same titles, tempos and keys in each run, which keeps timings
        // comparable.
        juce::Random random (42);
        juce::OwnedArray<SongItem> items;
        // Starts from the songs already held, so the library is topped up to the limit and not
        // past it: with 100 present, 19900 are added.
        for (int i = lib->getNumSongs(); i < songCount; ++i)
        {
            auto record = testing_support::analysedSongRecord (i, songFile);
            record.track = toWxString ("Track " + juce::String (random.nextInt (1000000)));
            // Microseconds per beat, from a tempo of 80 up to just under 180 BPM. A draw of 0.5
            // gives 130 BPM, about 461538.
            record.beattime = 60000000.0 / (80.0 + random.nextDouble() * 100.0);
            record.keyIndex = random.nextInt (24);
            items.add (new SongItem (-1, record));
        }
        lib->addSongs (items);
        return lib;
    }();
    return *library;
}

size_t heapInUse()
{
    // mallinfo2 has size_t fields, so the count does not wrap at 2 GB as the int fields of
    // mallinfo would.
    return mallinfo2().uordblks;
}

// A library table of the full library in a page-sized parent.
struct TableStage
{
    TableStage()
    {
        // The view member is already constructed when this body runs, so the refresh below has to
        // follow the fill to show the songs.
        variedLibrary();
        view.setBounds (0, 0, pageWidth, pageHeight);
        view.refreshFromLibrary();
    }
    LibraryView view;
};

TableStage& stage()
{
    // One view serves several benchmarks, and its filter and sort carry over from one to the next.
    // Each benchmark that depends on them sets them itself before its loop.
    static TableStage s;
    return s;
}

// Call this outside a timed loop: it dispatches messages for 5 ms so that the pending sort is not
// left over for the measurement.
void sortBy (LibraryView& view, int columnId)
{
    view.getTable().getHeader().setSortColumnId (columnId, true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5); // the header sorts asynchronously
}

void BM_TableFilterSort (benchmark::State& state)
{
    auto& view = stage().view;
    const bool textAll = state.range (0) == 0;
    // Set before sortBy, so the order is in place when the Key column is sorted. It stays in force
    // for the benchmarks that follow.
    Settings::setKeySortOrder (2);
    sortBy (view, textAll ? 1 : 4);
    int shown = 0;
    for (auto _ : state)
    {
        view.applyFilter (textAll ? "a" : "12", textAll ? 127 : LibraryView::bpmField, 0, {});
        shown = view.getNumRows();
    }
    state.SetLabel (textAll ? "\"a\" all fields, by Track" : "\"12\" BPM, by Key (circle of fifths)");
    state.counters["rows"] = shown;
    // Clears the filter on the shared view, so the next benchmark starts with all rows.
    view.applyFilter ({}, 0, 0, {});
}
BENCHMARK (BM_TableFilterSort)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (5);

void BM_TableHeaderSort (benchmark::State& state)
{
    auto& view = stage().view;
    view.applyFilter ({}, 0, 0, {});
    bool forwards = true;
    for (auto _ : state)
    {
        // The direction flips on each pass because the header ignores a column and direction it
        // already has. Its own notification is asynchronous and nothing dispatches messages in
        // this loop, so the direct call below puts the sort inside the timed pass.
        view.getTable().getHeader().setSortColumnId ((int) state.range (0), forwards);
        view.sortOrderChanged ((int) state.range (0), forwards);
        forwards = ! forwards;
    }
    state.SetLabel ("column " + std::to_string (state.range (0)));
}
BENCHMARK (BM_TableHeaderSort)->Arg (1)->Arg (3)->Arg (4)->Unit (benchmark::kMillisecond)->Iterations (5);

// Compare with BM_FloorSongCopies at Arg (1), which takes the same listing without the table's
// work on it.
void BM_TableReload (benchmark::State& state)
{
    auto& view = stage().view;
    for (auto _ : state)
        view.libraryChanged (false);
}
BENCHMARK (BM_TableReload)->Unit (benchmark::kMillisecond)->Iterations (3);

// The library's copies alone: full ones (0), and the listing the table's reload takes (1).
void BM_FloorSongCopies (benchmark::State& state)
{
    auto& library = variedLibrary();
    const bool listing = state.range (0) == 1;
    for (auto _ : state)
    {
        // Declared inside the loop, so each pass starts empty and deleting the copies counts in
        // the time.
        juce::OwnedArray<SongItem> copies;
        if (listing)
            library.getSongListing (copies);
        else
            library.getSongCopies (copies);
        benchmark::DoNotOptimize (copies.size());
    }
    state.SetLabel (listing ? "getSongListing" : "getSongCopies");
}
BENCHMARK (BM_FloorSongCopies)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (3);

// The texts already extracted: what a cache could reach at best.
struct ExtractedTexts
{
    ExtractedTexts()
    {
        juce::OwnedArray<SongItem> copies;
        variedLibrary().getSongCopies (copies);
        for (auto* s : copies)
        {
            tracks.add (s->getTrack());
            // The line breaks stop a match from spanning two fields: an artist ending in "1"
            // before a track starting with "2" does not contain "12".
            all.add (s->getArtist() + "\n" + s->getTrack() + "\n" + juce::String (juce::roundToInt (s->getBpm())) + "\n"
                     + s->getKeyName() + "\n" + s->getComments() + "\n" + s->getGenre() + "\n" + s->getDateTimeCreated());
        }
    }
    juce::StringArray tracks, all;
};

ExtractedTexts& texts()
{
    static ExtractedTexts t;
    return t;
}

void BM_FloorSortExtracted (benchmark::State& state)
{
    // Fetched before the loop, since the first call copies the whole library to extract the texts.
    auto& t = texts();
    for (auto _ : state)
    {
        // Rebuilt on each pass in library order; sorting the previous result again would time
        // already sorted input. Only pointers move, so the strings stay in place.
        std::vector<const juce::String*> order;
        order.reserve ((size_t) t.tracks.size());
        for (auto& s : t.tracks)
            order.push_back (&s);
        std::sort (order.begin(), order.end(), [] (auto* a, auto* b) { return a->compareIgnoreCase (*b) < 0; });
        benchmark::DoNotOptimize (order.data());
    }
}
BENCHMARK (BM_FloorSortExtracted)->Unit (benchmark::kMillisecond)->Iterations (5);

void BM_FloorContainsExtracted (benchmark::State& state)
{
    auto& t = texts();
    for (auto _ : state)
    {
        int found = 0;
        for (auto& s : t.all)
            found += s.containsIgnoreCase ("a") ? 1 : 0;
        benchmark::DoNotOptimize (found);
    }
}
BENCHMARK (BM_FloorContainsExtracted)->Unit (benchmark::kMillisecond)->Iterations (5);

void BM_TablePagePaint (benchmark::State& state)
{
    auto& view = stage().view;
    view.applyFilter ({}, 0, 0, {});
    // Allocated once outside the loop, so the time covers painting only.
    juce::Image page (juce::Image::ARGB, pageWidth, pageHeight, true);
    const bool scroll = state.range (0) == 1;
    int position = 0;
    for (auto _ : state)
    {
        if (scroll)
        {
            // With 20000 songs the modulo wraps at 440000, while twenty passes of 1024 reach
            // 20480.
            position += pageHeight;
            view.getTable().getVerticalScrollBar().setCurrentRangeStart (position % (songCount * 22));
        }
        juce::Graphics g (page);
        view.paintEntireComponent (g, false);
    }
    state.SetLabel (scroll ? "scroll by a page, then paint" : "paint one page");
}
BENCHMARK (BM_TablePagePaint)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (20);

// A bare table painting the same page from texts already extracted.
struct BareModel : public juce::TableListBoxModel
{
    int getNumRows() override { return texts().tracks.size(); }
    // Left empty, so the floor has no row background cost of its own.
    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
    // The column id is ignored: all five cells of a row draw the track title, each with a margin
    // of 2 pixels on both sides.
    void paintCell (juce::Graphics& g, int row, int, int width, int height, bool) override
    {
        g.setColour (juce::Colours::black);
        g.setFont (font);
        g.drawText (texts().tracks[row], 2, 0, width - 4, height, juce::Justification::centredLeft, true);
    }
    juce::Font font { 14.0f };
};

void BM_FloorBareTablePaint (benchmark::State& state)
{
    BareModel model;
    juce::TableListBox table ("bare", &model);
    const int widths[] = { 155, 125, 40, 45, 70 }; // the library's visible columns
    for (int id = 1; id <= 5; ++id)
        table.getHeader().addColumn (juce::String (id), id, widths[id - 1]);
    table.setBounds (0, 0, pageWidth, pageHeight);
    // The row count has been asked for by the end of this call, which builds the texts if no
    // earlier benchmark did and keeps that out of the loop.
    table.updateContent();
    juce::Image page (juce::Image::ARGB, pageWidth, pageHeight, true);
    for (auto _ : state)
    {
        juce::Graphics g (page);
        table.paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_FloorBareTablePaint)->Unit (benchmark::kMillisecond)->Iterations (20);

void BM_TableCopiesMemory (benchmark::State& state)
{
    // Filled before the first heap reading, or the library's own songs would be counted as the
    // view's.
    variedLibrary();
    double megabytes = 0.0;
    for (auto _ : state)
    {
        const auto before = heapInUse();
        auto view = std::make_unique<LibraryView>();
        view->refreshFromLibrary();
        // Read while the view is alive, so the difference holds the view object and what it keeps.
        // A growth of 52428800 bytes reports as 50.
        megabytes = (double) (heapInUse() - before) / (1024.0 * 1024.0);
        view.reset();
    }
    state.counters["MB"] = megabytes;
}
BENCHMARK (BM_TableCopiesMemory)->Unit (benchmark::kMillisecond)->Iterations (1);
} // namespace
