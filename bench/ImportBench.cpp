// The import window's work (find the files, skip those in the library, read the
// tags, make the songs) over 2000 small generated song files in 20 folders, a
// quarter each WAV, AIFF, MP3 and M4A. Goal: at least 1000 files per second.
// The peer is TagLib alone opening the same files (audio properties at average
// accuracy, as the import reads them): the floor the tag reading sets.
// Counters: files_per_s (ours), taglib_files_per_s, share_of_taglib_speed.
#include <benchmark/benchmark.h>

#include "library/analysis/AudioAnalyzer.h"
#include "library/import/ImportAnalyzeThread.h"
#include "library/import/ImportProgressWindow.h"
#include "library/LibraryManager.h"
#include "common/TextBridge.h"
#include "support/SongGenerator.h"

#include <taglib/fileref.h>

#include <algorithm>
#include <chrono>
#include <unistd.h>

namespace
{
constexpr int fileCount = 2000;
constexpr int folderCount = 20;

int run (const juce::StringArray& args)
{
    juce::ChildProcess process;
    if (! process.start (args, 0))
        return -1;
    process.waitForProcessToFinish (60000);
    return (int) process.getExitCode();
}

// One short file per format, copied under new names into the folders.
juce::File importFolder()
{
    static const auto folder = [] {
        auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("torvo-import-bench");
        if (root.getChildFile ("ready").existsAsFile())
            return root;
        root.deleteRecursively();
        root.createDirectory();
        const auto wav = root.getChildFile ("seed.wav");
        run ({ "sox", "-q", "-n", "-r", "44100", "-c", "2", "-b", "16", wav.getFullPathName(), "synth", "1", "sine",
               "440", "vol", "0.5" });
        const auto aiff = root.getChildFile ("seed.aiff");
        run ({ "sox", "-q", wav.getFullPathName(), aiff.getFullPathName() });
        const auto mp3 = root.getChildFile ("seed.mp3");
        run ({ "lame", "--quiet", "--tt", "Seed Song", "--ta", "Bench", wav.getFullPathName(), mp3.getFullPathName() });
        const auto m4a = root.getChildFile ("seed.m4a");
        run ({ "ffmpeg", "-v", "error", "-y", "-i", wav.getFullPathName(), "-c:a", "aac", "-metadata", "title=Seed",
               m4a.getFullPathName() });
        const juce::File seeds[] = { wav, aiff, mp3, m4a };
        const auto songs = root.getChildFile ("songs");
        for (int i = 0; i < fileCount; ++i)
        {
            const auto& seed = seeds[i % 4];
            const auto folder = songs.getChildFile ("folder " + juce::String (i % folderCount));
            folder.createDirectory();
            seed.copyFileTo (folder.getChildFile ("Song " + juce::String (i) + seed.getFileExtension()));
        }
        root.getChildFile ("ready").replaceWithText ("");
        return root;
    }();
    return folder.getChildFile ("songs");
}

juce::Array<juce::File> allSongFiles()
{
    return importFolder().findChildFiles (juce::File::findFiles, true, "*");
}
} // namespace

static void BM_ImportScan (benchmark::State& state)
{
    createWxAppInstance();
    LibraryManager::getInstance();
    const auto folder = importFolder();
    int songs = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        ImportProgressWindow window (juce::Array<juce::File> { folder });
        window.run();
        songs = window.getNewSongs().size();
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
    const double ours = songs * (double) state.iterations() / seconds;

    const auto files = allSongFiles();
    const auto start = std::chrono::steady_clock::now();
    for (const auto& f : files)
    {
        TagLib::FileRef ref (f.getFullPathName().toRawUTF8(), true, TagLib::AudioProperties::Average);
        benchmark::DoNotOptimize (ref.tag());
    }
    const double taglib = files.size() / std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

    state.counters["songs"] = songs;
    state.counters["files_per_s"] = ours;
    state.counters["taglib_files_per_s"] = taglib;
    state.counters["share_of_taglib_speed"] = ours / taglib;
    LibraryManager::deleteInstance();
}
BENCHMARK (BM_ImportScan)->Unit (benchmark::kMillisecond)->Iterations (3);

