/*
 * Builds the two side panels, the bar between them and the control panel, then gives each view the
 * tab component it sits in. resized() sets plain bounds first and lets the layout manager replace
 * x and width, which is how a dragged bar moves the panels. The getters look views up by tab index
 * and type at each call, so tab order matters: 0 is the library, 1 the mix vault view.
 */
#include "panes/TopContainer.h"

#include "editor/ControlPanelHolder.h"
#include "panes/ListViewHolder.h"
#include "panes/MixVaultView.h"
#include "panes/PlaylistTabbedComponent.h"
#include "panes/PlaylistViewHolder.h"
#include "shell/brevandTabbedComponent.h"

namespace
{
const juce::Colour tabColour (0xffd3d3d3);

struct LayoutItem
{
    double minimum, maximum, preferred; // negative: a proportion of the width
};
// The order matches the item array in resized() and the index 1 given to the bar. At a width of
// 920, resized() hands out 900 pixels, so the library tabs prefer 412 and are limited to 360 to
// 603.
constexpr LayoutItem layoutItems[] = {
    { -0.4, -0.67, -0.4581 }, // library tabs
    { 8, 8, 8 },              // bar
    { -0.33, -0.67, -0.4581 } // playlist panel
};

int part (int w, double p) { return juce::roundToInt (w * p); }
} // namespace

TopContainer::TopContainer()
{
    libraryTabs = std::make_unique<brevandTabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    libraryTabs->setTabBarDepth (30);
    // Passing true makes the tab component own its content and delete it.
    libraryTabs->addTab ("Library", tabColour, new ListViewHolder(), true);
    libraryTabs->addTab ("Zir Odove", tabColour, new MixVaultView(), true);
    libraryTabs->setCurrentTabIndex (0, true);
    addAndMakeVisible (*libraryTabs);

    playlistPanel = std::make_unique<PlaylistTabbedComponent>();
    addAndMakeVisible (*playlistPanel);

    bar = std::make_unique<juce::StretchableLayoutResizerBar> (&layout, 1, true);
    bar->setName ("horizontalResizer bar");
    addAndMakeVisible (*bar);

    controlPanel = std::make_unique<ControlPanelHolder>();
    addAndMakeVisible (*controlPanel);

    if (auto* v = getLibraryView())
        v->setTabbedComponent (libraryTabs.get());
    if (auto* v = getMixVaultView())
        v->setTabbedComponent (libraryTabs.get());
    if (auto* v = getPlaylistView())
        v->setTabbedComponent (playlistPanel.get());

    // setSize() runs resized() before the layout has items, so that first pass keeps the plain
    // bounds; the limits set below count from the next one on.
    setSize (920, 392);
    for (int i = 0; i < 3; ++i)
        layout.setItemLayout (i, layoutItems[i].minimum, layoutItems[i].maximum, layoutItems[i].preferred);
}

TopContainer::~TopContainer()
{
    controlPanel.reset();
    libraryTabs.reset();
    playlistPanel.reset();
    bar.reset();
}

void TopContainer::resized()
{
    if (bar == nullptr)
        return;
    const int w = getWidth(), h = getHeight();
    libraryTabs->setBounds (part (w, 0.0109), 10, part (w, 0.4565), h - 79);
    playlistPanel->setBounds (part (w, 0.5044), 10, part (w, 0.4837), h - 79);
    // At a height of 392 the bar runs from 41 to 323: it starts under the 30-pixel tab strip and
    // ends level with both panels.
    bar->setBounds (part (w, 0.4837), 41, 8, h - 110);
    controlPanel->setBounds (part (w, 0.0109), h - 59, part (w, 0.9772), 59);

    // Only x and width come from the layout (and the user's drags of the bar).
    const int margin = part (w, 0.0112);
    juce::Component* items[] = { libraryTabs.get(), bar.get(), playlistPanel.get() };
    layout.layOutComponents (items, 3, margin, 0, w - 2 * margin, h, false, false);
}

// The cast gives null for a missing tab as well as for one with other content.
LibraryView* TopContainer::getLibraryView() const
{
    auto* holder = dynamic_cast<ListViewHolder*> (libraryTabs->getTabContentComponent (0));
    return holder != nullptr ? holder->getLibraryView() : nullptr;
}

MixVaultView* TopContainer::getMixVaultView() const
{
    return dynamic_cast<MixVaultView*> (libraryTabs->getTabContentComponent (1));
}

PlaylistView* TopContainer::getPlaylistView() const
{
    return playlistPanel->getPlaylistView();
}

juce::Button* TopContainer::getRecordPlaylistButton() const
{
    auto* holder = playlistPanel->getPlaylistViewHolder();
    return holder != nullptr ? holder->getRecordButton() : nullptr;
}

juce::Button* TopContainer::getAddSongsButton() const
{
    auto* holder = dynamic_cast<ListViewHolder*> (libraryTabs->getTabContentComponent (0));
    return holder != nullptr ? holder->getAddSongsButton() : nullptr;
}

MainPanes::LibraryPane* TopContainer::getLibraryPane() const { return getLibraryView(); }
MainPanes::MixVaultPane* TopContainer::getMixVaultPane() const { return getMixVaultView(); }
MainPanes::PlaylistPane* TopContainer::getPlaylistPane() const { return getPlaylistView(); }
MainPanes::ControlPanelPane* TopContainer::getControlPanelPane() const { return controlPanel.get(); }
