#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Adds a listener to, or removes it from, every item a toolbar holds now.
void setToolbarItemListener (juce::Toolbar&, juce::Button::Listener*, bool add);

// Back (1) and forward (2) arrows for the lessons' web view.
class NavigationToolbarFactory : public juce::ToolbarItemFactory
{
public:
    void getAllToolbarItemIds (juce::Array<int>& ids) override;
    void getDefaultItemSet (juce::Array<int>& ids) override;
    juce::ToolbarItemComponent* createItem (int itemId) override;
};

class NavigationToolbar : public juce::Toolbar
{
public:
    enum ItemIds { backId = 1, forwardId = 2 };

    NavigationToolbar();

    void addItemListener (juce::Button::Listener*);
    void removeItemListener (juce::Button::Listener*);

private:
    NavigationToolbarFactory factory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavigationToolbar)
};
