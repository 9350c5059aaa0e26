#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A tabbed component whose captions carry the number of songs of the list each
// tab shows; the song tables call updateTabCount when their row count changes.
class brevandTabbedComponent : public juce::TabbedComponent
{
public:
    explicit brevandTabbedComponent (juce::TabbedButtonBar::Orientation orientation);

    // List type 1 (library) names tab 0 "Library ", 0 (playlist) tab 0
    // "Playlist ", 2 (Zir Odove) tab 1 "Zir Odove "; a count above 0 follows
    // in brackets. Other types change nothing.
    virtual void updateTabCount (int listType, int count);

    static juce::String captionFor (const juce::String& word, int count);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (brevandTabbedComponent)
};
