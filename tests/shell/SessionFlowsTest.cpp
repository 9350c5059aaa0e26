/*
 * Runs the main window's session flows (quit, close, open, save, zip, preferences) with scripted
 * answers in place of real questions and choosers. Tests queue the answers in `dialogs` before the
 * call and then read back the questions, file requests and alerts it recorded, along with the
 * document's title, changed flag and song count. A chooser without a queued answer counts as
 * cancelled. The recorded lists grow through a test, so counts and indexes depend on the order of
 * steps. Window titles and menu states follow through the message loop, which has to run before
 * they are checked.
 */
#include "common/AppFolders.h"
#include "online/WebPortalWindow.h"
#include "shell/BrevandApplication.h"
#include "shell/UpdateChecker.h"
#include "shell/MainWindowTestSupport.h"
#include "support/CommandFixtures.h"
#include "support/MainPanesAccess.h"

using main_window_testing::MainWindowTest;


namespace
{
// Answers to the save question as the tests queue them: 0 goes on to write, 1 drops the changes, 2
// stops the whole action.
constexpr int save = 0, discard = 1, cancel = 2;
} // namespace

TEST_F (MainWindowTest, QuitWithoutChangesQuitsWithoutAQuestion)
{
    EXPECT_EQ (window->getName(), "Quillmoor Torvo!") << "a new window is titled by the application";
    // The fixture counts the quit instead of ending the test process, which is why one test can
    // quit several times.
    window->quit();
    EXPECT_EQ (quits, 1);
    EXPECT_TRUE (dialogs->questions.empty());
}

// Four answers on one window, in order: cancel, a save that fails, a save that works, discard. The
// quit count goes 0, 0, 1, 2.
TEST_F (MainWindowTest, QuitAnswers)
{
    makeUnsavedChange();
    testing_support::FixtureFolder folder;

    // Cancel keeps everything.
    dialogs->questionAnswers = { cancel };
    window->quit();
    EXPECT_EQ (quits, 0);
    ASSERT_EQ (dialogs->questions.size(), 1u);
    EXPECT_EQ (dialogs->questions[0].title, "Closing document...");
    EXPECT_EQ (dialogs->questions[0].message, "Do you want to save the changes to \"Untitled\"?");
    EXPECT_TRUE (sessionDocument().hasChangedSinceSaved());

    // A failed write is no save: the application stays, the edits stay.
    const auto blocker = folder.file ("a file");
    // An ordinary file stands where the target's folder should be, so "a file/mix.msf" can't be
    // created. Unlike a missing write permission, this fails for root as well.
    blocker.replaceWithText ("x");
    dialogs->questionAnswers = { save };
    dialogs->fileAnswers = { { blocker.getChildFile ("mix.msf") } };
    window->quit();
    EXPECT_EQ (quits, 0);
    ASSERT_EQ (dialogs->alerts.size(), 1u);
    EXPECT_EQ (dialogs->alerts[0].title, "Error writing to file...");
    EXPECT_TRUE (sessionDocument().hasChangedSinceSaved());
    EXPECT_EQ (arrangement->getNumSongs(), 1);

    // Saved under a chosen name without extension: written, named, quit.
    dialogs->questionAnswers = { save };
    dialogs->fileAnswers = { { folder.file ("My Mix") } };
    window->quit();
    EXPECT_EQ (quits, 1);
    // The failed save made the first request and this one the second; the cancelled question made
    // none.
    ASSERT_EQ (dialogs->fileRequests.size(), 2u);
    EXPECT_EQ (dialogs->fileRequests[1].title, "Save Mix Session");
    EXPECT_EQ (dialogs->fileRequests[1].patterns, "*.msf");
    EXPECT_TRUE (dialogs->fileRequests[1].forSaving);
    // The missing extension is added: "My Mix" is written as "My Mix.msf", while the window title
    // shows the name without it.
    EXPECT_TRUE (folder.file ("My Mix.msf").existsAsFile());
    EXPECT_FALSE (sessionDocument().hasChangedSinceSaved());
    deliver(); // the title follows by change message
    EXPECT_EQ (window->getName(), "Quillmoor Torvo! - My Mix");

    // Discard quits without writing.
    makeUnsavedChange();
    dialogs->questionAnswers = { discard };
    window->quit();
    EXPECT_EQ (quits, 2);
    // Still the two requests from the saves above: discarding opens no chooser.
    EXPECT_EQ (dialogs->fileRequests.size(), 2u);
}

