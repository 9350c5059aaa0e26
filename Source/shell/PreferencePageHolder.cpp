/*
 * Backs the preference dialog with pages that are made on first show and then hidden, not
 * destroyed, when another is shown, so a page keeps its state while the user switches. The OK
 * button applies the pages made so far and ends the dialog with 1; Cancel ends it with 0 and
 * applies nothing. Loops over the page array hold the array's own lock.
 */
#include "shell/PreferencePageHolder.h"

#include "engine/AudioDeviceSetup.h"
#include "shell/GeneralPreferencesPage.h"
#include "shell/TagPreferencesPage.h"

namespace
{
std::unique_ptr<juce::TextButton> dialogButton (const juce::String& name, const juce::String& text)
{
    auto b = std::make_unique<juce::TextButton> (name);
    b->setButtonText (text);
    b->setTooltip ({});
    // Pages join the same parent later and would otherwise be placed in front of the buttons.
    b->setAlwaysOnTop (true);
    return b;
}
} // namespace

PreferencePageHolder::PreferencePageHolder()
    : okButton (dialogButton ("ok", "OK")),
      cancelButton (dialogButton ("cancel", "Cancel"))
{
    for (auto* b : { okButton.get(), cancelButton.get() })
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }
    // Calls resized(), which uses both buttons, so they must exist by now.
    setSize (600, 300);
}

PreferencePageHolder::~PreferencePageHolder()
{
    // Last made first: the audio page decides on its own end whether to keep its device.
    const juce::ScopedLock lock (pages.getLock());
    while (! pages.isEmpty())
        pages.removeLast();
    for (auto* b : { okButton.get(), cancelButton.get() })
        b->removeListener (this);
}

std::unique_ptr<PreferencesPage> PreferencePageHolder::createPage (const juce::String& pageName)
{
    if (pageName == GeneralPreferencesPage::pageName)
        return std::make_unique<GeneralPreferencesPage>();
    if (pageName == TagPreferencesPage::pageName)
        return std::make_unique<TagPreferencesPage>();
    if (pageName == AudioDeviceSetup::pageName)
        return std::make_unique<AudioDeviceSetup>();
    return {};
}

void PreferencePageHolder::showPage (const juce::String& pageName)
{
    PreferencesPage* shown = nullptr;
    {
        const juce::ScopedLock lock (pages.getLock());
        // Runs on after a match, so that the other pages are all hidden.
        for (auto* page : pages)
        {
            if (page->getPageName() == pageName)
                shown = page;
            else
                page->setVisible (false);
        }
    }
    if (shown == nullptr)
    {
        auto page = createPage (pageName);
        if (page == nullptr)
            return;
        shown = page.get();
        // Added hidden; the array below takes ownership, as the parent component only refers to
        // its children.
        addChildComponent (*shown);
        const juce::ScopedLock lock (pages.getLock());
        pages.add (page.release());
    }
    shown->setVisible (true);
}

void PreferencePageHolder::applyAllPages()
{
    const juce::ScopedLock lock (pages.getLock());
    for (auto* page : pages)
        page->applyChanges();
}

void PreferencePageHolder::closeDialog (int result)
{
    // Outside a dialog window there is nothing to end and the call does nothing.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
}

void PreferencePageHolder::buttonClicked (juce::Button* button)
{
    if (button == okButton.get())
    {
        applyAllPages();
        closeDialog (1);
    }
    else if (button == cancelButton.get())
    {
        closeDialog (0);
    }
}

void PreferencePageHolder::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void PreferencePageHolder::resized()
{
    // At 600 x 300, OK spans x 380 to 476 and Cancel 492 to 588, both from y 266.
    okButton->setBounds (getWidth() - 220, getHeight() - 34, 96, 24);
    cancelButton->setBounds (getWidth() - 108, getHeight() - 34, 96, 24);
}

int PreferencePageHolder::getNumPages() const
{
    return pages.size();
}

PreferencesPage* PreferencePageHolder::getPage (int index) const
{
    // An index out of range gives null.
    return pages[index];
}
