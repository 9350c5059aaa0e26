/*
 * Pins down the application's commands: their ids, texts, categories, default keys and the target
 * that performs each one, then the menus built from them. A table of expected rows is compared
 * with what the window and the main component describe, and with the target the command manager
 * finds from the focused component. Further tests change the model and settings, or open the
 * preferences dialog, and look at which commands are then active or ticked. The last one replaces
 * the manager's first target with a recorder to see what a target receives.
 */
#include "common/CommandTable.h"
#include "shell/ApplicationView.h"
#include "shell/MainWindowTestSupport.h"

using main_window_testing::MainWindowTest;

namespace
{
// One row of the expected command table. The id identifies the row, since texts repeat: 8195 and
// 8210 are both \"Open...\".
struct Expected
{
    int id;
    const char* text;
    const char* category;
    int key; // 0: none
    // Read only when key is not 0.
    int modifiers;
    CommandTable::Target target;
};

// The platform's main shortcut modifier: Ctrl on Linux and Windows, Command on macOS.
constexpr int cmd = juce::ModifierKeys::commandModifier;
using T = CommandTable::Target;

// Holds only commands of the window and the main component. Undo, 8202, is left out because the
// document performs it and its text varies with the action to undo; it is checked separately. A
// new command of either target needs a row here to be covered.
const Expected expectedRows[] = {
    { 8192, "Quit", "General", 'q', cmd, T::mainWindow },
    { 8193, "Quit on Error", "General", 0, 0, T::mainWindow },
    { 8194, "Force Quit on Error NOW", "General", 0, 0, T::mainWindow },
    { 8195, "Open...", "General", 'o', cmd, T::mainWindow },
    { 8196, "Save", "General", 's', cmd, T::mainWindow },
    { 8197, "Save As...", "General", 's', cmd | juce::ModifierKeys::shiftModifier, T::mainWindow },
    { 8198, "Collect Session and Zip...", "General", 0, 0, T::mainWindow },
    { 8199, "Close", "General", 'w', cmd, T::mainWindow },
    { 8200, "Add Songs to Library...", "General", 0, 0, T::mainComponent },
    { 8201, "Record Mix to File...", "General", 0, 0, T::mainComponent },
    { 8204, "Quillmoor Lessons...", "General", 0, 0, T::mainWindow },
    { 8205, "Preferences...", "General", ',', cmd, T::mainWindow },
    { 8207, "About Quillmoor Torvo!", "General", 0, 0, T::mainWindow },
    { 8208, "Check for Updates...", "General", 0, 0, T::mainWindow },
    { 8209, "Customize Scratch FX...", "Mix Control", 0, 0, T::mainComponent },
    { 8210, "Open...", "General", 0, 0, T::mainWindow },
    { 8211, "English", "General", 0, 0, T::mainWindow },
    { 8212, "Spanish", "General", 0, 0, T::mainWindow },
    { 8213, "French", "General", 0, 0, T::mainWindow },
    { 8214, "Stop All Playback", "Transport Control", 0, 0, T::mainComponent },
    { 8215, "Start Mix Playback", "Transport Control", 0, 0, T::mainComponent },
    { 8216, "View Readme...", "General", 0, 0, T::mainWindow },
    { 8218, "What's New in Version 1.2...", "General", 0, 0, T::mainWindow },
    { 8221, "Master Track", "General", 0, 0, T::mainWindow },
    { 8222, "Show Library Information...", "Song Information Window", 0, 0, T::mainComponent },
    { 8223, "Show Mix-Vault Information...", "Song Information Window", 0, 0, T::mainComponent },
    { 8224, "Show Playlist Information...", "Song Information Window", 0, 0, T::mainComponent },
    { 8225, "Show Browse and Replace Window...", "General", 0, 0, T::mainComponent },
    { 8226, "Scroll to Song", "Arrangement", 0, 0, T::mainComponent },
    { 8227, "Show Browse and Replace Window...", "General", 0, 0, T::mainComponent },
    { 8228, "Refresh Library", "General", 0, 0, T::mainComponent },
    { 8229, "Delete Offline Songs", "General", 0, 0, T::mainComponent },
    { 8230, "Tooltips", "General", 0, 0, T::mainComponent },
};

// The command ids of a menu in order, 0 for a separator, -1 for a submenu.
juce::Array<int> menuIds (const juce::PopupMenu& menu)
{
    // The order of the tests matters: a separator gives 0 and a submenu -1 whatever item id they
    // carry. The iterator does not descend, so a submenu's own entries take a second call with
    // that submenu.
    juce::Array<int> ids;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        ids.add (item.isSeparator ? 0 : item.subMenu != nullptr ? -1 : item.itemID);
    }
    return ids;
}
} // namespace

TEST (CommandTable, ShortVersionIsUpToTheLastDot)
{
    EXPECT_EQ (CommandTable::shortVersion ("1.2.24"), "1.2");
    // Without a dot there is nothing to cut, and the whole text comes back.
    EXPECT_EQ (CommandTable::shortVersion ("7"), "7");
    // The second argument is the name of the action, appended to the command's own word.
    EXPECT_EQ (CommandTable::getText (8202, "Add Songs"), "Undo Add Songs");
    EXPECT_EQ (CommandTable::getText (8217, {}), "") << "8217 names no command";
}