TEST_F (MainWindowTest, CloseAfterAFailedWriteKeepsTheSession)
{
    makeUnsavedChange();
    testing_support::FixtureFolder folder;
    folder.file ("f").replaceWithText ("x");
    dialogs->questionAnswers = { save };
    dialogs->fileAnswers = { { folder.file ("f").getChildFile ("s.msf") } };
    // The false result tells the caller not to go on, since the only copy of the edits is still in
    // memory.
    EXPECT_FALSE (window->closeSession());
    EXPECT_EQ (arrangement->getNumSongs(), 1);
    EXPECT_TRUE (sessionDocument().hasChangedSinceSaved());
}

TEST_F (MainWindowTest, OpenCancelledAtTheQuestionShowsNoChooser)
{
    makeUnsavedChange();
    dialogs->questionAnswers = { cancel };
    // True means that the command was handled, even though the user cancelled it.
    EXPECT_TRUE (performOn (*window, AppCommands::openSession));
    EXPECT_EQ (dialogs->questions.size(), 1u);
    EXPECT_TRUE (dialogs->fileRequests.empty());
    EXPECT_EQ (arrangement->getNumSongs(), 1);
}

TEST_F (MainWindowTest, OpenWithACancelledChooserLeavesAnUntitledSession)
{
    testing_support::FixtureFolder folder;
    makeUnsavedChange();
    // Saved first, so that opening has nothing to ask about and goes straight to the chooser.
    ASSERT_TRUE (window->saveSessionTo (folder.file ("old.msf")));
    ASSERT_EQ (sessionDocument().getDocumentTitle(), "old");

    // The old session is closed before the chooser appears, so cancelling there does not bring it
    // back: the title, file and songs are gone, but "old.msf" stays on disk.
    EXPECT_TRUE (performOn (*window, AppCommands::openSession));
    ASSERT_EQ (dialogs->fileRequests.size(), 1u);
    EXPECT_EQ (dialogs->fileRequests[0].title, "Load Mix Session");
    EXPECT_FALSE (dialogs->fileRequests[0].forSaving);
    deliver();
    EXPECT_EQ (sessionDocument().getDocumentTitle(), "");
    EXPECT_EQ (sessionDocument().getFile(), juce::File());
    EXPECT_FALSE (sessionDocument().hasChangedSinceSaved());
    EXPECT_EQ (arrangement->getNumSongs(), 0);
    EXPECT_EQ (window->getName(), "Quillmoor Torvo!");

    // Chosen: loaded, its folder remembered.
    dialogs->fileAnswers = { { folder.file ("old.msf") } };
    EXPECT_TRUE (performOn (*window, AppCommands::openSession));
    // The count was 0 after the cancelled chooser, so this one song comes from the file.
    EXPECT_EQ (arrangement->getNumSongs(), 1);
    EXPECT_EQ (Settings::getLastSessionDirectory(), folder.getFolder().getFullPathName());
}

TEST_F (MainWindowTest, ZipProposesUntitledOnTheDesktopAndForcesTheZipExtension)
{
    testing_support::FixtureFolder folder;
    makeUnsavedChange();
    // A wrong extension is replaced and not kept in front: "mix.rar" gives "mix.zip".
    dialogs->fileAnswers = { { folder.file ("mix.rar") } };
    window->collectSessionAndZip();
    ASSERT_EQ (dialogs->fileRequests.size(), 1u);
    const auto& request = dialogs->fileRequests[0];
    EXPECT_EQ (request.title, "Choose where to save zip file.");
    EXPECT_EQ (request.initialLocation, AppFolders::desktopFolder().getChildFile ("Untitled.zip"));
    EXPECT_EQ (request.patterns, "*.zip");
    EXPECT_TRUE (request.forSaving);
    EXPECT_TRUE (folder.file ("mix.zip").existsAsFile());
    EXPECT_FALSE (folder.file ("mix.rar").exists());
    EXPECT_EQ (Settings::getLastSessionDirectory(), "") << "the zip stores no setting";
}

TEST_F (MainWindowTest, UnsavedWorkTakesTheFirstFreeNumber)
{
    const auto docs = AppFolders::documentsFolder();
    // Each call writes its file and so takes the name for the next one. The first has no number,
    // the second gets (2), and earlier work is never overwritten. No unsaved change is needed for
    // the write.
    EXPECT_EQ (window->saveUnsavedWork(), docs.getChildFile ("UnsavedWork.msf"));
    EXPECT_EQ (window->saveUnsavedWork(), docs.getChildFile ("UnsavedWork(2).msf"));
    EXPECT_EQ (window->saveUnsavedWork(), docs.getChildFile ("UnsavedWork(3).msf"));
    for (auto name : { "UnsavedWork.msf", "UnsavedWork(2).msf", "UnsavedWork(3).msf" })
        EXPECT_TRUE (docs.getChildFile (name).existsAsFile()) << name;
    EXPECT_TRUE (dialogs->alerts.empty());
}

