/*
 * Shows one song of a table in a tabbed panel and hands the user's edits on to the registered
 * listeners. showSong() turns a row into an id and fetches a copy of the song from the store
 * behind the table, and showFetchedSong() hands that copy to the mini transport and the tabs.
 * applyChanges() goes the other way: it fetches a fresh copy, lets each tab write into it and
 * posts it only if something changed. The id in currentSongId ties these steps together, while row
 * numbers are looked up again whenever they are needed. Library callbacks reload the song or move
 * on when it is gone.
 */
#include "panes/SongInformation.h"

#include "common/Dialogs.h"
#include "common/ExceptionReporting.h"
#include "common/ListViewAction.h"
#include "editor/MiniTransport.h"
#include "library/LibraryManager.h"
#include "library/SongInformationListener.h"
#include "library/import/SongTags.h"
#include "mix/ArrangementManager.h"
#include "panes/ListView.h"
#include "panes/SongInformationWindow.h"
#include "panes/SongMixInfoEditor.h"
#include "panes/TagEditor.h"
#include "shell/SongInfoSaveChoice.h"

namespace
{
constexpr const char* source = "SongInformation";
constexpr int panelWidth = 800;
constexpr int panelHeight = 530;
} // namespace

void SongInfoTabbedComponent::currentTabChanged (int, const juce::String& newName)
{
    // The parent is a SongInformation only once the tabs have been added to one, so a tab switch
    // before that is ignored.
    if (auto* panel = dynamic_cast<SongInformation*> (getParentComponent()))
    {
        auto& mini = panel->getMiniTransport();
        // Focus is only taken when the transport is on screen, which is not the case for the tab
        // change reported while the panel is still being built.
        if (mini.isShowing())
            mini.grabKeyboardFocus();
        mini.setPlainTimeMode (newName == "Info");
    }
}

// The order matters: adding the first tab can already call currentTabChanged(), and setSize() runs
// resized(). Both dereference miniTransport, so it is created before either. showSong() comes last
// because it fills the tabs made here.
SongInformation::SongInformation (int songIndex, ListView* table, SongInformationWindow* owner, int tabMode)
    : sourceTable (table), window (owner)
{
    setName ("SongInformation");
    tabs.setTabBarDepth (30);
    addAndMakeVisible (tabs);
    for (auto* b : { &previousButton, &nextButton, &okButton, &cancelButton })
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }
    miniTransport = std::make_unique<MiniTransport>();
    addAndMakeVisible (*miniTransport);

    if ((tabMode & infoTab) != 0)
    {
        // The tabs delete their content (the true argument), so tagEditor and mixInfoEditor are
        // plain pointers that are valid only while the tabs exist.
        tagEditor = new TagEditor();
        tabs.addTab ("Info", juce::Colours::white, tagEditor, true, 0);
    }
    if ((tabMode & mixSettingsTab) != 0)
    {
        // The editor keeps the transport's raw pointer, which is why the transport has to outlive
        // the tabs.
        mixInfoEditor = new SongMixInfoEditor (miniTransport.get());
        tabs.addTab ("Mix Settings", juce::Colours::white, mixInfoEditor, true, tagEditor != nullptr ? 1 : 0);
        if ((tabMode & mixSettingsFirst) != 0)
            tabs.setCurrentTabIndex (tabs.getNumTabs() - 1);
    }
    // The mode the first tab asks for, whether or not the tab switch reported it.
    miniTransport->setPlainTimeMode (tabs.getCurrentTabName() == "Info");

    setSize (panelWidth, panelHeight);
    showSong (songIndex);
    rememberedAnswer = -1;
}

// Clearing the tabs deletes both editors, so their pointers are nulled straight after. The
// transport is reset last, since the mix editor and currentTabChanged() still reach it until the
// tabs are gone.
SongInformation::~SongInformation()
{
    // The tabs hold the song and the mini transport; they go first.
    tabs.clearTabs();
    tagEditor = nullptr;
    mixInfoEditor = nullptr;
    currentSong = nullptr;
    miniTransport.reset();
}

