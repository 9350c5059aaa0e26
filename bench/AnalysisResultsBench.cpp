// The message thread's share of one analysed song in a full library (20000
// songs): the analysed copy taken, its tempo and key written into the file's
// tags, the library updated, and the library table following the update.
// Goal: under 50 ms per song, worst case included. The peer is the tag write
// alone on the same files, the floor of the work.
#include "common/Settings.h"
#include "common/TextBridge.h"
#include "library/LibraryManager.h"
#include "library/SongItem.h"
#include "library/import/AnalysisResults.h"
#include "library/import/ImportAnalyzeThread.h"
#include "library/import/SongTags.h"
#include "panes/LibraryView.h"
#include "support/CommandFixtures.h"
#include "support/LibraryFixtures.h"
#include "support/SongGenerator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr int songCount = LibraryManager::songLimit;
constexpr int acceptedSongs = 100;

juce::File benchFolder()
{
    static const auto folder = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("torvo-results-bench");
        f.createDirectory();
        return f;
    }();
    return folder;
}

// A settings file of the bench's own, never the user's.
void useOwnSettings()
{
    if (Settings::getUserSettingsFile() != nullptr)
        return;
    setenv ("XDG_CONFIG_HOME", benchFolder().getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    Settings::initSettings();
}

// One 30-second song as an MP3 (as most libraries hold them), else as WAV when lame is missing.
juce::File songTemplate()
{
    const auto wav = benchFolder().getChildFile ("template.wav");
    if (! wav.existsAsFile())
        testing_support::writeWavFile (testing_support::generateSong (testing_support::makeRecipe (
                                           126.0, testing_support::DrumStyle::fourOnTheFloor, 5, 3, 30.0)),
                                       wav);
    const auto mp3 = benchFolder().getChildFile ("template.mp3");
    if (! mp3.existsAsFile())
        testing_support::runCommand ({ "lame", "--quiet", wav.getFullPathName(), mp3.getFullPathName() });
    return mp3.existsAsFile() ? mp3 : wav;
}

struct Stage
{
    Stage()
    {
        useOwnSettings();
        createWxAppInstance();
        library = LibraryManager::getInstance();
        if (library->getNumSongs() < songCount)
        {
            const auto standIn = benchFolder().getChildFile ("stand-in.wav");
            standIn.replaceWithText ("stands for a song");
            juce::OwnedArray<SongItem> items;
            for (int i = library->getNumSongs(); i < songCount; ++i)
                items.add (new SongItem (-1, testing_support::analysedSongRecord (i, standIn)));
            library->addSongs (items);
        }

        // The last songs of the library get files of their own, whose tags are written.
        juce::OwnedArray<SongItem> all;
        library->getSongCopies (all);
        const auto source = songTemplate();
        for (int k = 0; k < acceptedSongs && k < all.size(); ++k)
        {
            const int id = all[all.size() - 1 - k]->getId();
            const auto file = benchFolder().getChildFile ("accepted-" + juce::String (k) + source.getFileExtension());
            source.copyFileTo (file);
            library->setSongFile (id, file);
            ids.add (id);
        }
        table.setBounds (0, 0, 1280, 1024);
        table.refreshFromLibrary();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // the library's own messages
    }

    // What the analysis thread leaves for the message thread: an analysed copy.
    void storeAnalysedCopy (int id, int round)
    {
        auto copy = library->getSongCopy (id);
        copy->setBeatTime (60000000.0 / (120.0 + round % 20));
        copy->setAnalysisState (0);
        ImportAnalyzeThread::getInstance()->storeAnalyzedSong (id, std::move (copy));
    }

    LibraryManager* library = nullptr;
    LibraryView table;
    juce::Array<int> ids;
};

Stage& stage()
{
    static Stage s;
    return s;
}

void report (benchmark::State& state, std::vector<double>& ms)
{
    if (ms.empty())
        return;
    std::sort (ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
    state.counters["songs_in_library"] = stage().library->getNumSongs();
}

void BM_AcceptedSongMessageThread (benchmark::State& state)
{
    auto& s = stage();
    std::vector<double> ms;
    int round = 0;
    for (auto _ : state)
    {
        for (const int id : s.ids)
        {
            s.storeAnalysedCopy (id, round);
            const auto t0 = juce::Time::getMillisecondCounterHiRes();
            if (AnalysisResults::takeAnalyzedSong (id) != AnalysisResults::Outcome::accepted)
                state.SkipWithError ("the song was not accepted");
            // The library posts the update; the table's handling of it runs here too.
            s.table.librarySongUpdated (id);
            ms.push_back (juce::Time::getMillisecondCounterHiRes() - t0);
        }
        ++round;
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    report (state, ms);
}
BENCHMARK (BM_AcceptedSongMessageThread)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();

// The peer: the tag write alone on the same files.
void BM_AcceptedSongTagWriteOnly (benchmark::State& state)
{
    auto& s = stage();
    std::vector<double> ms;
    int round = 0;
    for (auto _ : state)
    {
        for (const int id : s.ids)
        {
            auto copy = s.library->getSongCopy (id);
            copy->setBeatTime (60000000.0 / (120.0 + round % 20));
            const auto t0 = juce::Time::getMillisecondCounterHiRes();
            writeAnalysisToTags (*copy);
            ms.push_back (juce::Time::getMillisecondCounterHiRes() - t0);
        }
        ++round;
    }
    report (state, ms);
}
BENCHMARK (BM_AcceptedSongTagWriteOnly)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
} // namespace