TEST_F (MainWindowTest, EveryCommandTextCategoryKeyAndTarget)
{
    auto* manager = AppCommands::Manager::getInstance();
    for (const auto& e : expectedRows)
    {
        SCOPED_TRACE (e.id);
        // The casts give both branches one type, and make the address comparison below one between
        // command target pointers.
        auto& target = e.target == T::mainWindow ? static_cast<juce::ApplicationCommandTarget&> (*window)
                                                 : static_cast<juce::ApplicationCommandTarget&> (mainComponent());
        const auto info = describe (target, e.id);
        EXPECT_EQ (info.shortName, e.text);
        EXPECT_EQ (info.categoryName, e.category);
        // The whole list is compared, so an extra default key fails as well as a missing one. The
        // text character 0 matches any character, leaving key code and modifiers to decide.
        if (e.key == 0)
            EXPECT_TRUE (info.defaultKeypresses.isEmpty());
        else
            EXPECT_EQ (info.defaultKeypresses, juce::Array<juce::KeyPress> { juce::KeyPress (e.key, e.modifiers, 0) });

        // The target the manager finds from the main component is the row's.
        mainComponent().grabKeyboardFocus();
        juce::ApplicationCommandInfo found_info (e.id);
        // With no first target set, the manager starts at the focused component and follows the
        // chain of next targets; this is why the focus is taken first. A row of the window thus
        // passes through the main component, which must not claim it.
        auto* found = manager->getTargetForCommand (e.id, found_info);
        EXPECT_EQ (found, &target);
    }
    // Undo and redo belong to the document, past the main component and the window.
    EXPECT_FALSE (performOn (mainComponent(), AppCommands::undo));
    EXPECT_FALSE (performOn (*window, AppCommands::undo));
    juce::ApplicationCommandInfo undoInfo (AppCommands::undo);
    // Still starts from the main component, which the loop above left focused.
    EXPECT_EQ (manager->getTargetForCommand (AppCommands::undo, undoInfo), window->getDocument());
    // Indexing an empty juce::Array yields a default KeyPress, so a missing shortcut fails the
    // comparison instead of reading out of bounds.
    EXPECT_EQ (describe (*window->getDocument(), AppCommands::undo).defaultKeypresses[0],
               juce::KeyPress ('z', cmd, 0));
}

TEST_F (MainWindowTest, MenusInOrder)
{
    EXPECT_EQ (window->getMenuBarNames(), juce::StringArray ({ "File", "Edit", "View", "Help" }));
    ASSERT_NE (window->getMenuBarComponent(), nullptr) << "the window carries its own menu bar";

    using A = juce::Array<int>;
    // Index -1 lies outside the menu bar's names and gives a separate short menu.
    EXPECT_EQ (menuIds (window->getMenuForIndex (-1, {})), (A { 8207, 0, 8205, 0, 8208 }));
    EXPECT_EQ (menuIds (window->getMenuForIndex (0, "File")),
               (A { 8195, 8199, 8196, 8197, 0, 8200, 8228, 8229, 0, 8201, 8198, 0, 8192 }));
    EXPECT_EQ (menuIds (window->getMenuForIndex (1, "Edit")), (A { 8202, 8203, 0, 8205 }));
    EXPECT_EQ (menuIds (window->getMenuForIndex (2, "View")), (A { 8221, 8230 }));
    EXPECT_EQ (menuIds (window->getMenuForIndex (3, "Help")), (A { 8204, -1, 8218, 8216, 0, 8208, 8207 }));
    // One past the last of the four names, 0 to 3: the result is an empty menu.
    EXPECT_TRUE (menuIds (window->getMenuForIndex (4, {})).isEmpty());

    // Kept in a local because the iterator reads the items in place and must not outlive the menu.
    juce::PopupMenu help = window->getMenuForIndex (3, "Help");
    juce::PopupMenu::MenuItemIterator it (help);
    // The iterator starts before the first item, so two steps reach the second, the -1 in the Help
    // list above.
    it.next();
    it.next();
    EXPECT_EQ (it.getItem().text, "User's Manual");
    ASSERT_NE (it.getItem().subMenu, nullptr);
    EXPECT_EQ (menuIds (*it.getItem().subMenu), (A { 8210, 0, 8211, 8212, 8213 }));
}

