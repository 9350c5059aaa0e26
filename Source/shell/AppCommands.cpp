/*
 * Creates the command manager on demand, sends commands through it and builds the menus from
 * command ids. The send helpers and getMenu() use the manager only if it exists: without it a send
 * returns false and a menu comes back empty. So getInstance() has to run first, and after
 * deleteInstance() they do nothing instead of making a new one.
 */
#include "shell/AppCommands.h"

#include "common/CommandTable.h"
#include "common/LazySingleton.h"

namespace AppCommands
{
namespace
{
// A function-local static is made on first use, so callers in other static initialisers find it
// ready.
juce::CriticalSection& managerLock()
{
    static juce::CriticalSection lock;
    return lock;
}

LazySingleton<Manager>& managerSlot()
{
    static LazySingleton<Manager> slot;
    return slot;
}

// The key code carries the item number, as InvocationInfo has no field for an argument, so the
// target has to read it from there.
bool invokeWithItem (juce::CommandID id, int item)
{
    auto* manager = Manager::getInstanceWithoutCreating();
    if (manager == nullptr)
        return false;
    juce::ApplicationCommandTarget::InvocationInfo info (id);
    info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::direct;
    info.keyPress = juce::KeyPress (item);
    // With true the target is looked up now but the command runs later, from the message queue.
    return manager->invoke (info, true);
}

bool invokeDirectly (juce::CommandID id, bool asynchronously)
{
    auto* manager = Manager::getInstanceWithoutCreating();
    return manager != nullptr && manager->invokeDirectly (id, asynchronously);
}
} // namespace

Manager* Manager::getInstance()
{
    return managerSlot().getOrCreate (managerLock(), [] { return new Manager(); });
}

Manager* Manager::getInstanceWithoutCreating()
{
    return managerSlot().get();
}

void Manager::deleteInstance()
{
    managerSlot().destroy (managerLock());
}

void describe (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    CommandTable::describe (id, info, {});
}

bool invokeShowLibrarySongInfo (int libraryId) { return invokeWithItem (showLibrarySongInfo, libraryId); }
bool invokeShowMixVaultSongInfo (int libraryId) { return invokeWithItem (showMixVaultSongInfo, libraryId); }
bool invokeShowPlaylistSongInfo (int index) { return invokeWithItem (showPlaylistSongInfo, index); }
bool invokeBrowseForPlaylistSong (int index) { return invokeWithItem (browseForPlaylistSong, index); }
bool invokeScrollToSong (int index) { return invokeWithItem (scrollToSong, index); }
bool invokeBrowseForLibrarySong (int libraryId) { return invokeWithItem (browseForLibrarySong, libraryId); }
bool invokeCustomizeScratchFx (int transitionIndex) { return invokeWithItem (customizeScratchFx, transitionIndex); }
bool invokeStartMixPlayback() { return invokeDirectly (startMixPlayback, true); }
bool invokeStopAllPlayback() { return invokeDirectly (stopAllPlayback, true); }

bool invokeQuitOnError (bool asynchronously)
{
    // The flag picks the command as well as the timing: true posts 8193, false runs 8194 here.
    return invokeDirectly (asynchronously ? quitOnError : forceQuitOnError, asynchronously);
}

// A name's place here is the index getMenu() switches on.
juce::StringArray getMenuBarNames()
{
    return { "File", "Edit", "View", "Help" };
}

juce::PopupMenu getMenu (int index)
{
    juce::PopupMenu menu;
    auto* manager = Manager::getInstanceWithoutCreating();
    if (manager == nullptr)
        return menu;
    // 0 can mark a separator because the command ids start at 8192. addCommandItem() takes the
    // text and state from the manager and adds nothing for an unregistered id.
    const auto add = [&] (juce::PopupMenu& m, std::initializer_list<int> ids) {
        for (int id : ids)
        {
            if (id == 0)
                m.addSeparator();
            else
                m.addCommandItem (manager, id);
        }
    };

    switch (index)
    {
        case -1:
            add (menu, { showAbout, 0, showPreferences, 0, checkForUpdates });
            break;
        case 0:
            add (menu, { openSession, closeSession, saveSession, saveSessionAs, 0, addSongs, refreshLibrary,
                         deleteOfflineSongs, 0, recordMix, collectSessionAndZip, 0, quit });
            break;
        case 1:
            add (menu, { undo, redo, 0, showPreferences });
            break;
        case 2:
            add (menu, { toggleMasterTrack, toggleTooltips });
            break;
        case 3:
        {
            juce::PopupMenu manual;
            add (manual, { openUserManual, 0, manualEnglish, manualSpanish, manualFrench });
            // Added in two calls so that the manual submenu lands between the lessons and the
            // rest.
            add (menu, { showLessons });
            menu.addSubMenu ("User's Manual", manual);
            add (menu, { showWhatsNew, viewReadme, 0, checkForUpdates, showAbout });
            break;
        }
        default:
            break;
    }
    return menu;
}
} // namespace AppCommands
