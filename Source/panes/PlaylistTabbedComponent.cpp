#include "panes/PlaylistTabbedComponent.h"

#include "panes/PlaylistViewHolder.h"

PlaylistTabbedComponent::PlaylistTabbedComponent() : brevandTabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    setTabBarDepth (30);
    auto* holder = new PlaylistViewHolder();
    holder->setName ("playlist");
    addTab ("Playlist ", juce::Colour (0xffd3d3d3), holder, true);
}

PlaylistTabbedComponent::~PlaylistTabbedComponent() = default;

void PlaylistTabbedComponent::updateTabCount (int, int count)
{
    setTabName (0, captionFor ("Playlist ", count));
}

PlaylistViewHolder* PlaylistTabbedComponent::getPlaylistViewHolder() const
{
    return dynamic_cast<PlaylistViewHolder*> (getTabContentComponent (0));
}

PlaylistView* PlaylistTabbedComponent::getPlaylistView() const
{
    auto* holder = getPlaylistViewHolder();
    return holder != nullptr ? holder->getPlaylistView() : nullptr;
}
