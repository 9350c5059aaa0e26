/*
 * Builds the preferences dialog from one table of pages. The toolbar asks this panel, as its item
 * factory, for the ids and then for a button for each id. A click reaches buttonClicked, which
 * leaves only that button on and passes its label to the page holder. The constructor opens the
 * first page by the same route.
 */
#include "shell/brevandPreferencesPanel.h"

#include "TorvoArt.h"

namespace
{
struct ToolbarPage
{
    int id;
    const char* label;
    const char* icon;
    int iconSize;
};

// Ids must be positive, as the toolbar keeps negative ones for separators and spacers. The label
// is also the name given to showPage, so it must agree with the page holder's names.
const ToolbarPage toolbarPages[] = {
    { 1, "General", TorvoArt::prefs_general_png, TorvoArt::prefs_general_pngSize },
    { 2, "Tags", TorvoArt::prefs_tags_png, TorvoArt::prefs_tags_pngSize },
    { 3, "Audio Setup", TorvoArt::prefs_audio_png, TorvoArt::prefs_audio_pngSize },
};

// Called twice for each button, which takes ownership of both drawables; the picture comes from
// the image cache.
std::unique_ptr<juce::Drawable> iconDrawable (const ToolbarPage& page)
{
    auto d = std::make_unique<juce::DrawableImage>();
    d->setImage (juce::ImageCache::getFromMemory (page.icon, page.iconSize));
    return d;
}
} // namespace

brevandPreferencesPanel::brevandPreferencesPanel()
{
    toolbar = std::make_unique<juce::Toolbar>();
    addAndMakeVisible (*toolbar);
    toolbar->setName ("toolbar");
    toolbar->setStyle (juce::Toolbar::iconsWithText);
    toolbar->addDefaultItems (*this);

    pageHolder = std::make_unique<PreferencePageHolder>();
    addAndMakeVisible (*pageHolder);

    for (int i = 0; i < toolbar->getNumItems(); ++i)
        toolbar->getItemComponent (i)->addListener (this);
    // The synchronous notification calls buttonClicked at once, so the listeners and pageHolder
    // must be in place by now.
    if (toolbar->getNumItems() > 0)
        toolbar->getItemComponent (0)->setToggleState (true, juce::sendNotificationSync);

    // Comes last because resized() uses both children.
    setSize (600, 500);
}

brevandPreferencesPanel::~brevandPreferencesPanel()
{
    for (int i = 0; i < toolbar->getNumItems(); ++i)
        toolbar->getItemComponent (i)->removeListener (this);
    pageHolder.reset();
    toolbar.reset();
}

void brevandPreferencesPanel::buttonClicked (juce::Button* button)
{
    auto* clicked = dynamic_cast<juce::ToolbarItemComponent*> (button);
    if (clicked == nullptr || clicked->getToolbar() != toolbar.get())
        return;
    for (int i = 0; i < toolbar->getNumItems(); ++i)
    {
        auto* item = toolbar->getItemComponent (i);
        // A click on the button that is already on toggles it off, so it is set on again here.
        // Without notification this cannot call back into buttonClicked.
        item->setToggleState (item == clicked, juce::dontSendNotification);
    }
    pageHolder->showPage (clicked->getButtonText());
}

void brevandPreferencesPanel::getAllToolbarItemIds (juce::Array<int>& ids)
{
    for (const auto& page : toolbarPages)
        ids.add (page.id);
}

void brevandPreferencesPanel::getDefaultItemSet (juce::Array<int>& ids)
{
    getAllToolbarItemIds (ids);
}

// The toolbar owns the returned button; an unknown id gives null.
juce::ToolbarItemComponent* brevandPreferencesPanel::createItem (int itemId)
{
    for (const auto& page : toolbarPages)
    {
        if (page.id != itemId)
            continue;
        auto* button = new juce::ToolbarButton (itemId, page.label, iconDrawable (page), iconDrawable (page));
        button->setClickingTogglesState (true);
        return button;
    }
    return nullptr;
}

void brevandPreferencesPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colour (0xb2808080));
    g.drawRect (0, 0, getWidth(), 70, 1);
}

void brevandPreferencesPanel::resized()
{
    const int h = getHeight();
    const int toolbarHeight = juce::roundToInt (0.172 * h);
    toolbar->setBounds (0, 0, getWidth(), toolbarHeight);
    // At a height of 500 the toolbar takes 86 pixels, the gap is 1 and the pages start at 87.
    pageHolder->setBounds (0, toolbarHeight + juce::roundToInt (0.0025 * h), getWidth(), h - toolbarHeight);
}

int brevandPreferencesPanel::showDialog (juce::Component* centreAround)
{
    juce::DialogWindow::LaunchOptions options;
    // The dialog owns the panel and deletes it.
    options.content.setOwned (new brevandPreferencesPanel());
    options.dialogTitle = "Preferences";
    options.componentToCentreAround = centreAround;
    options.dialogBackgroundColour = juce::Colours::white;
    options.escapeKeyTriggersCloseButton = false;
    options.useNativeTitleBar = true;
    options.resizable = false;
    // Blocks until the dialog is closed.
    return options.runModal();
}
