#pragma once

// A library of songs with beat grids, the arrangement and a session document,
// fresh for each test, and a dump of the whole model for comparisons.
#include "common/AppFolders.h"
#include "common/TextBridge.h"
#include "library/LibraryManager.h"
#include "library/SongItem.h"
#include "mix/ArrangementManager.h"
#include "mix/AutomationMessageBroadcaster.h"
#include "mix/MixControlMessageBroadcaster.h"
#include "mix/MixSessionDocument.h"
#include "mix/SessionArrangement.h"
#include "mix/SessionFormat.h"
#include "common/ListViewActionBroadcaster.h"
#include "support/TestEnvironment.h"
#include "timebase/Timebase.h"

#include <gtest/gtest.h>

#include <functional>

namespace edit_testing
{
// A song record with a steady grid: `bars` bar lines after `leadInBeats` beats,
// then `tailBeats` beats to the end.
inline songinfo_t gridRecord (const juce::String& name, double bpm, int bars, int leadInBeats = 4,
                              int tailBeats = 7)
{
    songinfo_t s;
    const double beat = 60000000.0 / bpm;
    // The library takes only songs whose file exists; no test plays it.
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                          .getChildFile ("music").getChildFile (name + ".wav");
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("not audio");
    s.track = toWxString (name);
    s.artist = toWxString ("Artist " + name);
    s.location.path = toWxString (file.getParentDirectory().getFullPathName());
    s.location.name = toWxString (file.getFileName());
    s.beattime = beat;
    s.beatoffset = (int64_t) (leadInBeats * beat);
    for (int i = 0; i < bars; ++i)
        s.barVector.push_back ((int32_t) (s.beatoffset + i * 4 * beat));
    s.length = (int64_t) (s.beatoffset + ((bars - 1) * 4 + tailBeats) * beat);
    s.sampleRate = 44100;
    s.numChannels = 2;
    s.bitsPerSample = 16;
    return s;
}

class SessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppFolders::dataFolder().deleteRecursively();
        createWxAppInstance();
        library = LibraryManager::getInstance();
        arrangement = ArrangementManager::getInstance();
        arrangement->createMasterTrack();
        document = std::make_unique<MixSessionDocument>();
        playlist.addListener (document.get());
        panel.addListener (document.get());
        timeline.addListener (document.get());
    }

    void TearDown() override
    {
        testing_support::drainMessages (20);
        document.reset();
        ArrangementManager::shutdown();
        LibraryManager::deleteInstance();
        deleteWxAppInstance();
    }

    // Library songs of varied tempo and length; returns their ids.
    juce::Array<int> addLibrarySongs (int count, juce::Random* random = nullptr)
    {
        juce::OwnedArray<SongItem> items;
        for (int i = 0; i < count; ++i)
        {
            const double bpm = random != nullptr ? 90.0 + random->nextInt (60) : 120.0 + i;
            const int bars = random != nullptr ? 24 + random->nextInt (40) : 40 + i;
            items.add (new SongItem (-1, gridRecord ("song" + juce::String (nextSongNumber++), bpm, bars)));
        }
        return library->addSongs (items);
    }

    // Posts and delivers: the document's view of a user's edit.
    void deliver() { testing_support::drainMessages (10); }

    // Stores changed settings of one mix as the views do (notifying), delivered.
    void store (int mix, const std::function<void (MixSettings&)>& change)
    {
        auto s = arrangement->getMixSettings (mix);
        change (s);
        arrangement->setMixSettings (mix, s, true);
        deliver();
    }

    // The playlist's drop of library songs, delivered; the insertion runs in its progress window.
    void addToPlaylist (int index, const juce::Array<int>& ids)
    {
        const int before = arrangement->getNumSongs();
        playlist.sendSongsAdded (playlistListType, index, ids);
        EXPECT_TRUE (testing_support::runMessageLoopUntil (
            [&] { return arrangement->getNumSongs() == before + ids.size(); }, 20000));
        deliver();
    }

    juce::String undoText()
    {
        juce::ApplicationCommandInfo info (MixSessionDocument::undoCommand);
        document->getCommandInfo (MixSessionDocument::undoCommand, info);
        return info.shortName;
    }

    juce::String redoText()
    {
        juce::ApplicationCommandInfo info (MixSessionDocument::redoCommand);
        document->getCommandInfo (MixSessionDocument::redoCommand, info);
        return info.shortName;
    }

    bool commandActive (juce::CommandID id)
    {
        juce::ApplicationCommandInfo info (id);
        document->getCommandInfo (id, info);
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }

    bool invoke (juce::CommandID id)
    {
        juce::ApplicationCommandTarget::InvocationInfo info (id);
        return document->perform (info);
    }

    bool undo() { return invoke (MixSessionDocument::undoCommand); }
    bool redo() { return invoke (MixSessionDocument::redoCommand); }

    LibraryManager* library = nullptr;
    ArrangementManager* arrangement = nullptr;
    std::unique_ptr<MixSessionDocument> document;
    ListViewActionBroadcaster playlist;
    MixControlMessageBroadcaster panel;
    AutomationMessageBroadcaster timeline;
    int nextSongNumber = 0;
};