// The pipeline: 20 generated 4-minute songs imported and analysed one at a
// time by the background thread, their results taken on the message thread,
// against the same 20 analyses run one after another directly (the peer).
// Goal: the pipeline's overhead under 10 %. The machine may be shared: each
// figure is the best of three runs.
// Counters: pipeline_s, direct_s, overhead_percent.
namespace
{
constexpr int pipelineSongs = 20;
constexpr int distinctSongs = 5;

juce::Array<juce::File> pipelineFiles()
{
    static const auto files = [] {
        auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("torvo-pipeline-bench");
        root.createDirectory();
        juce::Array<juce::File> made;
        const double tempos[distinctSongs] = { 124.0, 174.0, 92.0, 128.0, 140.0 };
        const testing_support::DrumStyle drums[distinctSongs] = {
            testing_support::DrumStyle::fourOnTheFloor, testing_support::DrumStyle::twoStep,
            testing_support::DrumStyle::backbeat, testing_support::DrumStyle::breakbeat,
            testing_support::DrumStyle::fourOnTheFloor
        };
        juce::Array<juce::File> seeds;
        for (int i = 0; i < distinctSongs; ++i)
        {
            const auto seed = root.getChildFile ("seed " + juce::String (i) + ".wav");
            if (! seed.existsAsFile())
            {
                testing_support::SongRecipe recipe;
                recipe.bpm = tempos[i];
                recipe.drums = drums[i];
                recipe.keyIndex = 3 * i + 1;
                recipe.seconds = 240.0;
                recipe.seed = (juce::uint32) i + 1;
                testing_support::writeWavFile (testing_support::generateSong (recipe), seed);
            }
            seeds.add (seed);
        }
        // Links, not copies: 20 library songs, 5 files' worth of disk.
        const auto songs = root.getChildFile ("songs");
        songs.createDirectory();
        for (int i = 0; i < pipelineSongs; ++i)
        {
            const auto song = songs.getChildFile ("Song " + juce::String (i).paddedLeft ('0', 2) + ".wav");
            if (! song.existsAsFile())
                ::link (seeds[i % distinctSongs].getFullPathName().toRawUTF8(), song.getFullPathName().toRawUTF8());
            made.add (song);
        }
        return made;
    }();
    return files;
}

// Takes each analysed song into the library as the main component does.
struct Receiver : public ListViewActionListener
{
    int done = 0;
    void songAnalyzed (int, int id) override
    {
        if (auto copy = ImportAnalyzeThread::getInstance()->takeAnalyzedSong (id))
            LibraryManager::getInstance()->updateSong (id, *copy);
        ++done;
    }
    void songAnalysisFailed (int) override { done += ImportAnalyzeThread::getInstance()->takeFailedSongIds().size(); }
};
} // namespace

static void BM_ImportPipeline (benchmark::State& state)
{
    createWxAppInstance();
    const auto files = pipelineFiles();
    // Both read the songs from the page cache.
    for (const auto& file : files)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
    }
    double pipeline = 1.0e9, direct = 1.0e9;
    for (auto _ : state)
    {
        struct Quiet : Functor
        {
            bool operator() (int) override { return false; }
            bool shouldCancel() override { return false; }
        } callback;
        const auto directStart = std::chrono::steady_clock::now();
        for (const auto& file : files)
        {
            SongItem song;
            song.setFile (file);
            song.setAnalysisState (1);
            BpmDetector::Ptr detector;
            benchmark::DoNotOptimize (analyseSongFile (file, song, callback, &detector));
        }
        direct = std::min (direct, std::chrono::duration<double> (std::chrono::steady_clock::now() - directStart).count());

        LibraryManager::deleteInstance();
        LibraryManager::getInstance();
        Receiver receiver;
        ImportAnalyzeThread::getInstance()->addListener (&receiver);
        const auto start = std::chrono::steady_clock::now();
        ImportProgressWindow::importFiles (files);
        while (receiver.done < pipelineSongs)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        pipeline = std::min (pipeline, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        stopImportThread();
    }
    state.counters["pipeline_s"] = pipeline;
    state.counters["direct_s"] = direct;
    state.counters["overhead_percent"] = 100.0 * (pipeline / direct - 1.0);
    LibraryManager::deleteInstance();
}
BENCHMARK (BM_ImportPipeline)->Unit (benchmark::kSecond)->Iterations (3);