// A null listener is dropped here, so applyChanges() can dereference each entry without a test.
// Listeners are not owned and must be removed before they are destroyed.
void SongInformation::addListener (SongInformationListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void SongInformation::removeListener (SongInformationListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

bool SongInformation::isPlaylist() const
{
    return sourceTable != nullptr && sourceTable->getListType() == playlistListType;
}

// Looks the shown song up by id in the table's present order. It gives -1 when there is no table,
// no song is shown, or the song has left the table.
int SongInformation::currentRow() const
{
    if (sourceTable == nullptr || currentSongId < 0)
        return -1;
    juce::Array<int> ids;
    sourceTable->getRowIds (ids);
    return ids.indexOf (currentSongId);
}

// Picks the store by the table's list type, and the id is read accordingly: a clip id for the
// playlist, a library or saved mix id otherwise. The caller owns the copy, so editing it does not
// touch the store. Null means there is no table, no store instance, or no song for that id.
std::unique_ptr<SongItem> SongInformation::fetchSong (int id) const
{
    if (sourceTable == nullptr)
        return nullptr;
    switch (sourceTable->getListType())
    {
        case libraryListType:
            if (auto* library = LibraryManager::getInstanceWithoutCreating())
                return library->getSongCopy (id);
            break;
        case mixVaultListType:
            if (auto* library = LibraryManager::getInstanceWithoutCreating())
                return library->getSavedMixCopy (id);
            break;
        case playlistListType:
            if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating())
                return arrangement->copySongById (id);
            break;
        default:
            break;
    }
    return nullptr;
}

void SongInformation::showSong (int rowIndex)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::Array<int> ids;
    if (sourceTable != nullptr)
        sourceTable->getRowIds (ids);
    // This also catches the steps past either end that buttonClicked() can ask for: -1 before the
    // first row, or the row count after the last. An empty table fails for any row.
    if (! juce::isPositiveAndBelow (rowIndex, ids.size()))
    {
        closeWindow();
        return;
    }
    auto copy = fetchSong (ids[rowIndex]);
    if (copy == nullptr)
    {
        closeWindow();
        return;
    }
    // The id is taken over only after the fetch worked, and before showFetchedSong(), so that
    // later lookups by id find the song now on screen.
    currentSongId = ids[rowIndex];
    showFetchedSong (std::move (copy), rowIndex);
}

void SongInformation::showFetchedSong (std::unique_ptr<SongItem> copy, int row)
{
    // The counted copy is shared: the transport and both tabs get the same object, so an edit made
    // by one tab is seen by the other holders.
    currentSong = new ReferenceCountedSongItem (*copy);
    copy.reset();

    const bool fromLibrary = ! isPlaylist();
    miniTransport->setSong (fromLibrary, currentSong);
    // The panel may have been opened with one tab only, so each editor is tested before use.
    if (tagEditor != nullptr)
        tagEditor->readSongTags (currentSong);
    if (mixInfoEditor != nullptr)
        mixInfoEditor->setSong (fromLibrary, currentSong);

    titleText = (isPlaylist() ? "Playlist Song Information - " : "Library Song Information - ") + currentSong->getTrack();
    if (! currentSong->getFile().existsAsFile())
        titleText << " (Offline)";
    if (window != nullptr)
        window->setName (titleText);

    juce::Array<int> ids;
    // sourceTable needs no null test here, because fetchSong() gives no copy without a table and
    // so this method is not reached.
    sourceTable->getRowIds (ids);
    currentIndex = row;
    sourceTable->selectRow (row);
    // The ends of the table switch off the matching button: with 10 rows, row 0 disables Previous
    // and row 9 disables Next.
    previousButton.setEnabled (row != 0);
    nextButton.setEnabled (row < ids.size() - 1);
}

// Clearing currentSong is also the signal to SongInformationWindow::runFor(), which does not start
// its modal run when the constructor ended up here. With currentSongId at -1, applyChanges() finds
// no row and does nothing.
void SongInformation::closeWindow()
{
    currentIndex = 0;
    currentSongId = -1;
    currentSong = nullptr;
    if (window != nullptr)
        window->closeButtonPressed();
}

// Asks about the list the song was not opened from: a playlist panel asks about the library, and
// the other way round. The answer counts for this song alone unless the user chose to have it
// remembered.
bool SongInformation::askApplyToOtherList (bool navigating)
{
    // Owned here rather than by the alert, so the answer can still be read after the alert has
    // closed.
    std::unique_ptr<SongInfoSaveChoice> choice;
    const auto message = isPlaylist() ? juce::String ("Do you want to apply these changes to your library?")
                                      : juce::String ("Do you want to apply these changes to your playlist?");
    Dialogs::alertWithContent (Dialogs::Icon::question, "Apply Changes", message,
                               [&] (juce::Component& alertWindow) -> juce::Component& {
                                   choice = std::make_unique<SongInfoSaveChoice> (&alertWindow, navigating);
                                   return *choice;
                               });
    // If the content was never built there is no answer, and the other list is left as it is.
    if (choice == nullptr)
        return false;
    const bool yes = choice->wasYesClicked();
    // rememberedAnswer is -1 for ask each time, 0 for no and 1 for yes. It lasts as long as this
    // panel, so it spans Previous and Next.
    if (choice->shouldRememberChoice())
        rememberedAnswer = yes ? 1 : 0;
    return yes;
}

