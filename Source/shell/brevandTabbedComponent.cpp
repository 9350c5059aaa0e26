/*
 * Looks up a list type in a small table and writes the song count into that tab's caption.
 */
#include "shell/brevandTabbedComponent.h"

#include "common/ListViewAction.h"

brevandTabbedComponent::brevandTabbedComponent (juce::TabbedButtonBar::Orientation orientation)
    : juce::TabbedComponent (orientation)
{
}

juce::String brevandTabbedComponent::captionFor (const juce::String& word, int count)
{
    // The space in the word separates the count: "Playlist " with 12 gives "Playlist (12)".
    return count > 0 ? word + "(" + juce::String (count) + ")" : word;
}

void brevandTabbedComponent::updateTabCount (int listType, int count)
{
    struct Caption
    {
        int listType, tab;
        const char* word;
    };
    // Two types share tab 0, so its caption shows whichever reported last.
    static constexpr Caption captions[] = {
        { libraryListType, 0, "Library " },
        { playlistListType, 0, "Playlist " },
        { mixVaultListType, 1, "Zir Odove " },
    };
    for (const auto& c : captions)
        if (c.listType == listType)
            setTabName (c.tab, captionFor (c.word, count));
}
