#pragma once

#include "shell/brevandLookAndFeel.h"

// The lesson channels: text items that each open one lesson page.
class ChannelToolbarFactory : public juce::ToolbarItemFactory
{
public:
    // Item ids and texts: 1 "Quick-Start Guide" ... 5 "Community".
    static juce::String getItemText (int itemId);

    void getAllToolbarItemIds (juce::Array<int>& ids) override;
    void getDefaultItemSet (juce::Array<int>& ids) override;
    juce::ToolbarItemComponent* createItem (int itemId) override;
};

// One channel: paints its own text (white, bold, ellipsis when too long) and
// a tint while the mouse is over it.
class ChannelToolbarItem : public juce::ToolbarItemComponent
{
public:
    ChannelToolbarItem (int itemId, const juce::String& text);

    bool getToolbarItemSizes (int toolbarDepth, bool isVertical, int& preferredSize, int& minSize, int& maxSize) override;
    void paintButtonArea (juce::Graphics&, int width, int height, bool isMouseOver, bool isMouseDown) override;
    void contentAreaChanged (const juce::Rectangle<int>&) override {}
};

// The lessons window's channel toolbar: its buttons sit on the window's own
// background, so the look-and-feel draws none.
class ChannelToolbar : public juce::Toolbar, public brevandLookAndFeel::BackgroundlessToolbar
{
public:
    ChannelToolbar();

    // Adds or removes a listener on every item held now.
    void addItemListener (juce::Button::Listener*);
    void removeItemListener (juce::Button::Listener*);

private:
    ChannelToolbarFactory factory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelToolbar)
};
