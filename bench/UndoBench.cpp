// Undo and redo of "Songs Added" for 100 five-minute songs through the session
// document's Edit commands: undo deletes the clips and puts every mix back;
// redo inserts them again behind the "Preparing Songs..." window (100 songs:
// no pause per song). Counters: undo_ms and redo_ms per step.
#include <benchmark/benchmark.h>

#include "BenchFixtures.h"
#include "common/AppFolders.h"
#include "common/TextBridge.h"
#include "library/LibraryManager.h"
#include "mix/ArrangementManager.h"
#include "mix/MixSessionDocument.h"

#include <chrono>

namespace
{
constexpr int songCount = 100;

juce::Array<int> librarySongs()
{
    static const auto folder = bench_support::emptiedTempFolder ("torvo-undo-bench");
    auto songs = bench_support::analysedSongsIn (folder, songCount);
    // The table benchmarks of the same run leave the library full.
    if (LibraryManager::getInstance()->getNumSongs() + songCount > LibraryManager::songLimit)
        LibraryManager::deleteInstance();
    return LibraryManager::getInstance()->addSongs (songs);
}

// The one arrangement, emptied, with its master track.
ArrangementManager& emptyArrangement()
{
    createWxAppInstance();
    auto& arrangement = *ArrangementManager::getInstance();
    if (arrangement.getMasterTrack() == nullptr)
        arrangement.createMasterTrack();
    arrangement.deleteAllSongs();
    return arrangement;
}

double millisecondsOf (MixSessionDocument& document, juce::CommandID command)
{
    const auto start = std::chrono::steady_clock::now();
    document.perform (juce::ApplicationCommandTarget::InvocationInfo (command));
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

static void BM_UndoRedoSongsAdded100 (benchmark::State& state)
{
    auto& arrangement = emptyArrangement();
    const auto ids = librarySongs();

    MixSessionDocument document;
    document.songsAddedToList (playlistListType, 0, ids);
    if (arrangement.getNumSongs() != songCount)
    {
        state.SkipWithError ("the songs were not added");
        return;
    }

    double undoTotal = 0.0, redoTotal = 0.0;
    for (auto _ : state)
    {
        const double undoMs = millisecondsOf (document, MixSessionDocument::undoCommand);
        const double redoMs = millisecondsOf (document, MixSessionDocument::redoCommand);
        undoTotal += undoMs;
        redoTotal += redoMs;
        state.SetIterationTime ((undoMs + redoMs) / 1000.0);
    }
    if (arrangement.getNumSongs() != songCount)
        state.SkipWithError ("undo and redo did not give the songs back");

    const auto n = (double) state.iterations();
    state.counters["undo_ms"] = undoTotal / n;
    state.counters["redo_ms"] = redoTotal / n;
    arrangement.deleteAllSongs();
    LibraryManager::deleteInstance();
}
BENCHMARK (BM_UndoRedoSongsAdded100)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);

// The insertion that the redo runs, without its progress window: what the redo
// costs beyond the window's own polling.
static void BM_InsertSongs100WithoutWindow (benchmark::State& state)
{
    auto& arrangement = emptyArrangement();
    juce::OwnedArray<SongItem> songs;
    for (int id : librarySongs())
        songs.add (LibraryManager::getInstance()->getSongCopy (id).release());

    for (auto _ : state)
    {
        arrangement.insertSongsAt (0, songs, true, false);
        state.PauseTiming();
        arrangement.deleteAllSongs();
        state.ResumeTiming();
    }
    LibraryManager::deleteInstance();
}
BENCHMARK (BM_InsertSongs100WithoutWindow)->Unit (benchmark::kMillisecond)->Iterations (10);
