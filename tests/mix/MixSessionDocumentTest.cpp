/*
 * Drives the session document through the events its mix panel, timeline and playlist send, and
 * checks which undo steps result. A test posts an event, calls deliver() so that the document
 * handles it, then reads the name of the newest step, the length of the history or a dump of the
 * model. Clearing the history or the changed flag beforehand makes the next check depend on the
 * event under test alone. Other tests cover undo during modal operations and the limits on how
 * much history is kept.
 */
#include "mix/EditTestSupport.h"
#include "timebase/TempoMap.h"

using namespace edit_testing;

namespace
{
class SessionDocument : public SessionTest
{
protected:
    void makePlaylist (int n) { addToPlaylist (0, addLibrarySongs (n)); }
};
} // namespace

TEST_F (SessionDocument, ANewSessionIsEmptyUntitledAndUnchanged)
{
    // Songs, title and version are all set away from their new-session values first, so each
    // expectation below shows something that newSession() reset.
    makePlaylist (2);
    document->setTitle ("Party");
    document->setVersionString ("1.0.0");
    document->newSession();
    EXPECT_EQ (document->getDocumentTitle(), "");
    EXPECT_FALSE (document->getUndoManager().canUndo());
    EXPECT_EQ (document->getVersionString(), "1.2.24");
    EXPECT_FALSE (document->hasChangedSinceSaved());
    EXPECT_EQ (document->getFile(), juce::File());
    EXPECT_EQ (arrangement->getNumSongs(), 0);
    EXPECT_FALSE (document->hasSongs());
    EXPECT_EQ (MixSessionDocument::getSessionFileExtension(), "msf");
}

TEST_F (SessionDocument, AddingSongsNamesTheStepAndUndoRemovesThem)
{
    makePlaylist (2);
    // Taken with two songs in place, so undoing the third song's step must lead back here and not
    // to an empty playlist. The step name also follows the number of songs: plural for two,
    // singular for one.
    const auto before = dumpModel();
    EXPECT_EQ (undoText(), "Undo Songs Added");
    EXPECT_TRUE (document->hasChangedSinceSaved());

    addToPlaylist (1, addLibrarySongs (1));
    EXPECT_EQ (undoText(), "Undo Song Added");
    EXPECT_TRUE (undo());
    EXPECT_EQ (dumpModel(), before);
    EXPECT_EQ (redoText(), "Redo Song Added");
    EXPECT_TRUE (redo());
    EXPECT_EQ (arrangement->getNumSongs(), 3);
}

TEST_F (SessionDocument, LibraryIdsGoneMeanwhileAreSkippedAndNoneLeftRecordsNothing)
{
    makePlaylist (1);
    document->clearUndoHistory();
    const auto ids = addLibrarySongs (2);
    // The middle id is not in the library. The two others still go in, taking the playlist from 1
    // to 3 songs, and the step name counts the songs that were really added.
    playlist.sendSongsAdded (playlistListType, 1, { ids[0], 987654, ids[1] });
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return arrangement->getNumSongs() == 3; }));
    EXPECT_EQ (undoText(), "Undo Songs Added");

    // With the history empty, canUndo() staying false proves that neither of the next two messages
    // recorded a step, not even an empty one.
    document->clearUndoHistory();
    playlist.sendSongsAdded (playlistListType, 0, { 987654 });
    playlist.sendSongsAdded (libraryListType, 0, { ids[0] }); // not the playlist
    deliver();
    EXPECT_EQ (arrangement->getNumSongs(), 3);
    EXPECT_FALSE (document->getUndoManager().canUndo());
}

