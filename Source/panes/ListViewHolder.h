#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "panes/LibraryView.h"

// The image button of the search field with the "Search by:" menu.
class SearchFilterButton : public juce::ImageButton
{
public:
    static constexpr int allFields = 127;

    explicit SearchFilterButton (const juce::String& name);

    void updateMenu();
    // Shows the menu; the chosen id (now the field mask), -1 when none.
    int showFilterMenu();
    int getFilterMask() const noexcept { return filterMask; }
    const juce::PopupMenu& getFilterMenu() const noexcept { return filterMenu; }

private:
    juce::PopupMenu filterMenu;
    int filterMask = allFields;
};

// The "BPM" and "Key" toggles: a grey glass button that turns flat in its
// match colour while on.
class MatchFilterTextButton : public juce::TextButton
{
public:
    MatchFilterTextButton (const juce::String& name, const juce::String& tooltip);

    void paintButton (juce::Graphics&, bool mouseOver, bool buttonDown) override;
    juce::Font getFont();

private:
    void drawButtonBackground (juce::Graphics&, juce::Colour, bool mouseOver, bool buttonDown);
};

// The library panel: "Add Songs", the match toggles and the search field over
// the library table. Typing and toggling become one coalesced filter update.
class ListViewHolder : public juce::Component,
                       public juce::TextEditor::Listener,
                       public juce::AsyncUpdater,
                       public juce::Button::Listener
{
public:
    ListViewHolder();
    ~ListViewHolder() override;

    LibraryView* getLibraryView() noexcept { return &library; }
    juce::Button* getAddSongsButton() noexcept { return &importButton; }
    SearchFilterButton& getSearchFilter() noexcept { return searchFilter; }
    juce::TextEditor& getSearchEditor() noexcept { return searchEditor; }
    juce::Button& getClearButton() noexcept { return clearButton; }
    MatchFilterTextButton& getBpmMatchButton() noexcept { return bpmMatchButton; }
    MatchFilterTextButton& getKeyMatchButton() noexcept { return keyMatchButton; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void focusOfChildComponentChanged (FocusChangeType) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}
    void textEditorFocusLost (juce::TextEditor&) override;
    void handleAsyncUpdate() override;

private:
    LibraryView library;
    SearchFilterButton searchFilter { "searchFilter" };
    juce::ImageButton clearButton { "clearButton" };
    juce::TextEditor searchEditor { "searchEditor" };
    juce::ImageButton importButton { "import" };
    MatchFilterTextButton bpmMatchButton { "bpmMatchButton", {} };
    MatchFilterTextButton keyMatchButton { "keyMatchButton", {} };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListViewHolder)
};
