/*
 * Copies the live arrangement into a document record and puts a record back into it, in both
 * directions under the arrangement lock and through the one ArrangementManager instance. Capturing
 * asks for a copy of each song and turns it into a record. Applying builds a song item from each
 * song record, looks for its match in the library and inserts it; the mix settings, the selected
 * mix and the master track follow. A failure while applying ends with an emptied arrangement.
 */
#include "mix/SessionArrangement.h"

#include "library/LibraryManager.h"
#include "mix/ArrangementManager.h"
#include "mix/SessionObjects.h"

namespace session
{
namespace
{
constexpr double matchToleranceSeconds = 0.1;

// The library id of the song, and the library's file when the song's own is gone.
void matchToLibrary (SongItem& song)
{
    auto* library = LibraryManager::getInstance();
    const int id = library->findMatchingSong (song.getInfo(), matchToleranceSeconds);
    // Without a match the song stays as its record described it, even when its own file is
    // missing.
    if (id < 0)
        return;
    song.setId (id);
    if (song.checkFileMissing())
    {
        const auto libraryFile = library->getSongFile (id);
        if (libraryFile.existsAsFile())
            song.relocateTo (libraryFile);
    }
}

void insertSongs (const DocumentRecord& d, const juce::File& folder)
{
    auto& arrangement = *ArrangementManager::getInstance();
    // One index runs through both loops: after 2 playlist entries, 3 arrangement songs would go in
    // at 2, 3 and 4.
    int index = 0;
    // The first two mix-settings versions listed the songs as bare records.
    for (const auto& info : d.arrangement.mixInfo.playlist)
    {
        SongRecord record;
        record.info = info;
        record.hasBeatGrid = false;
        record.pathsForm = SongRecord::PathsForm::fromGain;
        auto song = songFromRecord (record, folder);
        matchToLibrary (*song);
        arrangement.insertClip (index++, std::move (song), false);
    }
    for (const auto& record : d.arrangement.songs)
    {
        auto song = songFromRecord (record, folder);
        matchToLibrary (*song);
        arrangement.insertClip (index++, std::move (song), false);
    }
}
} // namespace

DocumentRecord captureDocument (const juce::String& versionString)
{
    auto& arrangement = *ArrangementManager::getInstance();
    DocumentRecord d;
    d.versionString = versionString.toStdString();
    auto& a = d.arrangement;

    // Held from reading the length to the last copy, so that the count and the indexes belong to
    // one playlist state. A null copy is skipped.
    const juce::ScopedLock sl (ArrangementManager::getLock());
    for (int i = 0; i < arrangement.getPlaylistLength(); ++i)
        if (auto song = arrangement.copySongAt (i))
            a.songs.push_back (recordFromSong (*song));
    a.selectedMix = arrangement.getSelectedMix();
    SynthEngineMixInfo engine;
    arrangement.getMix().fillMixInfo (engine);
    copySynthEngineMixInfo (a.mixInfo, engine);
    if (auto* track = arrangement.getMasterTrack())
        a.masterTrack = recordFromTrack (*track);
    return d;
}

void applyDocument (const DocumentRecord& d, const juce::File& sessionFolder)
{
    auto& arrangement = *ArrangementManager::getInstance();
    try
    {
        const juce::ScopedLock sl (ArrangementManager::getLock());
        insertSongs (d, sessionFolder);

        Mix loaded;
        loaded.rebuildFromMixInfo (d.arrangement.mixInfo);
        arrangement.setMix (loaded);
        arrangement.restoreSelectedMix (d.arrangement.selectedMix);

        if (d.arrangement.hasMasterTrack)
        {
            if (auto* track = arrangement.getMasterTrack())
            {
                // fillTrack appends, so the paths already on the track must go first or they would
                // stand beside the loaded ones.
                arrangement.clearMasterTrackPaths();
                fillTrack (*track, d.arrangement.masterTrack);
            }
        }
        arrangement.recalcFrom (0, false);
    }
    catch (...)
    {
        arrangement.deleteAllSongs();
        arrangement.resetMasterTrack();
        arrangement.notifyArrangementReloaded();
        throw;
    }
    arrangement.notifyArrangementReloaded();
}
} // namespace session
