#pragma once

#include "common/ListViewActionListener.h"
#include "library/SongInformationListener.h"
#include "mix/AutomationMessageListener.h"
#include "mix/MixControlMessageListener.h"
#include "mix/SessionFileDocument.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <memory>

class ChangeAutomationAction;
class ChangeMixInfoAction;

// The open mix session, the one document of the application. Every edit of
// the arrangement made in a view reaches it as a list action, a mix-control or
// automation message or a song information change, and becomes one named undo
// step here. It also answers the undo and redo commands and keeps the
// process-wide count of running modal operations.
//
// Message thread only, except the modal-operation count, which task threads
// read too.
class MixSessionDocument : public juce::FileBasedDocument,
                           public ListViewActionListener,
                           public MixControlMessageListener,
                           public SongInformationListener,
                           public juce::ApplicationCommandTarget,
                           public AutomationMessageListener,
                           public SessionFileDocument
{
public:
    MixSessionDocument();
    ~MixSessionDocument() override;

    //==============================================================================
    // juce::FileBasedDocument
    juce::String getDocumentTitle() override { return title; }
    juce::Result loadDocument (const juce::File& file) override;
    juce::Result saveDocument (const juce::File& file) override;
    juce::File getLastDocumentOpened() override;
    void setLastDocumentOpened (const juce::File& file) override;

    void setTitle (const juce::String& newTitle);
    const juce::String& getVersionString() const noexcept { return versionString; }
    void setVersionString (const juce::String& v) { versionString = v; }

    // SessionFileDocument: what the load, save and zip tasks see of the document.
    juce::String getSessionVersionString() const override { return versionString; }
    void setSessionVersionString (const juce::String& v) override { versionString = v; }
    juce::String getSessionTitle() const override { return title; }

    // No history, no file, no title, the current version, unchanged.
    void resetDocument();
    // A reset, then an empty arrangement with a fresh master track.
    void newSession();
    void collectAndZip (const juce::File& zipFile);
    void clearUndoHistory();

    static const juce::String& getSessionFileExtension();
    bool hasSongs() const;

    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    bool canUndo() const;
    bool canRedo() const;

    //==============================================================================
    // Modal operations: one process-wide count; idle when it is 0. Undo, redo and
    // open requests from the desktop are refused while an operation runs.
    static void beginModalOperation();
    static void endModalOperation();
    static bool isIdle();

    class ScopedModalOperation
    {
    public:
        ScopedModalOperation() { beginModalOperation(); }
        ~ScopedModalOperation() { endModalOperation(); }
        JUCE_DECLARE_NON_COPYABLE (ScopedModalOperation)
    };

    //==============================================================================
    // ListViewActionListener
    void songsAddedToList (int listType, int insertIndex, const juce::Array<int>& libraryIds) override;
    void songsMovedInList (int listType, const juce::Array<int>& newOrder) override;
    void songsRemovedFromList (int listType, const juce::Array<int>& rows) override;
    void copyTemposRequested (int listType, const juce::Array<int>& rows) override;

    // MixControlMessageListener
    void mixSelected (int senderId, int previousMix, int newMix) override;
    void mixEdited (int senderId, int mix, const MixSettings& newSettings) override;
    void mixDragStarted (int senderId, int mix) override;
    void mixDragged (int senderId, int mix, const MixSettings& newSettings) override;
    void scratchVolumeChanged (int senderId, int mix, float oldVolume, float newVolume) override;
    void fadeTypeChanged (int senderId, int mix, bool fadeOut, int crossfadeType) override;

    // AutomationMessageListener
    void automationPointsDragged (int songIndex, int controlType, double fromBeat, double fromValue, double toBeat,
                                  double toValue) override;
    void automationEditStarted (int songIndex, int controlType, double beat, double value) override;
    void automationDragEnded (int songIndex, int controlType) override;
    void automationSelectionDeleted (int songIndex, int controlType) override;
    void automationPointAdded (int songIndex, int controlType, double beat, double value) override;
    void automationPointChanged (int songIndex, int controlType, double beat, double value) override;
    void automationDefaultRestored (int songIndex, int controlType) override;
    void copySongTempo (int songIndex) override;

    // SongInformationListener
    void songInformationChanged (int fromPlaylist, int songIndex, bool applyToOtherList, SongItem* item) override;

    //==============================================================================
    // juce::ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info) override;

    // The application's command ids for Edit > Undo and Edit > Redo.
    static constexpr juce::CommandID undoCommand = 8202;
    static constexpr juce::CommandID redoCommand = 8203;

    static constexpr int maxUndoUnits = 10000;
    static constexpr int minUndoTransactions = 10;
    static constexpr const char* currentVersion = "1.2.24";

    // The word an automation step's name starts with for a control type.
    static juce::String getLaneName (int controlType);
    // The step name of a mix-panel edit: the first field that differs, in the panel's order.
    static juce::String getMixEditName (const MixSettings& stored, const MixSettings& edited);

private:
    // Performs the action as a new undo step under the name and marks the document changed.
    void record (std::unique_ptr<juce::UndoableAction> action, const juce::String& name);
    void recordAutomation (std::unique_ptr<ChangeAutomationAction> action, const juce::String& name);

    juce::String versionString { currentVersion };
    juce::UndoManager undoManager { maxUndoUnits, minUndoTransactions };
    std::unique_ptr<ChangeMixInfoAction> pendingMixAction;
    std::unique_ptr<ChangeAutomationAction> pendingAutomationAction;
    bool automationChanged = false;
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixSessionDocument)
};
