/*
 * Builds a horizontal toolbar with two arrow buttons, and provides the listener helper that the
 * channel toolbar shares. The constructor fills the bar from its factory; clicks then go to the
 * listeners added afterwards, which do the actual page changes.
 */
#include "online/NavigationToolbar.h"

void NavigationToolbarFactory::getAllToolbarItemIds (juce::Array<int>& ids)
{
    ids.addArray (juce::Array<int> { separatorBarId, spacerId, flexibleSpacerId, NavigationToolbar::backId, NavigationToolbar::forwardId });
}

void NavigationToolbarFactory::getDefaultItemSet (juce::Array<int>& ids)
{
    ids.addArray (juce::Array<int> { NavigationToolbar::backId, NavigationToolbar::forwardId });
}

juce::ToolbarItemComponent* NavigationToolbarFactory::createItem (int itemId)
{
    juce::Path arrow;
    // The tip is the corner at x 0, halfway down, so this arrow points left; the forward one has
    // its tip at x 10.
    if (itemId == NavigationToolbar::backId)
        arrow.addTriangle (10.0f, 0.0f, 0.0f, 5.0f, 10.0f, 10.0f);
    else if (itemId == NavigationToolbar::forwardId)
        arrow.addTriangle (0.0f, 0.0f, 10.0f, 5.0f, 0.0f, 10.0f);
    else
        return nullptr;

    auto drawing = std::make_unique<juce::DrawablePath>();
    drawing->setPath (arrow);
    drawing->setFill (juce::Colours::white);
    drawing->setStrokeFill (juce::Colours::black);
    drawing->setStrokeType (juce::PathStrokeType (1.0f));

    // The button takes ownership of the drawing; the null means there is no separate toggled-on
    // image.
    auto* button = new juce::ToolbarButton (itemId, {}, std::move (drawing), nullptr);
    button->setStyle (juce::Toolbar::iconsOnly);
    return button;
}

NavigationToolbar::NavigationToolbar()
{
    addDefaultItems (factory);
    setVertical (false);
}

void setToolbarItemListener (juce::Toolbar& toolbar, juce::Button::Listener* listener, bool add)
{
    // Items added later are not covered, so fill the toolbar before adding a listener.
    for (int i = 0; i < toolbar.getNumItems(); ++i)
        if (auto* item = toolbar.getItemComponent (i))
        {
            if (add)
                item->addListener (listener);
            else
                item->removeListener (listener);
        }
}

void NavigationToolbar::addItemListener (juce::Button::Listener* listener) { setToolbarItemListener (*this, listener, true); }
void NavigationToolbar::removeItemListener (juce::Button::Listener* listener) { setToolbarItemListener (*this, listener, false); }
