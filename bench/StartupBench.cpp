// Launch to main window shown, the real application in a home of its own:
// a first launch (the preloaded library) and a launch with the full library
// of 20000 songs; beside it, in the same run, the library load alone (the
// store read into the library in this process), which start-up cannot beat.
// Goal: the window under 1 s at 20000 songs.
#include <benchmark/benchmark.h>

#include "BenchFixtures.h"
#include "common/TextBridge.h"
#include "library/LibraryManager.h"
#include "support/ApplicationProcess.h"

#include <csignal>

namespace
{
constexpr int songCount = LibraryManager::songLimit;

juce::File benchHome()
{
    static const auto home = bench_support::emptiedTempFolder ("torvo-startup-bench");
    return home;
}

juce::File dataFolder() { return benchHome().getChildFile (".local/share").getChildFile (AppFolders::applicationName); }
juce::File storeFile() { return dataFolder().getChildFile ("libman_datastore_v17.tlf"); }

void writeFullStore()
{
    if (storeFile().existsAsFile() && storeFile().getSize() > 1000000)
        return;
    createWxAppInstance();
    auto* library = LibraryManager::getInstance();
    const auto song = benchHome().getChildFile ("song.wav");
    auto items = bench_support::analysedSongs (songCount, [&song] (int) { return song; });
    library->addSongs (items);
    dataFolder().createDirectory();
    library->saveDocument (storeFile());
    LibraryManager::deleteInstance();
    deleteWxAppInstance();
}

// One launch: the application's own figure (process start to window shown,
// from its log) and the wall time from the fork; -1 when it never showed.
std::pair<double, double> launchOnce()
{
    const auto env = testing_support::userEnvironment (benchHome());
    const auto log = testing_support::logFileUnder (benchHome());
    log.deleteFile();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const pid_t pid = testing_support::launchApplicationWith ({}, benchHome(), env);
    const bool shown = testing_support::waitForFileText (log, "Main window shown", 30000);
    const double wall = juce::Time::getMillisecondCounterHiRes() - start;
    kill (pid, SIGKILL);
    testing_support::waitForExit (pid, 5000);
    if (! shown)
        return { -1.0, -1.0 };
    const auto line = log.loadFileAsString().fromFirstOccurrenceOf ("Main window shown ", false, false);
    return { line.getDoubleValue(), wall };
}

void report (benchmark::State& state, double appMs, double wallMs, int runs)
{
    state.counters["shown_ms_app"] = appMs / runs;
    state.counters["shown_ms_wall"] = wallMs / runs;
}

// Launches once per iteration, each after `beforeEach` (untimed).
void measureLaunches (benchmark::State& state, const std::function<void()>& beforeEach)
{
    double app = 0, wall = 0;
    int runs = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        beforeEach();
        state.ResumeTiming();
        const auto [a, w] = launchOnce();
        if (a < 0)
            state.SkipWithError ("the window never showed");
        app += a;
        wall += w;
        ++runs;
    }
    report (state, app, wall, runs);
}

void BM_LaunchToWindowFirstRun (benchmark::State& state)
{
    // No store: the preloaded library is taken.
    measureLaunches (state, [] { dataFolder().deleteRecursively(); });
}
BENCHMARK (BM_LaunchToWindowFirstRun)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();

void BM_LaunchToWindow20000Songs (benchmark::State& state)
{
    writeFullStore();
    measureLaunches (state, [] {});
}
BENCHMARK (BM_LaunchToWindow20000Songs)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();

// The peer: the same store loaded into the library, nothing else.
void BM_LibraryLoadAlone20000Songs (benchmark::State& state)
{
    writeFullStore();
    createWxAppInstance();
    for (auto _ : state)
    {
        auto* library = LibraryManager::getInstance();
        juce::FileInputStream in (storeFile());
        if (library->loadFromStream (in) != 0)
            state.SkipWithError ("load failed");
        state.counters["songs"] = library->getNumSongs();
        state.PauseTiming();
        LibraryManager::deleteInstance();
        state.ResumeTiming();
    }
    deleteWxAppInstance();
}
BENCHMARK (BM_LibraryLoadAlone20000Songs)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
} // namespace