// Every value of the model an edit can change, one line each, clip ids aside
// (a clip put back by undo is a new clip).
inline juce::String pointsText (const AutomationPath* path, bool withSelection)
{
    if (path == nullptr)
        return "none";
    juce::String s;
    for (const auto& [beat, value] : path->getPoints())
        s << juce::String (beat, 6) << ":" << juce::String (value, 9) << " ";
    if (withSelection)
        s << "sel " << path->getNumSelected();
    return s;
}

// The session writer's text of the arrangement, without the selected mix (which no step takes back).
inline juce::String sessionText()
{
    auto record = session::captureDocument ("dump");
    record.arrangement.selectedMix = -1;
    return juce::String::fromUTF8 (session::writeDocument (record).c_str());
}

// Without the view state (selected mix, selected points), what a session file
// holds; then the derived data (clip starts, scratch clips).
inline juce::String dumpModel (bool withViewState = true)
{
    auto& a = *ArrangementManager::getInstance();
    const juce::ScopedLock sl (ArrangementManager::getLock());
    juce::String s;
    const int n = a.getNumSongs();
    s << "songs " << n << " mapChanged " << (int) a.isTempoMapChanged() << "\n";
    if (withViewState)
        s << "selected " << a.getSelectedMix() << "\n";
    for (int i = 0; i < n; ++i)
    {
        s << "song " << i << " lib " << a.getSongLibraryId (i) << " '" << a.getSongTitle (i) << "' '"
          << a.getSongArtist (i) << "' start " << juce::String (a.getSongStartBeat (i), 6) << " beattime "
          << juce::String (a.getSongBeatTime (i), 6) << " bars " << a.getSongBarLineCount (i) << " vol "
          << a.getSongVolume (i) << "\n";
        for (int type = AutomationType::volume; type <= AutomationType::highFrequency; ++type)
            if (auto p = a.getAutomationPath (i, type))
                s << "  path " << type << " " << pointsText (p.get(), withViewState) << "\n";
    }
    for (int m = 0; m < a.getMix().getNumMixes(); ++m)
    {
        const auto x = a.getMixSettings (m);
        s << "mix " << m << " scratch " << x.scratchId << " " << x.scratchBars << " " << x.scratchVolume << " point "
          << x.mixPoint << " length " << x.mixLength << " cue " << x.cueAdjust << " fades " << x.fadeInType << " "
          << x.fadeOutType << " link " << (int) x.crossfadeLink << " scratch clip volume " << a.getScratchVolume (m)
          << "\n";
    }
    for (int type = AutomationType::masterTempo; type <= AutomationType::highFrequency; ++type)
        if (auto p = a.getAutomationPath (-1, type))
            s << "master " << type << " " << pointsText (p.get(), withViewState) << "\n";
    return s;
}
} // namespace edit_testing
