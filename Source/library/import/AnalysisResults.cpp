#include "library/import/AnalysisResults.h"

#include "library/LibraryManager.h"
#include "library/analysis/AudioAnalyzer.h"
#include "library/import/ImportAnalyzeThread.h"
#include "library/import/SongTags.h"

namespace AnalysisResults
{
namespace
{
constexpr int newlyImportedState = 1;

// True when the library's song was never analysed (so nothing is lost by removing it).
bool isNewSong (LibraryManager& library, int songId)
{
    const auto song = library.getSongCopy (songId);
    return song != nullptr && song->getAnalysisState() == newlyImportedState;
}
} // namespace

juce::String tooShortReason()
{
    return "Songs must be at least " + juce::String (minimumBars) + " bars long to be imported into Torvo!";
}

Outcome takeAnalyzedSong (int songId)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Taken first, so that it is dropped whatever happens next.
    const auto copy = ImportAnalyzeThread::getInstance()->takeAnalyzedSong (songId);
    auto* library = LibraryManager::getInstance();
    if (copy == nullptr || ! library->containsSong (songId))
        return Outcome::none;

    if (copy->getNumBars (true) >= minimumBars)
    {
        writeAnalysisToTags (*copy);
        library->updateSong (songId, *copy);
        return Outcome::accepted;
    }

    logAnalysisFailure (*copy, tooShortReason());
    if (! isNewSong (*library, songId))
        return Outcome::kept;
    library->removeSong (songId);
    return Outcome::removed;
}

juce::Array<int> takeFailedSongs()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto failed = ImportAnalyzeThread::getInstance()->takeFailedSongIds();
    if (failed.isEmpty())
        return {};
    auto* library = LibraryManager::getInstance();
    juce::Array<int> removable;
    for (const int id : failed)
        if (isNewSong (*library, id))
            removable.add (id);
    if (! removable.isEmpty())
    {
        auto emptied = removable; // the library empties the list it is given
        library->removeSongs (emptied);
    }
    return removable;
}
} // namespace AnalysisResults
