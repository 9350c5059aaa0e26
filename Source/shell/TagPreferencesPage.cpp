/*
 * Builds three combo boxes with their labels, fills them from the settings and writes them back in
 * applyChanges(). The item ids carry the meaning: in the two on/off boxes 1 is off and 2 is on,
 * while the comments box uses its id, 1 to 3, directly as the stored value.
 */
#include "shell/TagPreferencesPage.h"

#include "common/Settings.h"
#include "shell/PreferencePageLook.h"

using namespace PreferencePageLook;

TagPreferencesPage::TagPreferencesPage()
{
    keyHeading = heading ("Key", { 18, 83, 44, 24 });
    addAndMakeVisible (*keyHeading);
    bpmHeading = heading ("BPM", { 18, 12, 48, 24 });
    addAndMakeVisible (*bpmHeading);
    initialKeyInfo = std::make_unique<InfoButton> ("May not be compatible with other applications.");
    initialKeyInfo->setBounds (516, 165, 15, 15);
    addAndMakeVisible (*initialKeyInfo);
    // These ids are what the settings store, so renumbering them would change the meaning of a
    // choice saved earlier.
    keyToComments = choice ("keyToComments", { 212, 120, 296, 24 },
                            { { "none", 1 }, { "Write to beginning of Comments tag", 2 }, { "Write to end of Comments tag", 3 } });
    addAndMakeVisible (*keyToComments);
    commentsLabel = label ("commentsLabel", "comments:", { 128, 120, 82, 24 }, juce::Justification::centredRight);
    addAndMakeVisible (*commentsLabel);
    initKeyLabel = label ("initKeyLabel", "initial key:", { 130, 160, 80, 24 }, juce::Justification::centredRight);
    addAndMakeVisible (*initKeyLabel);
    keyToInitialKey = choice ("keyToInitialKey", { 212, 160, 296, 24 }, { { "none", 1 }, { "Write to \"Initial key\" tag", 2 } });
    addAndMakeVisible (*keyToInitialKey);
    bpmToBpm = choice ("bpmToBpm", { 212, 42, 296, 24 }, { { "none", 1 }, { "Write to BPM tag", 2 } });
    addAndMakeVisible (*bpmToBpm);
    bpmLabel = label ("bpmLabel", "BPM:", { 122, 42, 88, 24 }, juce::Justification::centredRight);
    addAndMakeVisible (*bpmLabel);

    for (auto* c : { keyToComments.get(), keyToInitialKey.get(), bpmToBpm.get() })
        c->addListener (this);

    bpmToBpm->setSelectedId (Settings::getWriteBpmToTag() ? 2 : 1, juce::dontSendNotification);
    const int comments = Settings::getKeyToComments();
    // A stored value that matches no item, such as 7, is skipped rather than selected.
    if (keyToComments->indexOfItemId (comments) >= 0)
        keyToComments->setSelectedId (comments, juce::dontSendNotification);
    keyToInitialKey->setSelectedId (Settings::getWriteKeyToTag() ? 2 : 1, juce::dontSendNotification);

    setSize (pageWidth, pageHeight);
}

TagPreferencesPage::~TagPreferencesPage()
{
    // The boxes are members and still exist here; they are destroyed after this body has run.
    for (auto* c : { keyToComments.get(), keyToInitialKey.get(), bpmToBpm.get() })
        c->removeListener (this);
}

int TagPreferencesPage::applyChanges()
{
    Settings::setWriteBpmToTag (bpmToBpm->getSelectedId() == 2);
    // Stored as it is: "Write to end of Comments tag" saves 3, which the constructor selects again
    // next time.
    Settings::setKeyToComments (keyToComments->getSelectedId());
    Settings::setWriteKeyToTag (keyToInitialKey->getSelectedId() == 2);
    return 0;
}

void TagPreferencesPage::paint (juce::Graphics& g)
{
    paintBackground (g, { 24, 96 });
}
