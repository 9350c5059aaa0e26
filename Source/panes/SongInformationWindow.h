#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ListView;
class MixSessionDocument;
class SongInformation;

// The modal song information dialog around its SongInformation panel. Hiding
// it (close button, Escape) ends its modal run without applying.
class SongInformationWindow : public juce::DialogWindow
{
public:
    // Tab modes as the opener gives them: 1 Zir Odove, 2 playlist, 3 library.
    SongInformationWindow (int songIndex, ListView* sourceTable, int tabMode);
    ~SongInformationWindow() override;

    // Runs the window on `row` of `table`, centred on `owner`, until the user
    // closes it; its edits reach the library and `document` (either may be null).
    static void runFor (ListView& table, int row, juce::Component& owner, MixSessionDocument* document);

    SongInformation* getPanel() const;
    void closeButtonPressed() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongInformationWindow)
};

// The modes the opener gives by the table's list type: library 3, playlist 2, Zir Odove 1.
int songInformationTabModeFor (int listType);