TEST_F (SessionDocument, MixPanelEditsAreNamedByTheirFirstChangedField)
{
    makePlaylist (3);
    struct Case
    {
        std::function<void (MixSettings&)> edit;
        const char* name;
    };
    // Where an edit touches two fields, the name follows a fixed order of fields and not the order
    // of the assignments: cue adjust and mix length both win over mix point, and crossfade link
    // wins over mix length. A fade type has no name of its own here and gives the general "Mix
    // Edit". The expression % 8 + 1 yields a different type for any start from 1 to 8, for example
    // 3 to 4 and 8 to 1.
    const std::vector<Case> cases {
        { [] (MixSettings& s) { s.mixPoint -= 1.0; }, "Mix Point Change" },
        { [] (MixSettings& s) { s.mixPoint -= 1.0; s.cueAdjust += 4; }, "Cue Adjust Change" },
        { [] (MixSettings& s) { s.mixLength = 2.0; s.mixPoint -= 1.0; }, "Mix Length Change" },
        { [] (MixSettings& s) { s.crossfadeLink = ! s.crossfadeLink; s.mixLength = 1.0; }, "Crossfade Link Change" },
        { [] (MixSettings& s) { s.scratchVolume = 0.5; }, "Scratch Change" },
        { [] (MixSettings& s) { s.fadeOutType = s.fadeOutType % 8 + 1; }, "Mix Edit" },
    };
    for (const auto& c : cases)
    {
        // Read again for each case, so the edits build on one another. That is why the two mix
        // length cases use different values, 2.0 and then 1.0: every case must really change its
        // field.
        auto s = arrangement->getMixSettings (0);
        c.edit (s);
        panel.postMixEdit (0, s);
        deliver();
        EXPECT_EQ (undoText(), juce::String ("Undo ") + c.name);
    }
}

TEST_F (SessionDocument, FadeTypeChangesFollowTheCrossfadeLink)
{
    makePlaylist (3);
    auto s = arrangement->getMixSettings (1);
    s.crossfadeLink = true;
    // Written straight to the arrangement to set up the link. The panel event that follows is what
    // has to produce the step.
    arrangement->setMixSettings (1, s, false);
    // The flag selects fade out (true) or fade in (false). With the link on it makes no
    // difference: both types become 5 in one step.
    panel.postFadeTypeChange (1, true, 5);
    deliver();
    EXPECT_EQ (undoText(), "Undo Crossfades Change");
    EXPECT_EQ (arrangement->getMixSettings (1).fadeInType, 5);
    EXPECT_EQ (arrangement->getMixSettings (1).fadeOutType, 5);

    s = arrangement->getMixSettings (1);
    s.crossfadeLink = false;
    arrangement->setMixSettings (1, s, false);
    panel.postFadeTypeChange (1, false, 2);
    deliver();
    EXPECT_EQ (undoText(), "Undo Fade In Change");
    EXPECT_EQ (arrangement->getMixSettings (1).fadeInType, 2);
    EXPECT_EQ (arrangement->getMixSettings (1).fadeOutType, 5);
    panel.postFadeTypeChange (1, true, 3);
    deliver();
    EXPECT_EQ (undoText(), "Undo Fade Out Change");

    // Takes back only the last change, so fade out returns from 3 to the 5 that the linked change
    // had left.
    undo();
    EXPECT_EQ (arrangement->getMixSettings (1).fadeOutType, 5);
}

TEST_F (SessionDocument, AMixDragIsOneStepAndASecondEndWithoutAStartIsIgnored)
{
    makePlaylist (3);
    document->clearUndoHistory();
    const auto before = dumpModel();
    auto s = arrangement->getMixSettings (0);
    s.mixPoint = 3.0;
    // The start opens the drag and the first postMixDrag() closes it as one step. The second one
    // finds no open drag; if it were applied, mix 0 would take over mix 1's settings and lose the
    // point 3.0.
    panel.postMixDragStart (0);
    panel.postMixDrag (0, s);
    panel.postMixDrag (0, arrangement->getMixSettings (1));
    deliver();
    EXPECT_EQ (undoText(), "Undo Mix Drag");
    EXPECT_EQ (document->getUndoManager().getUndoDescriptions().size(), 1);
    EXPECT_EQ (arrangement->getMixSettings (0).mixPoint, 3.0);
    undo();
    EXPECT_EQ (dumpModel(), before);
}

