/*
 * Supplies the lesson channels as a vertical toolbar of text items. The toolbar's constructor asks
 * the factory for the default ids, and the factory builds an item for each channel id from one
 * table. Items must exist before addItemListener runs, as it reaches just those already held.
 */
#include "online/ChannelToolbar.h"

#include "online/NavigationToolbar.h"

namespace
{
struct Channel
{
    int id;
    const char* text;
};
// WebPortal uses a clicked id as a page number, so these ids must match the order of its page
// list: 2 opens mixing101.html.
constexpr Channel channels[] = {
    { 1, "Quick-Start Guide" }, { 2, "Mixing 101" }, { 3, "Scratching 101" }, { 4, "Music Theory 101" }, { 5, "Community" },
};
} // namespace

juce::String ChannelToolbarFactory::getItemText (int itemId)
{
    for (const auto& c : channels)
        if (c.id == itemId)
            return c.text;
    return {};
}

void ChannelToolbarFactory::getAllToolbarItemIds (juce::Array<int>& ids)
{
    ids.addArray (juce::Array<int> { separatorBarId, spacerId, flexibleSpacerId, 1, 2, 3, 4, 5 });
}

void ChannelToolbarFactory::getDefaultItemSet (juce::Array<int>& ids)
{
    ids.addArray (juce::Array<int> { 1, separatorBarId, 2, 3, 4, separatorBarId, 5 });
}

juce::ToolbarItemComponent* ChannelToolbarFactory::createItem (int itemId)
{
    const auto text = getItemText (itemId);
    // An id outside the table has no text and gets no item.
    if (text.isEmpty())
        return nullptr;
    auto* item = new ChannelToolbarItem (itemId, text);
    item->setStyle (juce::Toolbar::textOnly);
    return item;
}

// The false keeps the framework from drawing its own button background; paintButtonArea does the
// tint.
ChannelToolbarItem::ChannelToolbarItem (int itemId, const juce::String& text)
    : juce::ToolbarItemComponent (itemId, text, false)
{
}

bool ChannelToolbarItem::getToolbarItemSizes (int, bool, int& preferredSize, int& minSize, int& maxSize)
{
    // Measured along the toolbar, so each row of this vertical one is 30 high; equal limits stop
    // it stretching or shrinking.
    preferredSize = minSize = maxSize = 30;
    return true;
}

void ChannelToolbarItem::paintButtonArea (juce::Graphics& g, int width, int height, bool isMouseOver, bool)
{
    if (isMouseOver)
    {
        g.setColour (juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::Toolbar::buttonMouseOverBackgroundColourId));
        g.fillRect (0, 0, width, height);
    }
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawText (getButtonText(), 0, 0, width, height, juce::Justification::centred, true);
}

ChannelToolbar::ChannelToolbar()
{
    addDefaultItems (factory);
    setVertical (true);
}

void ChannelToolbar::addItemListener (juce::Button::Listener* listener) { setToolbarItemListener (*this, listener, true); }
void ChannelToolbar::removeItemListener (juce::Button::Listener* listener) { setToolbarItemListener (*this, listener, false); }
