/*
 * Wraps the song information panel in a resizable dialog and runs it modally. runFor() builds the
 * window on the stack, connects the panel to the library and the session document, blocks until
 * the window is hidden, and disconnects them again before the window is destroyed. The panel may
 * hide the window itself, even from its own constructor, so runFor() checks for a song before it
 * starts the loop.
 */
#include "panes/SongInformationWindow.h"

#include "common/ListViewAction.h"
#include "library/LibraryManager.h"
#include "mix/MixSessionDocument.h"
#include "panes/ListView.h"
#include "panes/SongInformation.h"
#include "shell/MainWindow.h"

namespace
{
constexpr int windowWidth = 800;
constexpr int windowHeight = 530;
} // namespace

// The results are the tab bits of SongInformation: 1 is the Info tab, 2 is Mix Settings and 3 is
// both.
int songInformationTabModeFor (int listType)
{
    switch (listType)
    {
        case mixVaultListType: return 1;
        case playlistListType: return 2;
        default: return 3;
    }
}

SongInformationWindow::SongInformationWindow (int songIndex, ListView* sourceTable, int tabMode)
    : juce::DialogWindow ({}, juce::Colours::white, true, true)
{
    // The panel's constructor already shows the song, so it can set this window's name or hide it
    // before this line is done.
    setContentOwned (new SongInformation (songIndex, sourceTable, this, tabMode), false);
    setSize (windowWidth, windowHeight);
    setResizable (true, true);
    int limitMinW = 0, limitMinH = 0, limitMaxW = 0, limitMaxH = 0;
    getWindowSizeLimits (limitMinW, limitMinH, limitMaxW, limitMaxH);
    // The height can vary by 100 pixels only: a lower limit of 600 is cut to 530 and gives 530 to
    // 630, one of 500 gives 500 to 600.
    const int minH = juce::jmin (windowHeight, limitMinH);
    setResizeLimits (juce::jmin (windowWidth, limitMinW), minH, limitMaxW, minH + 100);
}

SongInformationWindow::~SongInformationWindow()
{
    // The panel goes first: it unregisters from what it listens to.
    clearContentComponent();
}

void SongInformationWindow::runFor (ListView& table, int row, juce::Component& owner, MixSessionDocument* document)
{
    // Declared before the window, so it is still in force while the window is destroyed.
    const MixSessionDocument::ScopedModalOperation modal;
    SongInformationWindow window (row, &table, songInformationTabModeFor (table.getListType()));
    auto* panel = window.getPanel();
    // A row past the end, or a song gone from its store, closed it already.
    if (panel == nullptr || panel->getCurrentSong() == nullptr)
        return;
    window.centreAroundComponent (&owner, owner.getWidth() - 20, window.getHeight());

    auto* library = LibraryManager::getInstanceWithoutCreating();
    // Only a library table's rows carry the song ids that the library reports; a playlist panel
    // holds clip ids.
    const bool followsLibrary = library != nullptr && table.getListType() == libraryListType
                                && panel->getMixInfoEditor() != nullptr;
    if (followsLibrary)
        library->addListener (panel);
    if (library != nullptr)
        panel->addListener (library);
    if (document != nullptr)
        panel->addListener (document);

    window.setVisible (true);
    window.runModalLoop();

    // These are raw pointers to a panel that dies with the window at the end of this method, so
    // they must be taken out first.
    if (followsLibrary)
        library->removeListener (panel);
    // library and document may be null here. Null was never added, so removing it finds nothing.
    panel->removeListener (library);
    panel->removeListener (document);
}

SongInformation* SongInformationWindow::getPanel() const
{
    return dynamic_cast<SongInformation*> (getContentComponent());
}

// Only hides the window, which ends the modal loop. runFor() owns it as a local, so it must not
// delete itself.
void SongInformationWindow::closeButtonPressed()
{
    setVisible (false);
}
