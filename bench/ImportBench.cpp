// The import window's work (find the files, skip those in the library, read the
// tags, make the songs) over 2000 small generated song files in 20 folders, a
// quarter each WAV, AIFF, MP3 and M4A. Goal: at least 1000 files per second.
// The peer is TagLib alone opening the same files (audio properties at average
// accuracy, as the import reads them): the floor the tag reading sets.
// Counters: files_per_s (ours), taglib_files_per_s, share_of_taglib_speed.
#include <benchmark/benchmark.h>

#include "library/ImportProgressWindow.h"
#include "library/LibraryManager.h"
#include "library/TextBridge.h"

#include <taglib/fileref.h>

#include <chrono>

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