TEST_F (SessionDocument, AutomationStepsAreNamedAfterTheLane)
{
    makePlaylist (2);
    struct Case
    {
        std::function<void()> post;
        const char* name;
        // False for an event that must leave the history at its former length.
        bool makesStep = true;
    };
    auto& t = timeline;
    // The first argument is the song, with -1 for the master track, and the second is the lane.
    // Tempo values are log10 of the BPM, so 130 BPM is posted as about 2.114. The order matters
    // for the case without a step: its expected name is the one left on top by the case before it.
    const std::vector<Case> cases {
        { [&] { t.postPointAdded (0, 1, 8.0, 0.5); }, "Volume Point Added" },
        { [&] { t.postPointChanged (0, 1, 8.0, 0.25); }, "Volume Point Changed" },
        { [&] { t.postSelectionDeleted (1, 7); }, "EQ Selection Deleted" },
        { [&] { t.postDefaultRestored (1, 2); }, "EQ Default Restored" },
        { [&] { t.postDefaultRestored (1, 3); }, "EQ Default Restored", false }, // a lane without a path: no step
        { [&] { t.postDefaultRestored (-1, 1); }, "Volume Default Restored" },
        { [&] { t.postDefaultRestored (-1, 0); }, "Tempo Changed" },
        { [&] { t.postPointAdded (-1, 0, 12.0, std::log10 (130.0)); }, "Tempo Point Added" },
        { [&] { t.postCopySongTempo (1); }, "Copy Song Tempo" },
        { [&] { t.postPointAdded (0, -2, 1.0, 0.5); }, "Control Point Added" },
    };
    // Guards the no-step case in the table, which relies on lane 3 of song 1 having no path.
    ASSERT_EQ (arrangement->getAutomationPath (1, 3), nullptr);
    document->clearUndoHistory();
    for (const auto& c : cases)
    {
        const int before = document->getUndoManager().getUndoDescriptions().size();
        c.post();
        deliver();
        EXPECT_EQ (undoText(), juce::String ("Undo ") + c.name);
        EXPECT_EQ (document->getUndoManager().getUndoDescriptions().size(), before + (c.makesStep ? 1 : 0)) << c.name;
    }

    playlist.sendCopyTempos (playlistListType, { 0, 1 });
    deliver();
    EXPECT_EQ (undoText(), "Undo Copy Song Tempos");
}

TEST_F (SessionDocument, AClickWithoutADragLeavesNoStepADragLeavesOne)
{
    makePlaylist (2);
    document->clearUndoHistory();
    auto path = arrangement->getAutomationPath (1, AutomationType::midGain);
    ASSERT_NE (path, nullptr);
    // Added directly to the path, which records no step; the canUndo() check after the click
    // depends on that.
    path->addPoint (8.0, 0.0);
    const auto before = path->getPoints();

    // A start and an end with no drag between them is a plain click, and the opened edit must be
    // dropped without a trace.
    timeline.postEditStarted (1, AutomationType::midGain, 8.0, 0.0);
    timeline.postPointsDragEnded (1, AutomationType::midGain);
    deliver();
    EXPECT_FALSE (document->getUndoManager().canUndo());

    timeline.postEditStarted (1, AutomationType::midGain, 8.0, 0.0);
    // Delivered before the path is touched, so the state that undo returns to still has the point
    // at beat 8.
    deliver();
    AutomationPath::Selection s;
    s.addToSelection ({ 8.0, 0.0 });
    path->setSelection (s);
    // The test moves the point from beat 8 to beat 10 on the live path itself; the message posted
    // afterwards only reports that move. Undo and redo then change the points inside this same
    // path object, so the pointer stays usable.
    path->beginSelectionDrag ({ 8.0, 0.0 });
    ASSERT_TRUE (path->dragSelectedPoints (8.0, 0.0, 10.0, 0.0));
    const auto ended = path->getPoints();
    timeline.postPointsDragged (1, AutomationType::midGain, 8.0, 0.0, 10.0, 0.0);
    timeline.postPointsDragEnded (1, AutomationType::midGain);
    deliver();
    EXPECT_EQ (undoText(), "Undo EQ Drag");
    undo();
    EXPECT_EQ (path->getPoints(), before);
    redo();
    EXPECT_EQ (path->getPoints(), ended);
}

