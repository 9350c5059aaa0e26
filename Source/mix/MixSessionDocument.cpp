/*
 * Turns edits made in the views and the song list into undoable steps on the arrangement, and
 * loads, saves and resets the session. An editing callback builds an action and gives it to
 * record, which runs it as a transaction of its own and marks the document changed. Drags need
 * several messages: the start stores a pending action and a later message completes and records
 * it. A process-wide count of modal operations blocks undo and redo while one is running. Callback
 * bodies are lambdas run by guarded, so a return inside one leaves just the lambda.
 */
#include "mix/MixSessionDocument.h"

#include "common/CommandTable.h"

#include "common/ExceptionReporting.h"
#include "library/LibraryManager.h"
#include "library/SongItem.h"
#include "mix/AddSongsAction.h"
#include "mix/ArrangementManager.h"
#include "mix/ChangeAutomationAction.h"
#include "mix/ChangeMixInfoAction.h"
#include "mix/ChangeSongInfoAction.h"
#include "mix/DeleteSongsAction.h"
#include "mix/LoadSessionFile.h"
#include "mix/MoveSongsAction.h"
#include "mix/SaveSessionFile.h"
#include "mix/ScratchVolumeAction.h"
#include "mix/ZipTask.h"
#include "timebase/AutomationPath.h"

namespace
{
constexpr const char* source = "MixSessionDocument";

// Shared by the whole process, not kept per document. The count allows modal operations to nest,
// and the flag lets isIdle answer without looking at the count.
std::atomic<int> modalOperationCount { 0 };
std::atomic<bool> idleFlag { true };

// A function-local static is built on first use, so it does not depend on the order in which
// globals are initialised.
juce::File& lastDocumentOpened()
{
    static juce::File file;
    return file;
}

ArrangementManager& arrangement() { return *ArrangementManager::getInstance(); }

const juce::String& sessionExtension()
{
    static const juce::String extension ("msf");
    return extension;
}

// Only a count of exactly 1 takes the singular; 0 gives the plural, as 2 does.
juce::String plural (int count, const char* one, const char* many) { return count == 1 ? one : many; }
} // namespace

// The extension is held without its dot, so the base class gets ".msf" as the suffix and "*.msf"
// as the file pattern.
MixSessionDocument::MixSessionDocument()
    : juce::FileBasedDocument ("." + sessionExtension(), "*." + sessionExtension(), "Load Mix Session",
                               "Save Mix Session")
{
    resetDocument();
}

MixSessionDocument::~MixSessionDocument() = default;

//==============================================================================
juce::File MixSessionDocument::getLastDocumentOpened() { return lastDocumentOpened(); }

void MixSessionDocument::setLastDocumentOpened (const juce::File& file) { lastDocumentOpened() = file; }

void MixSessionDocument::setTitle (const juce::String& newTitle)
{
    title = newTitle;
    sendChangeMessage();
}

void MixSessionDocument::clearUndoHistory()
{
    undoManager.clearUndoHistory();
}

// Touches only the document's own state: history, pending drags, file, title, version and changed
// flag. The songs stay in the arrangement; newSession removes them separately.
void MixSessionDocument::resetDocument()
{
    clearUndoHistory();
    // A drag begun in the old session must not end in the new one.
    pendingMixAction.reset();
    pendingAutomationAction.reset();
    automationChanged = false;
    setFile ({});
    setTitle ({});
    versionString = currentVersion;
    // Comes last, so that a fresh document counts as unchanged whatever the steps above did to the
    // flag.
    setChangedFlag (false);
}

// The songs are removed directly on the arrangement, not through record, so emptying a session
// leaves no undo step behind.
void MixSessionDocument::newSession()
{
    resetDocument();
    arrangement().deleteAllSongs();
    arrangement().resetMasterTrack();
}

const juce::String& MixSessionDocument::getSessionFileExtension() { return sessionExtension(); }

bool MixSessionDocument::hasSongs() const { return arrangement().getNumSongs() > 0; }

//==============================================================================
void MixSessionDocument::beginModalOperation()
{
    ++modalOperationCount;
    idleFlag = false;
}

void MixSessionDocument::endModalOperation()
{
    // Only the outermost end makes the document idle again: after two begins the first end leaves
    // the count at 1 and the flag false.
    if (--modalOperationCount == 0)
        idleFlag = true;
}

bool MixSessionDocument::isIdle() { return idleFlag; }

bool MixSessionDocument::canUndo() const { return isIdle() && undoManager.canUndo(); }

