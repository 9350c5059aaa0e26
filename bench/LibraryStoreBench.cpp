// The library store at its limit: 20000 analysed songs, each with the bars,
// beats and tempos of a 5-minute song at 128 BPM, saved and loaded again.
// Goal: save and load each under 1 s on one core, peak memory under 400 MB.
// The peer is the disk itself: writing and reading the same number of bytes
// in one piece.
#include <benchmark/benchmark.h>

#include "library/LibraryManager.h"
#include "common/TextBridge.h"
#include "support/LibraryFixtures.h"

#include <sys/resource.h>

namespace
{
constexpr int songCount = LibraryManager::songLimit;

juce::File benchFolder()
{
    static const auto folder = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("torvo-library-bench");
        f.createDirectory();
        return f;
    }();
    return folder;
}

double peakMegabytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes here
}

// The full library, built when the current one is not full.
LibraryManager& fullLibrary()
{
    auto* library = LibraryManager::getInstance();
    if (library->getNumSongs() < songCount)
    {
        auto songFile = benchFolder().getChildFile ("song.wav");
        songFile.replaceWithText ("stands for a song");
        juce::OwnedArray<SongItem> items;
        for (int i = library->getNumSongs(); i < songCount; ++i)
            items.add (new SongItem (-1, testing_support::analysedSongRecord (i, songFile)));
        library->addSongs (items);
    }
    return *library;
}

juce::File storeFile() { return benchFolder().getChildFile ("libman_datastore_v17.tlf"); }

void BM_LibrarySave20000 (benchmark::State& state)
{
    auto& library = fullLibrary();
    for (auto _ : state)
        if (! library.saveDocument (storeFile()).wasOk())
            state.SkipWithError ("save failed");
    const auto bytes = storeFile().getSize();
    state.counters["songs"] = library.getNumSongs();
    state.counters["store_MB"] = bytes / 1048576.0;
    state.counters["peak_RSS_MB"] = peakMegabytes();
}
BENCHMARK (BM_LibrarySave20000)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();

// Run alone (--benchmark_filter=Load) after the save benchmark for the load's own peak.
void BM_LibraryLoad20000 (benchmark::State& state)
{
    if (! storeFile().existsAsFile())
        fullLibrary().saveDocument (storeFile());
    LibraryManager::deleteInstance();
    const double before = peakMegabytes();

    int songs = 0;
    for (auto _ : state)
    {
        auto* library = LibraryManager::getInstance();
        juce::FileInputStream in (storeFile());
        if (library->loadFromStream (in) != 0)
            state.SkipWithError ("load failed");
        songs = library->getNumSongs();
        state.PauseTiming();
        LibraryManager::deleteInstance();
        state.ResumeTiming();
    }
    state.counters["songs"] = songs;
    state.counters["peak_RSS_MB"] = peakMegabytes();
    state.counters["peak_before_MB"] = before;
}
BENCHMARK (BM_LibraryLoad20000)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();

// The peer: the same bytes written and read back in one piece.
void BM_DiskWriteReadSameBytes (benchmark::State& state)
{
    juce::MemoryBlock data;
    storeFile().loadFileAsData (data);
    const auto copy = benchFolder().getChildFile ("raw.bin");
    double writeMs = 0, readMs = 0;
    for (auto _ : state)
    {
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        {
            juce::FileOutputStream out (copy);
            out.setPosition (0);
            out.truncate();
            out.write (data.getData(), data.getSize());
        }
        const auto t1 = juce::Time::getMillisecondCounterHiRes();
        juce::MemoryBlock back;
        copy.loadFileAsData (back);
        const auto t2 = juce::Time::getMillisecondCounterHiRes();
        benchmark::DoNotOptimize (back.getData());
        writeMs = t1 - t0;
        readMs = t2 - t1;
    }
    state.counters["bytes_MB"] = data.getSize() / 1048576.0;
    state.counters["raw_write_ms"] = writeMs;
    state.counters["raw_read_ms"] = readMs;
    copy.deleteFile();
}
BENCHMARK (BM_DiskWriteReadSameBytes)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
} // namespace
