// The song information window waits on every tempo edit: the tempo folded, the
// bars re-analysed with the song's detector already fed (on the message thread,
// no file read) and the controls refreshed. Commit time of a typed tempo on a
// 10-minute song, beside a full analysis of the same song (file decoded, tempo,
// grid, bars, key). Goal: a commit within 100 ms.
// Counters: commit_ms, full_analysis_ms, commit_share (commit / full analysis).
#include <benchmark/benchmark.h>

#include "BenchFixtures.h"
#include "common/Settings.h"
#include "common/TextBridge.h"
#include "editor/MiniTransport.h"
#include "library/LibraryManager.h"
#include "library/ReferenceCountedSongItem.h"
#include "library/analysis/AudioAnalyzer.h"
#include "panes/SongMixInfoEditor.h"
#include "support/SongGenerator.h"

#include <chrono>

namespace
{
constexpr double songSeconds = 600.0;

const juce::File& benchFolder()
{
    static const auto folder = bench_support::emptiedTempFolder ("torvo-song-edit-bench");
    return folder;
}

// Settings and library of the bench's own, never the user's.
void useOwnHome()
{
    if (Settings::getUserSettingsFile() != nullptr)
        return;
    setenv ("XDG_CONFIG_HOME", benchFolder().getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", benchFolder().getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    Settings::initSettings();
}

struct QuietCallback : public Functor
{
    bool operator() (int) override { return false; }
    bool shouldCancel() override { return false; }
};

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

static void BM_TempoEditCommitOf10MinuteSong (benchmark::State& state)
{
    useOwnHome();
    createWxAppInstance();
    const auto file = benchFolder().getChildFile ("song.wav");
    if (! file.existsAsFile())
        testing_support::writeWavFile (testing_support::generateSong (testing_support::makeRecipe (
                                           124.0, testing_support::DrumStyle::fourOnTheFloor, 7, 2, songSeconds)),
                                       file);

    // The full analysis, as an import or "Restore" runs it.
    songinfo_t info;
    info.track = toWxString ("song");
    info.location.path = toWxString (file.getParentDirectory().getFullPathName());
    info.location.name = toWxString (file.getFileName());
    info.inProgress = 1;
    auto analysed = std::make_unique<SongItem> (-1, info);
    QuietCallback callback;
    BpmDetector::Ptr fresh = new BpmDetector (2);
    const auto analysisStart = std::chrono::steady_clock::now();
    if (analyseSongFile (file, *analysed, callback, &fresh) != 0)
    {
        state.SkipWithError ("analysis failed");
        return;
    }
    const double fullMs = millisecondsSince (analysisStart);
    analysed->setAnalysisState (0);

    if (LibraryManager::getInstance()->getNumSongs() + 1 > LibraryManager::songLimit)
        LibraryManager::deleteInstance();
    juce::OwnedArray<SongItem> items;
    items.add (analysed.release());
    const int id = LibraryManager::getInstance()->addSongs (items)[0];

    double commitMs = 0.0;
    {
        MiniTransport mini;
        SongMixInfoEditor editor (&mini);
        ReferenceCountedSongItem::Ptr song = new ReferenceCountedSongItem (*LibraryManager::getInstance()->getSongCopy (id));
        mini.setSong (true, song);
        editor.setSong (true, song);
        // The window's first edit feeds the detector (in its progress window); the later ones only re-track.
        editor.setBpm (125.0);
        if (editor.getBeatDetector() == nullptr || ! editor.getBeatDetector()->isFed())
        {
            state.SkipWithError ("the detector was not fed");
            return;
        }
        const double tempos[] = { 124.0, 126.0 };
        int n = 0;
        for (auto _ : state)
        {
            const double bpm = tempos[n++ % 2];
            const auto start = std::chrono::steady_clock::now();
            editor.setBpm (bpm);
            const double t = millisecondsSince (start);
            state.SetIterationTime (t / 1000.0);
            commitMs += t;
            if (std::abs (song->getBpm() - bpm) > 0.01)
                state.SkipWithError ("the edit was not committed");
        }
    }
    LibraryManager::deleteInstance();

    commitMs /= (double) state.iterations();
    state.counters["commit_ms"] = commitMs;
    state.counters["full_analysis_ms"] = fullMs;
    state.counters["commit_share"] = commitMs / fullMs;
}
BENCHMARK (BM_TempoEditCommitOf10MinuteSong)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);
