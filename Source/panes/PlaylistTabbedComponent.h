#pragma once

#include "shell/brevandTabbedComponent.h"

class PlaylistViewHolder;
class PlaylistView;

// The playlist panel: one tab holding the playlist table and its record strip,
// captioned "Playlist " with the song count.
class PlaylistTabbedComponent : public brevandTabbedComponent
{
public:
    PlaylistTabbedComponent();
    ~PlaylistTabbedComponent() override;

    void updateTabCount (int listType, int count) override;

    PlaylistViewHolder* getPlaylistViewHolder() const;
    PlaylistView* getPlaylistView() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaylistTabbedComponent)
};