TEST_F (MainWindowTest, CtrlSOnTheActiveWindowSavesThroughTheChooser)
{
    testing_support::FixtureFolder folder;
    makeUnsavedChange();
    dialogs->fileAnswers = { { folder.file ("keyed.msf") } };
    // Keyboard focus can only be taken in an active window, so the order is activate, focus, key.
    ASSERT_TRUE (main_window_testing::waitUntilActive (*window));
    mainComponent().grabKeyboardFocus();
    // The key enters through the peer as a real one would, passing the window's own key handling.
    // commandModifier is Ctrl on Linux and Windows.
    ASSERT_TRUE (window->getPeer()->handleKeyPress (juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return folder.file ("keyed.msf").existsAsFile(); }));
    EXPECT_FALSE (sessionDocument().hasChangedSinceSaved());
}

TEST_F (MainWindowTest, AnOpenRequestDuringPreferencesIsIgnored)
{
    testing_support::FixtureFolder folder;
    makeUnsavedChange();
    const auto session = folder.file ("with one song.msf");
    ASSERT_TRUE (window->saveSessionTo (session));
    // Emptied so that the count can tell: 0 songs means the request was ignored, 1 that it was
    // carried out.
    mainComponent().resetSession();
    ASSERT_EQ (arrangement->getNumSongs(), 0);

    // -1 can't be a song count, so a timer that never fired is not mistaken for an ignored
    // request.
    int songsDuringDialog = -1;
    // Capturing by reference works because showPreferences() blocks, and this callback is what
    // ends it. Without exitModalState the test would hang there.
    juce::Timer::callAfterDelay (300, [&] {
        // Quoted because the path holds spaces and is read as a command line.
        window->openCommandLineFiles (juce::String (session.getFullPathName()).quoted());
        songsDuringDialog = arrangement->getNumSongs();
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);
    });
    window->showPreferences();
    EXPECT_EQ (songsDuringDialog, 0);
    EXPECT_TRUE (dialogs->questions.empty());

    // The same request once the dialog is closed opens the session.
    window->openCommandLineFiles (juce::String (session.getFullPathName()).quoted());
    EXPECT_EQ (arrangement->getNumSongs(), 1);
    EXPECT_EQ (sessionDocument().getDocumentTitle(), "with one song");
}

TEST_F (MainWindowTest, WhileAnotherWindowIsActiveTheMenuBarAndCommandsAreOffAndTheFatalPathStillSaves)
{
    ASSERT_TRUE (isMainMenuEnabled());
    window->showLessons();
    auto* lessons = testing_support::lessonsWindowOf (*window);
    ASSERT_NE (lessons, nullptr);
    EXPECT_TRUE (lessons->isVisible());
    // The lessons window opens centred over the main window, at the fixed size checked below.
    EXPECT_EQ (lessons->getBounds().getCentre(), window->getBounds().getCentre());
    EXPECT_EQ (lessons->getWidth(), 800);
    EXPECT_EQ (lessons->getHeight(), 670);
    EXPECT_EQ (lessons->getShownPage(), WebPortalWindow::getOpeningPage());

    ASSERT_TRUE (main_window_testing::waitUntilActive (*lessons)) << "the lessons window never became active";
    // The menu bar reacts to the change of active window with a delay, so it is waited for and not
    // read at once.
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return ! isMainMenuEnabled(); }));
    EXPECT_FALSE (isActive (describe (*window, AppCommands::saveSession)));
    // Even the command for the fatal path is off here, so an emergency save that relied on it
    // would do nothing.
    EXPECT_FALSE (isActive (describe (*window, AppCommands::forceQuitOnError)));

    // The fatal path does not go through the (disabled) command: the session is saved anyway.
    makeUnsavedChange();
    // Called directly while the lessons window is still the active one, the state in which the
    // command is refused.
    BrevandApplication::forceQuitOnError();
    EXPECT_TRUE (AppFolders::documentsFolder().getChildFile ("UnsavedWork.msf").existsAsFile());

    // Being switched off is not final: the menu bar and the save command come back with the main
    // window's activation.
    ASSERT_TRUE (main_window_testing::waitUntilActive (*window));
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return isMainMenuEnabled(); }));
    EXPECT_TRUE (isActive (describe (*window, AppCommands::saveSession)));
}
