/*
 * Connects the shell's pane interfaces to the concrete pane classes. registerMainPanes() only
 * stores factories, and a pane is built when the shell calls its factory. Creating the song panes
 * also points the tables' shared commands at AppCommands, so a table can request an action without
 * knowing who performs it.
 */
#include "panes/MainPaneFactories.h"

#include "editor/ArrangementView.h"
#include "editor/ThumbnailCache.h"
#include "editor/Transport.h"
#include "online/WebPortalWindow.h"
#include "panes/ListView.h"
#include "panes/SongInformationWindow.h"
#include "panes/TopContainer.h"
#include "shell/AppCommands.h"
#include "shell/ApplicationServices.h"
#include "shell/MainPanes.h"

namespace
{
// The song tables ask for their item commands through the command manager.
void routeTableCommands()
{
    // commands() is shared by the song tables. The lambdas capture nothing, so they stay valid
    // whichever panes exist, and running this again merely stores the same targets.
    auto& tableCommands = ListView::commands();
    tableCommands.showLibrarySongInfo = [] (int row) { AppCommands::invokeShowLibrarySongInfo (row); };
    tableCommands.showMixVaultSongInfo = [] (int row) { AppCommands::invokeShowMixVaultSongInfo (row); };
    tableCommands.showPlaylistSongInfo = [] (int row) { AppCommands::invokeShowPlaylistSongInfo (row); };
    tableCommands.browseForPlaylistSong = [] (int row) { AppCommands::invokeBrowseForPlaylistSong (row); };
    tableCommands.scrollToSong = [] (int row) { AppCommands::invokeScrollToSong (row); };
    // Takes a library id, unlike the row-based commands around it; mixing them up would address
    // another song.
    tableCommands.browseForLibrarySong = [] (int id) { AppCommands::invokeBrowseForLibrarySong (id); };
    tableCommands.stopAllPlayback = [] { AppCommands::invokeStopAllPlayback(); };
}
} // namespace

void registerMainPanes()
{
    MainPanes::Factories factories;
    factories.songPanes = []
    {
        auto panes = std::make_unique<TopContainer>();
        routeTableCommands();
        return std::unique_ptr<MainPanes::SongPanes> (std::move (panes));
    };
    factories.transport = [] { return std::unique_ptr<MainPanes::TransportPane> (std::make_unique<Transport>()); };
    factories.timeline = [] (juce::Viewport& viewport, juce::Slider& zoomSlider)
    {
        return std::unique_ptr<MainPanes::TimelinePane> (std::make_unique<ArrangementView> (viewport, zoomSlider, false));
    };
    factories.lessons = [] { return std::unique_ptr<MainPanes::LessonsPane> (std::make_unique<WebPortalWindow>()); };
    factories.songInformation = [] (MainPanes::SongPanes& panes, juce::Component& owner, int row, int listType,
                                    MixSessionDocument* document)
    {
        // Any list type other than library or mix vault falls to the playlist. The pane interfaces
        // are unrelated to ListView, so dynamic_cast crosses over to it through the concrete
        // object; a null pane or one that is no ListView gives null, and no window opens.
        ListView* table = listType == libraryListType    ? dynamic_cast<ListView*> (panes.getLibraryPane())
                          : listType == mixVaultListType ? dynamic_cast<ListView*> (panes.getMixVaultPane())
                                                         : dynamic_cast<ListView*> (panes.getPlaylistPane());
        if (table != nullptr)
            SongInformationWindow::runFor (*table, row, owner, document);
    };
    MainPanes::setFactories (std::move (factories));

    // The application starts and stops the cache at its own steps.
    ApplicationServices::setThumbnailCache ({ &createThumbnailCache, &deleteThumbnailCache });
}