bool MixSessionDocument::canRedo() const { return isIdle() && undoManager.canRedo(); }

//==============================================================================
void MixSessionDocument::record (std::unique_ptr<juce::UndoableAction> action, const juce::String& name)
{
    // Opening a transaction for each action keeps edits apart; otherwise the manager would gather
    // consecutive ones into a single undo step.
    JUCE_ASSERT_MESSAGE_THREAD
    undoManager.beginNewTransaction();
    undoManager.perform (action.release(), name);
    changed();
}

juce::String MixSessionDocument::getLaneName (int controlType)
{
    if (controlType == AutomationType::masterTempo)
        return "Tempo";
    if (controlType == AutomationType::volume)
        return "Volume";
    // The range test relies on the EQ control types being numbered without other lanes between
    // lowGain and highFrequency. Tempo and volume were handled above, and what is left falls
    // through to "Control".
    if (controlType >= AutomationType::lowGain && controlType <= AutomationType::highFrequency)
        return "EQ";
    return "Control";
}

// Names the undo step after the first difference found, so the order of the tests decides: if both
// the crossfade link and the mix length differ, the step is called "Crossfade Link Change". Fade
// types are not compared, so a change in them alone gives "Mix Edit".
juce::String MixSessionDocument::getMixEditName (const MixSettings& stored, const MixSettings& edited)
{
    if (stored.crossfadeLink != edited.crossfadeLink)
        return "Crossfade Link Change";
    if (stored.cueAdjust != edited.cueAdjust)
        return "Cue Adjust Change";
    if (stored.mixLength != edited.mixLength)
        return "Mix Length Change";
    if (stored.mixPoint != edited.mixPoint)
        return "Mix Point Change";
    if (stored.scratchId != edited.scratchId || stored.scratchBars != edited.scratchBars
        || stored.scratchVolume != edited.scratchVolume)
        return "Scratch Change";
    return "Mix Edit";
}

//==============================================================================
void MixSessionDocument::songsAddedToList (int listType, int insertIndex, const juce::Array<int>& libraryIds)
{
    guarded (source, __LINE__, [&] {
        const ScopedModalOperation operation;
        if (listType != playlistListType)
            return;

        juce::OwnedArray<SongItem> copies;
        auto* library = LibraryManager::getInstance();
        for (int id : libraryIds)
            // A song removed from the library meanwhile has no copy: it is left out.
            if (auto copy = library->getSongCopy (id))
                copies.add (copy.release());
        if (copies.isEmpty())
            return;

        // Taken before the move, because the array is handed over to the action and the name still
        // needs the count.
        const int count = copies.size();
        record (std::make_unique<AddSongsAction> (insertIndex, std::move (copies)),
                plural (count, "Song Added", "Songs Added"));
    });
}

void MixSessionDocument::songsMovedInList (int listType, const juce::Array<int>& newOrder)
{
    guarded (source, __LINE__, [&] {
        // Only a true reordering of the playlist can be taken back.
        if (listType == playlistListType && MoveSongsAction::isPermutation (newOrder, arrangement().getNumSongs()))
            record (std::make_unique<MoveSongsAction> (newOrder), "Songs Moved");
        changed();
    });
}

void MixSessionDocument::songsRemovedFromList (int listType, const juce::Array<int>& rows)
{
    guarded (source, __LINE__, [&] {
        if (listType == playlistListType)
        {
            auto action = std::make_unique<DeleteSongsAction> (rows);
            if (! action->getRows().isEmpty())
            {
                // Read while the action is still owned here; once it is moved into record its rows
                // can no longer be asked for. The count is of the rows the action kept, not those
                // passed in.
                const int count = action->getRows().size();
                record (std::move (action), plural (count, "Song Deleted", "Songs Deleted"));
            }
        }
        changed();
    });
}

void MixSessionDocument::copyTemposRequested (int listType, const juce::Array<int>& rows)
{
    guarded (source, __LINE__, [&] {
        if (listType == playlistListType)
            record (std::make_unique<ChangeAutomationAction> (rows, ChangeAutomationAction::copySongTempos),
                    plural (rows.size(), "Copy Song Tempo", "Copy Song Tempos"));
        changed();
    });
}

//==============================================================================
void MixSessionDocument::mixSelected (int senderId, int previousMix, int newMix)
{
    guarded (source, __LINE__, [&] {
        arrangement().setSelectedMix (senderId, previousMix, newMix);
        changed();
    });
}

