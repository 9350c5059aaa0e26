#pragma once

#include "shell/brevandTabbedComponent.h"

class PlaylistViewHolder;
class PlaylistView;

// The playlist's one tab: a drawn button in the tab strip's colours that
// shows the caption and does nothing when clicked.
class TabButton : public juce::TextButton
{
public:
    TabButton();
    ~TabButton() override;

    void paint (juce::Graphics&) override;

private:
    // The look-and-feel draws tabs of a tab bar; this one bar, never shown,
    // holds the front tab it draws in this button's place.
    juce::TabbedButtonBar shape { juce::TabbedButtonBar::TabsAtTop };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabButton)
};

// The playlist panel under an empty tab strip, with the drawn tab
// "Playlist " and the song count at its right end, resting on the panel.
class PlaylistTabbedComponent : public brevandTabbedComponent
{
public:
    static constexpr int stripDepth = 30;

    PlaylistTabbedComponent();
    ~PlaylistTabbedComponent() override;

    void updateTabCount (int listType, int count) override;

    PlaylistViewHolder* getPlaylistViewHolder() const noexcept { return holder.get(); }
    PlaylistView* getPlaylistView() const;
    TabButton& getTabButton() noexcept { return *tabButton; }
    juce::String getCaption() const { return tabButton->getButtonText(); }

    void paint (juce::Graphics&) override {}
    void resized() override;
    // The tab's size comes from the look-and-feel's tab metrics.
    void lookAndFeelChanged() override;

private:
    void positionTabButton();

    std::unique_ptr<TabButton> tabButton;
    std::unique_ptr<PlaylistViewHolder> holder;
    std::unique_ptr<juce::TabbedButtonBar> bar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaylistTabbedComponent)
};
