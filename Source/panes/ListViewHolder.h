#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "panes/LibraryView.h"

// The library panel: the library table with its search controls and the
// "Add Songs" button.
class ListViewHolder : public juce::Component
{
public:
    ListViewHolder();
    ~ListViewHolder() override;

    LibraryView* getLibraryView() noexcept { return &libraryView; }
    juce::Button* getAddSongsButton() noexcept { return &addSongsButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    LibraryView libraryView;
    juce::TextButton addSongsButton { "Add Songs" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListViewHolder)
};
