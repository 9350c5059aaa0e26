#include "panes/PlaylistView.h"

#include "common/ListViewAction.h"

PlaylistView::PlaylistView() : ListView (playlistListType)
{
    setName ("Playlist");
}

PlaylistView::~PlaylistView() = default;
