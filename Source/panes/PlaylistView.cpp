#include "panes/PlaylistView.h"

#include "common/ExceptionReporting.h"
#include "common/ListViewAction.h"
#include "mix/ArrangementManager.h"

PlaylistView::PlaylistView() : ListView (playlistListType), ArrangementManagerListener (false)
{
    setName ("Playlist");
}

PlaylistView::~PlaylistView() = default;

void PlaylistView::refreshFromArrangement()
{
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    setNumRows (arrangement != nullptr ? arrangement->getNumSongs() : 0);
}

void PlaylistView::songsAdded (int, const juce::Array<int>&)
{
    guarded ("PlaylistView", __LINE__, [this] { refreshFromArrangement(); });
}

void PlaylistView::songsRemoved (const juce::Array<int>&)
{
    guarded ("PlaylistView", __LINE__, [this] { refreshFromArrangement(); });
}

void PlaylistView::arrangementReloaded()
{
    guarded ("PlaylistView", __LINE__, [this] { refreshFromArrangement(); });
}
