#pragma once

#include "shell/MainPanes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class brevandTabbedComponent;
class PlaylistTabbedComponent;
class ControlPanelHolder;
class LibraryView;
class MixVaultView;
class PlaylistView;

// The upper part of the main window: the library tabs ("Library", "Zir Odove")
// on the left, the playlist panel on the right, a draggable bar between them
// and the control panel along the bottom.
class TopContainer : public juce::Component, public MainPanes::SongPanes
{
public:
    TopContainer();
    ~TopContainer() override;

    void resized() override;

    // Each null when its tab holds something else.
    LibraryView* getLibraryView() const;
    MixVaultView* getMixVaultView() const;
    PlaylistView* getPlaylistView() const;
    juce::Button* getRecordPlaylistButton() const override;
    juce::Button* getAddSongsButton() const override;
    ControlPanelHolder* getControlPanelHolder() const noexcept { return controlPanel.get(); }

    juce::Component& getComponent() noexcept override { return *this; }
    MainPanes::LibraryPane* getLibraryPane() const override;
    MainPanes::MixVaultPane* getMixVaultPane() const override;
    MainPanes::PlaylistPane* getPlaylistPane() const override;
    MainPanes::ControlPanelPane* getControlPanelPane() const override;

    brevandTabbedComponent* getLibraryTabs() const noexcept { return libraryTabs.get(); }
    PlaylistTabbedComponent* getPlaylistPanel() const noexcept { return playlistPanel.get(); }
    juce::StretchableLayoutResizerBar* getBar() const noexcept { return bar.get(); }

private:
    juce::StretchableLayoutManager layout;
    std::unique_ptr<brevandTabbedComponent> libraryTabs;
    std::unique_ptr<PlaylistTabbedComponent> playlistPanel;
    std::unique_ptr<juce::StretchableLayoutResizerBar> bar;
    std::unique_ptr<ControlPanelHolder> controlPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopContainer)
};