TEST_F (SessionDocument, ALibraryEditOfASongUsedTwiceMakesTwoSongEditSteps)
{
    const auto ids = addLibrarySongs (2);
    addToPlaylist (0, { ids[0], ids[1], ids[0] });
    document->clearUndoHistory();

    auto edited = library->getSongCopy (ids[0]);
    edited->setTrack ("New Title");
    // Index -1 names no clip: the edit comes from the library and applies to every clip of that
    // song. The song sits at positions 0 and 2, so two steps appear, while position 1 keeps its
    // title.
    SongInformationListener::postSongChange (*document, 0, -1, true, *edited);
    deliver();
    EXPECT_EQ (document->getUndoManager().getUndoDescriptions(), juce::StringArray ({ "Song Edit", "Song Edit" }));
    EXPECT_EQ (arrangement->getSongTitle (0), "New Title");
    EXPECT_EQ (arrangement->getSongTitle (2), "New Title");
    EXPECT_EQ (arrangement->getSongTitle (1), "song1");

    // From the playlist: that clip alone; a clip index that is gone records nothing.
    document->clearUndoHistory();
    // Of these three posts only the first may record a step: clip 1 exists, clip 9 does not in a
    // playlist of three, and the last one is not to be applied.
    SongInformationListener::postSongChange (*document, 1, 1, false, *edited);
    SongInformationListener::postSongChange (*document, 1, 9, false, *edited);
    SongInformationListener::postSongChange (*document, 0, 0, false, *edited); // library, not applied
    deliver();
    EXPECT_EQ (document->getUndoManager().getUndoDescriptions().size(), 1);
    EXPECT_EQ (arrangement->getSongTitle (1), "New Title");
}

