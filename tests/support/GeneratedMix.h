#pragma once

// Mixes of generated songs for recording tests and benchmarks: each song's
// file is written once and its record carries the generator's true grid, as a
// finished analysis would.
#include "common/Settings.h"
#include "common/TextBridge.h"
#include "engine/MixProcessorGraph.h"
#include "library/LibraryManager.h"
#include "library/SongItem.h"
#include "mix/ArrangementManager.h"
#include "support/SongGenerator.h"
#include "timebase/Timebase.h"

#include <memory>

namespace testing_support
{
inline std::unique_ptr<SongItem> generatedSongItem (const SongRecipe& recipe, const juce::File& file)
{
    const auto song = generateSong (recipe);
    if (! file.existsAsFile())
        writeWavFile (song, file);

    songinfo_t info;
    info.track = toWxString (file.getFileNameWithoutExtension());
    info.location.path = toWxString (file.getParentDirectory().getFullPathName());
    info.location.name = toWxString (file.getFileName());
    info.length = (int64_t) (recipe.seconds * 1.0e6);
    info.beattime = song.secondsPerBeat * 1.0e6;
    info.beatoffset = (int64_t) (song.firstBarSeconds * 1.0e6);
    info.sampleRate = 44100;
    info.numChannels = 2;
    info.bitsPerSample = 16;
    std::vector<int32_t> grid;
    std::vector<float> tempos;
    for (size_t k = 0; k < song.beatSeconds.size(); ++k)
    {
        if (k % 4 == 0)
            info.barVector.push_back ((int32_t) (song.beatSeconds[k] * 1.0e6));
        grid.push_back ((int32_t) (song.beatSeconds[k] * SongItem::gridSampleRate));
        tempos.push_back ((float) recipe.bpm);
    }
    auto item = std::make_unique<SongItem> (-1, info);
    const auto lastBar = (int32_t) ((song.beatSeconds.size() - 1) / 4 * 4);
    item->setBeatGrid (grid, tempos, 0, lastBar);
    item->getAutomationPaths().clear();
    item->createDefaultAutomation();
    return item;
}
// Settings, library, play head and an arrangement over the engine's graph, for
// the object's lifetime. The graph joins the audio device when one was started.
class MixServices
{
public:
    MixServices()
    {
        Settings::initSettings();
        createWxAppInstance();
        LibraryManager::getInstance()->loadAtStartup();
        Timebase::create();
        ArrangementManager::setGraphFactory ([] { return std::make_unique<MixProcessorGraph>(); });
        arrangement = ArrangementManager::getInstance();
        arrangement->createMasterTrack();
    }
    ~MixServices()
    {
        ArrangementManager::shutdown();
        ArrangementManager::setGraphFactory ({});
        Timebase::deleteInstance();
        LibraryManager::deleteInstance();
        deleteWxAppInstance();
        Settings::shutdownSettings();
    }

    MixProcessorGraph& graph() const { return *dynamic_cast<MixProcessorGraph*> (arrangement->getMixProcessorGraph()); }

    ArrangementManager* arrangement = nullptr;
    JUCE_DECLARE_NON_COPYABLE (MixServices)
};
} // namespace testing_support
