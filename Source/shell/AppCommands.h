#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The application's commands: their numbers, the process-wide command manager,
// the helpers other views use to trigger a command about one item, and the
// menus built from the command table (common/CommandTable.h).
namespace AppCommands
{
enum CommandIDs : juce::CommandID
{
    quit = 8192,
    quitOnError = 8193,
    forceQuitOnError = 8194,
    openSession = 8195,
    saveSession = 8196,
    saveSessionAs = 8197,
    collectSessionAndZip = 8198,
    closeSession = 8199,
    addSongs = 8200,
    recordMix = 8201,
    undo = 8202,
    redo = 8203,
    showLessons = 8204,
    showPreferences = 8205,
    showAbout = 8207,
    checkForUpdates = 8208,
    customizeScratchFx = 8209,
    openUserManual = 8210,
    manualEnglish = 8211,
    manualSpanish = 8212,
    manualFrench = 8213,
    stopAllPlayback = 8214,
    startMixPlayback = 8215,
    viewReadme = 8216,
    showWhatsNew = 8218,
    toggleMasterTrack = 8221,
    showLibrarySongInfo = 8222,
    showMixVaultSongInfo = 8223,
    showPlaylistSongInfo = 8224,
    browseForPlaylistSong = 8225,
    scrollToSong = 8226,
    browseForLibrarySong = 8227,
    refreshLibrary = 8228,
    deleteOfflineSongs = 8229,
    toggleTooltips = 8230
};

// The one command manager. Message thread only, but for creation and deletion.
class Manager : public juce::ApplicationCommandManager
{
public:
    // Made on first use; none while it is being made.
    static Manager* getInstance();
    static Manager* getInstanceWithoutCreating();
    static void deleteInstance();

private:
    Manager() = default;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Manager)
};

// Fills text, category and key from the table (the caller adds the state).
void describe (juce::CommandID id, juce::ApplicationCommandInfo& info);

// Each posts its command with the item in the key code; true when a target took it.
bool invokeShowLibrarySongInfo (int libraryId);
bool invokeShowMixVaultSongInfo (int libraryId);
bool invokeShowPlaylistSongInfo (int playlistIndex);
bool invokeBrowseForPlaylistSong (int playlistIndex);
bool invokeScrollToSong (int playlistIndex);
bool invokeBrowseForLibrarySong (int libraryId);
bool invokeCustomizeScratchFx (int transitionIndex);
bool invokeStartMixPlayback();
bool invokeStopAllPlayback();
// With true "Quit on Error" is posted; with false "Force Quit on Error NOW"
// runs before this returns.
bool invokeQuitOnError (bool asynchronously);

// The menu bar of the main window: "File", "Edit", "View", "Help".
juce::StringArray getMenuBarNames();
// Index -1 gives the items the other platform puts in its application menu;
// here they also end the Linux menus (Quit "File", Preferences "Edit",
// updates and about "Help"). Any other index gives an empty menu.
juce::PopupMenu getMenu (int index);
} // namespace AppCommands