TEST_F (MainWindowTest, StatesFollowTheModel)
{
    EXPECT_FALSE (isActive (describe (*window, AppCommands::collectSessionAndZip))) << "empty arrangement";
    EXPECT_FALSE (isActive (describe (mainComponent(), AppCommands::recordMix))) << "no playlist rows";
    EXPECT_TRUE (isTicked (describe (*window, AppCommands::manualEnglish)));
    EXPECT_FALSE (isTicked (describe (*window, AppCommands::manualFrench)));

    // The same command was inactive a moment ago, so its state must be worked out anew on each
    // query.
    makeUnsavedChange();
    EXPECT_TRUE (isActive (describe (*window, AppCommands::collectSessionAndZip)));

    // The ticked language changes nothing; another is ticked afterwards.
    EXPECT_TRUE (performOn (*window, AppCommands::manualFrench));
    EXPECT_EQ (Settings::getLanguage(), "French");
    EXPECT_TRUE (isTicked (describe (*window, AppCommands::manualFrench)));
    EXPECT_FALSE (isTicked (describe (*window, AppCommands::manualEnglish)));

    // Read before the toggle, so the check holds from either starting state: if it was shown, the
    // tick must now be gone.
    const bool masterVisible = ApplicationView::getInstance()->isMasterTrackVisible();
    EXPECT_TRUE (performOn (*window, AppCommands::toggleMasterTrack));
    EXPECT_NE (isTicked (describe (*window, AppCommands::toggleMasterTrack)), masterVisible);
}

TEST_F (MainWindowTest, WithPreferencesOpenTheWindowsCommandsAreOffAndCtrlSDoesNothing)
{
    makeUnsavedChange();
    // These start at values that fail the checks below. If the callback never runs, or the window
    // has no peer, the test cannot pass by default.
    bool checked = false;
    juce::StringArray stillActive;
    bool ctrlSTaken = true;
    int chooserRequests = -1;

    // Runs inside the dialog's modal loop.
    juce::Timer::callAfterDelay (300, [&] {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        for (int id : { 8192, 8193, 8194, 8195, 8196, 8197, 8198, 8199, 8204, 8205, 8207, 8208, 8210, 8211, 8212,
                        8213, 8216, 8218, 8221 })
            if (isActive (describe (*window, id)))
                stillActive.add (juce::String (id));
        // Sent through the native window's peer, the way a real key press arrives, rather than to
        // a component directly.
        if (auto* peer = window->getPeer())
            ctrlSTaken = peer->handleKeyPress (juce::KeyPress ('s', cmd, 0));
        // Lets a chooser request that was posted rather than made at once arrive before the
        // requests are counted.
        testing_support::drainMessages (50);
        chooserRequests = (int) dialogs->fileRequests.size();
        checked = true;
        if (modal != nullptr)
            modal->exitModalState (0);
    });
    // False makes the call synchronous: it returns once the callback has ended the modal state, so
    // the captured locals are still alive when the callback uses them.
    EXPECT_TRUE (AppCommands::Manager::getInstance()->invokeDirectly (AppCommands::showPreferences, false));

    ASSERT_TRUE (checked) << "the preferences dialog did not run";
    EXPECT_TRUE (stillActive.isEmpty()) << stillActive.joinIntoString (", ");
    EXPECT_FALSE (ctrlSTaken);
    EXPECT_EQ (chooserRequests, 0) << "Ctrl+S asked for a file";
    // A save that went through without asking for a file would have cleared this.
    EXPECT_TRUE (sessionDocument().hasChangedSinceSaved());
}

TEST_F (MainWindowTest, ScrollToSongIsTakenAndItemHelpersCarryTheirItem)
{
    // The dump is the reference for showing that the command reports success but leaves the model
    // as it was.
    const auto before = edit_testing::dumpModel();
    EXPECT_TRUE (performOn (mainComponent(), AppCommands::scrollToSong, 3));
    EXPECT_EQ (edit_testing::dumpModel(), before);
    EXPECT_FALSE (performOn (mainComponent(), 8217)) << "an unassigned id";
    EXPECT_FALSE (performOn (mainComponent(), AppCommands::quit)) << "the window's, not the component's";

    // A helper's item reaches the target's perform in the key code, 0 included.
    struct Recorder : public juce::ApplicationCommandTarget
    {
        juce::Array<int> keyCodes;
        // Ends the chain here, so no other target can take the command.
        juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& c) override { c.add (AppCommands::showLibrarySongInfo); }
        void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override { AppCommands::describe (id, info); }
        bool perform (const InvocationInfo& info) override
        {
            // Item 0 must arrive like any other, so the codes are stored as they come, with no
            // value treated as absent.
            keyCodes.add (info.keyPress.getKeyCode());
            return true;
        }
    } recorder;
    auto* manager = AppCommands::Manager::getInstance();
    // An explicit first target replaces the search from the focused component.
    manager->setFirstCommandTarget (&recorder);
    EXPECT_TRUE (AppCommands::invokeShowLibrarySongInfo (0));
    EXPECT_TRUE (AppCommands::invokeShowLibrarySongInfo (42));
    // The helpers' invocations are delivered through the message loop, so it has to run until both
    // have arrived.
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return recorder.keyCodes.size() == 2; }));
    // The manager keeps a plain pointer and outlives the recorder, so it must be cleared before
    // this scope ends. The checks above are non-fatal, so a failure still reaches this line.
    manager->setFirstCommandTarget (nullptr);
    EXPECT_EQ (recorder.keyCodes, (juce::Array<int> { 0, 42 }));
}