void SongInformation::applyChanges (bool navigating)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const bool fromLibrary = ! isPlaylist();
    // By the shown song's id: its row may hold another song by now.
    const int row = currentRow();
    if (row < 0)
        return;
    // A fresh copy, not currentSong: the edits are laid over what the store holds now, so changes
    // made there since the song was shown are kept.
    auto copy = fetchSong (currentSongId);
    if (copy == nullptr)
        return;

    bool changed = false;
    if (tagEditor != nullptr)
        changed = tagEditor->writeSongTags (*copy);
    // Only tempo, key or groove edits of a library song go on to writeAnalysisToTags(); a tag edit
    // alone does not.
    if (mixInfoEditor != nullptr && mixInfoEditor->applyToSong (*copy))
    {
        changed = true;
        if (fromLibrary)
            writeAnalysisToTags (*copy);
    }
    // Without a change nothing is posted and no question is asked, so paging through songs stays
    // silent.
    if (! changed)
        return;

    bool inOtherList = false;
    if (fromLibrary)
    {
        // The copy's getId() is compared, not currentSongId: in the playlist the latter is a clip
        // id, which the library would not recognise.
        if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating())
            inOtherList = arrangement->containsLibrarySong (copy->getId());
    }
    else if (auto* library = LibraryManager::getInstanceWithoutCreating())
    {
        inOtherList = library->containsSong (copy->getId());
    }

    bool applyToOtherList = false;
    // The user is asked only if the song really is in the other list and no answer was remembered.
    if (inOtherList)
        applyToOtherList = rememberedAnswer == -1 ? askApplyToOtherList (navigating) : rememberedAnswer == 1;

    for (int i = listeners.size(); --i >= 0;)
        SongInformationListener::postSongChange (*listeners.getUnchecked (i), isPlaylist() ? 1 : 0, row,
                                                 applyToOtherList, *copy);
}

// Ends whichever modal run is active, the panel's own or the window's. The window is hidden and
// not deleted, since runFor() still uses the panel after its loop returns.
void SongInformation::close()
{
    if (isCurrentlyModal())
        exitModalState (0);
    else if (window != nullptr)
    {
        if (window->isCurrentlyModal())
            window->exitModalState (0);
        window->setVisible (false);
    }
}

void SongInformation::buttonClicked (juce::Button* button)
{
    guarded (source, __LINE__, [this, button] {
        if (button == &previousButton || button == &nextButton)
        {
            // Edits are applied before moving on, because showSong() replaces currentSong and the
            // unsaved edits with it.
            applyChanges (true);
            // From where the shown song is now, which a re-sort may have moved.
            const int row = currentRow();
            // currentIndex is the fallback when the song is no longer in the table. For example,
            // if the song was opened at row 4 and a re-sort moved it to row 7, Next shows row 8;
            // had it vanished, Next would show row 5.
            const int from = row >= 0 ? row : currentIndex;
            showSong (button == &previousButton ? from - 1 : from + 1);
        }
        else if (button == &okButton)
        {
            applyChanges (false);
            close();
        }
        else if (button == &cancelButton)
        {
            close();
        }
    });
}

void SongInformation::librarySongUpdated (int songId)
{
    guarded (source, __LINE__, [this, songId] {
        // In the playlist currentSongId is a clip id, so comparing it with a library id only makes
        // sense for a library table; runFor() registers the panel for that case alone.
        if (currentSong == nullptr || songId != currentSongId)
            return;
        // Edits not yet applied go: the library's copy holds.
        if (auto copy = fetchSong (currentSongId))
        {
            const int row = currentRow();
            showFetchedSong (std::move (copy), row >= 0 ? row : currentIndex);
        }
    });
}

void SongInformation::librarySongsRemoved (const juce::Array<int>& ids)
{
    guarded (source, __LINE__, [this, &ids] {
        // Hands over to libraryChanged(), which checks with the library itself before it tells the
        // user anything.
        if (currentSong != nullptr && ids.contains (currentSongId))
            libraryChanged (false);
    });
}

void SongInformation::libraryChanged (bool)
{
    guarded (source, __LINE__, [this] {
        if (isPlaylist() || currentSong == nullptr)
            return;
        auto* library = LibraryManager::getInstanceWithoutCreating();
        // A library change that keeps the shown song needs no action here, and edits in progress
        // stay.
        if (library == nullptr || library->containsSong (currentSongId))
            return;
        Dialogs::alert (Dialogs::Icon::info, "Library Update",
                        "Your library has just been updated and this song has been removed.");
        // Goes to the first row, or closes the window if the table is now empty.
        showSong (0);
    });
}

void SongInformation::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (152, 156, 164), 512.0f, 400.0f, juce::Colour (193, 193, 193),
                                             824.0f, 560.0f, false));
    g.fillAll();
    g.setColour (juce::Colours::white);
    g.drawRect (getLocalBounds(), 1);
}

void SongInformation::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto pw = [w] (double f) { return juce::roundToInt (w * f); };
    const auto ph = [h] (double f) { return juce::roundToInt (h * f); };
    // The buttons are 24 high and the transport 40, and both are centred on one line: at a height
    // of 530 the buttons start at 480 and the transport at 472, so both have their middle at 492.
    const int buttonY = ph (0.9509) - 24;
    tabs.setBounds (pw (0.0025), 0, pw (0.995), ph (0.9981));
    previousButton.setBounds (pw (0.02), buttonY, 96, 24);
    nextButton.setBounds (pw (0.02) + 120, buttonY, 96, 24);
    okButton.setBounds (pw (0.98) - 216, buttonY, 96, 24);
    cancelButton.setBounds (pw (0.98) - 96, buttonY, 96, 24);
    miniTransport->setBounds (w / 2 - 135, ph (0.9509) - 32, 270, 40);
}