void MixSessionDocument::mixEdited (int, int mix, const MixSettings& newSettings)
{
    guarded (source, __LINE__, [&] {
        // The name has to be worked out before record runs the action, as it compares the new
        // settings with those still stored.
        const auto name = getMixEditName (arrangement().getMixSettings (mix), newSettings);
        record (std::make_unique<ChangeMixInfoAction> (mix, newSettings, false), name);
    });
}

void MixSessionDocument::mixDragStarted (int, int mix)
{
    // Nothing is recorded yet: the action waits for mixDragged to supply the new settings. A new
    // start replaces an action still pending.
    guarded (source, __LINE__, [&] { pendingMixAction = std::make_unique<ChangeMixInfoAction> (mix); });
}

// The mix index in the message is ignored, because the action made at the drag's start already
// fixes which mix is changed.
void MixSessionDocument::mixDragged (int, int, const MixSettings& newSettings)
{
    guarded (source, __LINE__, [&] {
        // A second drag message without a new start finds nothing pending.
        if (pendingMixAction == nullptr)
            return;
        pendingMixAction->setNewSettings (newSettings);
        record (std::move (pendingMixAction), "Mix Drag");
    });
}

void MixSessionDocument::scratchVolumeChanged (int, int mix, float oldVolume, float newVolume)
{
    guarded (source, __LINE__, [&] {
        record (std::make_unique<ScratchVolumeAction> (mix, oldVolume, newVolume), "Scratch Volume Change");
    });
}

void MixSessionDocument::fadeTypeChanged (int, int mix, bool fadeOut, int crossfadeType)
{
    guarded (source, __LINE__, [&] {
        // The message carries just one fade type, so the edit starts from the full stored settings
        // and leaves their other fields as they are.
        auto settings = arrangement().getMixSettings (mix);
        juce::String name;
        if (settings.crossfadeLink)
        {
            // Linked fades stay equal whichever side was changed: choosing type 2 for the fade in
            // sets both to 2, and fadeOut is not looked at.
            settings.fadeInType = settings.fadeOutType = crossfadeType;
            name = "Crossfades Change";
        }
        else if (fadeOut)
        {
            settings.fadeOutType = crossfadeType;
            name = "Fade Out Change";
        }
        else
        {
            settings.fadeInType = crossfadeType;
            name = "Fade In Change";
        }
        record (std::make_unique<ChangeMixInfoAction> (mix, settings, true), name);
    });
}

//==============================================================================
void MixSessionDocument::recordAutomation (std::unique_ptr<ChangeAutomationAction> action, const juce::String& name)
{
    // A lane without a path: a step would do nothing and, undone, fail and wipe the history.
    if (action->hasPath())
        record (std::move (action), name);
}

void MixSessionDocument::automationEditStarted (int songIndex, int controlType, double, double)
{
    guarded (source, __LINE__, [&] {
        // Cleared at the start, so that movement from an earlier drag cannot make a plain click
        // count as a change.
        automationChanged = false;
        pendingAutomationAction
            = std::make_unique<ChangeAutomationAction> (songIndex, controlType, ChangeAutomationAction::drag);
    });
}

void MixSessionDocument::automationPointsDragged (int, int, double, double, double, double)
{
    // Only notes that something moved; the points and values in the message are not used here, and
    // the step is recorded when the drag ends.
    guarded (source, __LINE__, [&] { automationChanged = true; });
}

void MixSessionDocument::automationDragEnded (int, int controlType)
{
    guarded (source, __LINE__, [&] {
        // A click without a drag leaves no step.
        if (automationChanged && pendingAutomationAction != nullptr)
            recordAutomation (std::move (pendingAutomationAction), getLaneName (controlType) + " Drag");
        // Runs on both paths: it drops the action of a click without movement and does nothing
        // after the action was moved out.
        pendingAutomationAction.reset();
        automationChanged = false;
    });
}

void MixSessionDocument::automationSelectionDeleted (int songIndex, int controlType)
{
    guarded (source, __LINE__, [&] {
        recordAutomation (std::make_unique<ChangeAutomationAction> (songIndex, controlType,
                                                                    ChangeAutomationAction::deleteSelection),
                getLaneName (controlType) + " Selection Deleted");
    });
}

void MixSessionDocument::automationPointAdded (int songIndex, int controlType, double beat, double value)
{
    guarded (source, __LINE__, [&] {
        recordAutomation (std::make_unique<ChangeAutomationAction> (songIndex, controlType,
                                                                    ChangeAutomationAction::addPoint, beat, value),
                getLaneName (controlType) + " Point Added");
    });
}