TEST_F (SessionDocument, UndoAndRedoWaitWhileAModalOperationRuns)
{
    makePlaylist (2);
    EXPECT_TRUE (commandActive (MixSessionDocument::undoCommand));
    EXPECT_FALSE (commandActive (MixSessionDocument::redoCommand));
    {
        const MixSessionDocument::ScopedModalOperation outer;
        const MixSessionDocument::ScopedModalOperation inner;
        // Modal operations are counted, not flagged. Two scopes bring the count to 2 and this call
        // lowers it to 1, which is still busy. The begin below restores 2, so that the two scopes
        // end at exactly 0.
        MixSessionDocument::endModalOperation();
        EXPECT_FALSE (MixSessionDocument::isIdle());
        MixSessionDocument::beginModalOperation();
        EXPECT_FALSE (commandActive (MixSessionDocument::undoCommand));
        EXPECT_TRUE (undo()); // taken, nothing done
        EXPECT_EQ (arrangement->getNumSongs(), 2);
    }
    EXPECT_TRUE (MixSessionDocument::isIdle());
    EXPECT_TRUE (undo());
    EXPECT_EQ (arrangement->getNumSongs(), 0);
    EXPECT_TRUE (commandActive (MixSessionDocument::redoCommand));
    // An id the document does not know is declined, unlike undo during a modal operation, which is
    // accepted without effect.
    EXPECT_FALSE (document->perform (juce::ApplicationCommandTarget::InvocationInfo (1234)));

    juce::Array<juce::CommandID> commands;
    document->getAllCommands (commands);
    EXPECT_EQ (commands, juce::Array<juce::CommandID> ({ 8202, 8203 }));
    juce::ApplicationCommandInfo info (8202);
    document->getCommandInfo (8202, info);
    EXPECT_EQ (info.categoryName, "General");
    ASSERT_EQ (info.defaultKeypresses.size(), 1);
    EXPECT_EQ (info.defaultKeypresses[0], juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
}

TEST_F (SessionDocument, TheChangedFlagFollowsRecordedStepsSelectionsAndUndo)
{
    makePlaylist (3);
    // The flag is cleared before each group of events, because adding the songs has already raised
    // it and it would otherwise hide what the next event does.
    document->setChangedFlag (false);
    panel.postMixDragStart (0);
    timeline.postEditStarted (0, 1, 0.0, 0.0);
    timeline.postPointsDragged (0, 1, 0.0, 0.0, 0.0, 0.0);
    deliver();
    EXPECT_FALSE (document->hasChangedSinceSaved()); // a drag opened or marked changes nothing

    panel.postMixSelected (0, 1);
    deliver();
    EXPECT_TRUE (document->hasChangedSinceSaved());
    EXPECT_EQ (arrangement->getSelectedMix(), 1);

    document->setChangedFlag (false);
    playlist.sendSongsMoved (libraryListType, { 1, 0 }); // another list: no step, still changed
    deliver();
    EXPECT_TRUE (document->hasChangedSinceSaved());

    document->setChangedFlag (false);
    // Undo raises the flag as well, since the session then differs from the state that was marked
    // as saved.
    undo();
    EXPECT_TRUE (document->hasChangedSinceSaved());
}

TEST_F (SessionDocument, MovesAndDeletesFromThePlaylistAreNamedSteps)
{
    makePlaylist (4);
    const auto before = dumpModel();
    playlist.sendSongsMoved (playlistListType, { 3, 2, 1, 0 });
    deliver();
    EXPECT_EQ (undoText(), "Undo Songs Moved");
    // Position 0 occurs twice and 3 is missing, so this is no permutation of the four songs. The
    // history stays at two steps: the songs added and the first move.
    playlist.sendSongsMoved (playlistListType, { 0, 0, 1, 2 }); // not an order of the playlist
    deliver();
    EXPECT_EQ (document->getUndoManager().getUndoDescriptions().size(), 2);

    playlist.sendSongsRemoved (playlistListType, { 2 });
    deliver();
    EXPECT_EQ (undoText(), "Undo Song Deleted");
    playlist.sendSongsRemoved (playlistListType, { 0, 1 });
    deliver();
    EXPECT_EQ (undoText(), "Undo Songs Deleted");
    EXPECT_EQ (arrangement->getNumSongs(), 1);

    // Three undos take back both deletes and the move, going from 1 song to 3, to 4, and then to
    // the old order. The step that added the songs stays.
    undo();
    undo();
    undo();
    EXPECT_EQ (dumpModel(), before);
}

TEST_F (SessionDocument, HistoryKeepsTheLastTenStepsAndTrimsBeyondTheUnitLimit)
{
    makePlaylist (2);
    document->clearUndoHistory();
    auto& undoManager = document->getUndoManager();

    // Scratch volume steps count 12 units each: 10000 units hold 833 of them.
    for (int i = 0; i < 900; ++i)
        document->scratchVolumeChanged (0, 0, 1.0f, 0.5f);
    // 833 steps make 9996 units and one more would make 10008, so the oldest 67 of the 900 are
    // gone.
    EXPECT_EQ (undoManager.getUndoDescriptions().size(), 833);

    // Steps larger than the whole limit: the last ten stay.
    struct Big : public juce::UndoableAction
    {
        bool perform() override { return true; }
        bool undo() override { return true; }
        int getSizeInUnits() override { return 4000; }
    };
    for (int i = 0; i < 15; ++i)
    {
        // Without a new transaction the actions would join the current one and count as a single
        // undo step.
        undoManager.beginNewTransaction();
        undoManager.perform (new Big(), "Big");
    }
    // Ten of these steps hold 40000 units, far above the 10000 limit, so here the minimum number
    // of kept steps decides and not the size.
    EXPECT_EQ (undoManager.getUndoDescriptions().size(), 10);
}
