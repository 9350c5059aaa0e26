#include "common/ListViewAction.h"
#include "panes/PlaylistTabbedComponent.h"
#include "panes/PlaylistView.h"
#include "shell/brevandComboBox.h"
#include "shell/brevandTabbedComponent.h"

#include <gtest/gtest.h>

TEST (ComboBox, ValuesThatAreItemsAndValuesThatAreNot)
{
    brevandComboBox box ("bars");
    for (int bars : { 1, 2, 4, 8, 16 })
        box.addItem (juce::String (bars) + " bars", bars);

    struct Case
    {
        double bars;
        int selectedId;
        const char* text; // shown when no item is selected
        double readBack;
    };
    const Case cases[] = {
        { 8.0005, 8, "8 bars", 8.0 },
        { 8.002, 0, "8|0|007*", 8.002 },
        { 3.0, 0, "3 bars*", 3.0 },
        { 0.0, 0, "0 bars*", 0.0 },
        { 2.5, 0, "2|2|000*", 2.5 },
        { 4.0, 4, "4 bars", 4.0 },
        { 7.9995, 0, "7|3|958*", 7.9995 }, // within 0.001 of 8, but truncates to 7
    };
    for (const auto& c : cases)
    {
        box.setValue (c.bars, true);
        EXPECT_EQ (box.getSelectedId(), c.selectedId) << c.bars;
        EXPECT_EQ (box.getText(), c.text) << c.bars;
        EXPECT_DOUBLE_EQ (box.getValue(), c.readBack) << c.bars;
    }
}

TEST (TabbedComponent, CaptionsCarryTheCount)
{
    brevandTabbedComponent tabs (juce::TabbedButtonBar::TabsAtTop);
    tabs.addTab ("Library", juce::Colours::lightgrey, nullptr, false);
    tabs.addTab ("Zir Odove", juce::Colours::lightgrey, nullptr, false);

    struct Case
    {
        int listType, count, tab;
        const char* caption;
    };
    const Case cases[] = {
        { libraryListType, 0, 0, "Library " },   { libraryListType, 12, 0, "Library (12)" },
        { playlistListType, 0, 0, "Playlist " }, { playlistListType, 12, 0, "Playlist (12)" },
        { mixVaultListType, 0, 1, "Zir Odove " }, { mixVaultListType, 12, 1, "Zir Odove (12)" },
    };
    for (const auto& c : cases)
    {
        tabs.updateTabCount (c.listType, c.count);
        EXPECT_EQ (tabs.getTabNames()[c.tab], c.caption) << c.listType << " " << c.count;
    }
    const auto before = tabs.getTabNames();
    tabs.updateTabCount (7, 12);
    EXPECT_EQ (tabs.getTabNames(), before) << "type 7 changes nothing";

    PlaylistTabbedComponent playlist;
    playlist.updateTabCount (libraryListType, 3);
    EXPECT_EQ (playlist.getCaption(), "Playlist (3)");
    ASSERT_NE (playlist.getPlaylistView(), nullptr);
    EXPECT_EQ (playlist.getPlaylistView()->getListType(), (int) playlistListType);
}