void MixSessionDocument::automationPointChanged (int songIndex, int controlType, double beat, double value)
{
    guarded (source, __LINE__, [&] {
        recordAutomation (std::make_unique<ChangeAutomationAction> (songIndex, controlType,
                                                                    ChangeAutomationAction::changePoint, beat, value),
                getLaneName (controlType) + " Point Changed");
    });
}

void MixSessionDocument::automationDefaultRestored (int songIndex, int controlType)
{
    guarded (source, __LINE__, [&] {
        // For the tempo lane this swaps the automatic and the edited map.
        const auto name = controlType == AutomationType::masterTempo
                              ? juce::String ("Tempo Changed")
                              : getLaneName (controlType) + " Default Restored";
        recordAutomation (std::make_unique<ChangeAutomationAction> (songIndex, controlType,
                                                                    ChangeAutomationAction::restoreDefault),
                          name);
    });
}

void MixSessionDocument::copySongTempo (int songIndex)
{
    guarded (source, __LINE__, [&] {
        record (std::make_unique<ChangeAutomationAction> (juce::Array<int> { songIndex },
                                                          ChangeAutomationAction::copySongTempos),
                "Copy Song Tempo");
    });
}

//==============================================================================
void MixSessionDocument::songInformationChanged (int fromPlaylist, int songIndex, bool applyToOtherList, SongItem* item)
{
    guarded (source, __LINE__, [&] {
        if (item == nullptr)
            return;
        juce::Array<int> targets;
        // A playlist edit changes just the clip at songIndex. Otherwise songIndex is ignored and
        // the clips sharing the item's library id are changed, if the caller asked for that; with
        // neither, the list stays empty and nothing is recorded.
        if (fromPlaylist == 1)
            targets.add (songIndex);
        else if (applyToOtherList)
            arrangement().findSongsByLibraryId (item->getId(), targets);

        for (int index : targets)
        {
            // Each action owns its own copy of the item, since the caller keeps the original. Each
            // clip also becomes a separate step, so an edit reaching 3 clips takes 3 undos to take
            // back.
            auto action = std::make_unique<ChangeSongInfoAction> (index, std::make_unique<SongItem> (*item));
            // A clip gone meanwhile has nothing to replace.
            if (action->hasOldSong())
                record (std::move (action), "Song Edit");
        }
    });
}

//==============================================================================
void MixSessionDocument::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.add (undoCommand, redoCommand);
}

void MixSessionDocument::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    if (commandID == undoCommand)
    {
        // The description is the name given to record, so the menu can show which edit would be
        // undone.
        CommandTable::describe (commandID, result, undoManager.getUndoDescription());
        result.setActive (canUndo());
    }
    else if (commandID == redoCommand)
    {
        CommandTable::describe (commandID, result, undoManager.getRedoDescription());
        result.setActive (canRedo());
    }
}

bool MixSessionDocument::perform (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    // False tells the command system that this target did not handle the command, so another
    // target may be tried.
    if (info.commandID != undoCommand && info.commandID != redoCommand)
        return false;
    // Taken, but nothing happens while a modal operation runs.
    if (! isIdle())
        return true;

    guarded (source, __LINE__, [&] {
        const ScopedModalOperation operation;
        const bool done = info.commandID == undoCommand ? undoManager.undo() : undoManager.redo();
        // Undoing also counts as a change to the document, even when it leads back to the state
        // last saved.
        if (done)
            changed();
    });
    return true;
}

//==============================================================================
juce::Result MixSessionDocument::loadDocument (const juce::File& file)
{
    LoadSessionFile task (file, *this);
    task.runThread (juce::Thread::Priority::normal);
    // Read after runThread has returned; an empty text means success. On failure the title stays
    // as it was and no missing-file alerts are shown.
    const auto error = task.getError();
    if (error.isNotEmpty())
        return juce::Result::fail (error);

    // The title is the bare file name: "Friday.msf" gives "Friday".
    setTitle (file.getFileNameWithoutExtension());
    arrangement().showMissingFileAlerts();
    return juce::Result::ok();
}

juce::Result MixSessionDocument::saveDocument (const juce::File& file)
{
    SaveSessionFile task (file, *this);
    task.runThread (juce::Thread::Priority::normal);
    const auto error = task.getError();
    if (error.isNotEmpty())
        return juce::Result::fail (error);

    // Only now: a failed save must not leave the caption naming a file that was never written.
    setTitle (file.getFileNameWithoutExtension());
    return juce::Result::ok();
}

void MixSessionDocument::collectAndZip (const juce::File& zipFile)
{
    ZipTask::collectAndZip (zipFile, *this);
}
