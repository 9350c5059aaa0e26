#include "panes/PlaylistTabbedComponent.h"

#include "panes/PlaylistViewHolder.h"

namespace
{
const juce::Colour tabColour (211, 211, 211);
}

TabButton::TabButton() : juce::TextButton ("Playlist")
{
    setWantsKeyboardFocus (false);
    // The one tab of the hidden bar is its front tab.
    shape.addTab (getButtonText(), tabColour, 0); // a bar takes no tab without a name
    shape.setCurrentTabIndex (0, false);
}

TabButton::~TabButton() = default;

void TabButton::paint (juce::Graphics& g)
{
    auto* tab = shape.getTabButton (0);
    if (tab == nullptr)
        return;
    // The hidden tab takes this button's look, text and size, so the
    // look-and-feel draws it exactly as a strip would draw a real tab here.
    // The look first: a new one makes the bar lay its tab out again.
    // Held only while drawing, so the bar never outlives its look-and-feel.
    shape.setLookAndFeel (&getLookAndFeel());
    if (tab->getButtonText() != getButtonText())
        tab->setButtonText (getButtonText());
    tab->setBounds (getLocalBounds());
    getLookAndFeel().drawTabButton (*tab, g, isOver(), isDown());
    shape.setLookAndFeel (nullptr);
}

PlaylistTabbedComponent::PlaylistTabbedComponent() : brevandTabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    setTabBarDepth (stripDepth);
    holder = std::make_unique<PlaylistViewHolder>();
    holder->setName ("playlist");
    addAndMakeVisible (*holder);
    bar = std::make_unique<juce::TabbedButtonBar> (juce::TabbedButtonBar::TabsAtTop);
    bar->setName ("bar");
    bar->setExplicitFocusOrder (11);
    addAndMakeVisible (*bar);
    tabButton = std::make_unique<TabButton>();
    addAndMakeVisible (*tabButton);
    updateTabCount (playlistListType, 0);
    setSize (321, 262);
}

PlaylistTabbedComponent::~PlaylistTabbedComponent()
{
    tabButton.reset();
    holder.reset();
    bar.reset();
}

PlaylistView* PlaylistTabbedComponent::getPlaylistView() const
{
    return holder->getPlaylistView();
}

void PlaylistTabbedComponent::updateTabCount (int, int count)
{
    tabButton->setButtonText (captionFor ("Playlist ", count));
    positionTabButton();
}

void PlaylistTabbedComponent::resized()
{
    holder->setBounds (0, stripDepth, getWidth(), getHeight() - stripDepth);
    bar->setBounds (0, 0, getWidth(), stripDepth);
    positionTabButton();
}

void PlaylistTabbedComponent::lookAndFeelChanged()
{
    brevandTabbedComponent::lookAndFeelChanged();
    if (tabButton != nullptr)
        positionTabButton();
}

void PlaylistTabbedComponent::positionTabButton()
{
    auto& lf = getLookAndFeel();
    const int depth = getTabBarDepth();
    const int buttonHeight = depth - lf.getTabButtonSpaceAroundImage();
    // The best width is asked of a tab with the caption, as the strip would hold it.
    juce::TabBarButton measure (tabButton->getButtonText(), *bar);
    const int buttonWidth = lf.getTabButtonBestWidth (measure, depth);
    const int overlap = lf.getTabButtonOverlap (depth);
    tabButton->setBounds (getWidth() - buttonWidth - overlap / 4, holder->getY() - buttonHeight, buttonWidth, buttonHeight);
}
