#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "common/ListViewActionBroadcaster.h"
#include "common/ListViewActionListener.h"
#include "shell/brevandTabbedComponent.h"

// A song table: the playlist (list type 0), the library (1) or the Zir Odove (2).
// Its tab caption in the tabbed component it is given shows its row count.
// It sends its list actions to the tables and services it is wired to, hears
// theirs, and follows the shared settings values it is registered with.
class ListView : public juce::Component,
                 public ListViewActionBroadcaster,
                 public ListViewActionListener,
                 public juce::Value::Listener
{
public:
    explicit ListView (int listType);
    ~ListView() override;

    int getListType() const noexcept { return listType; }
    // Stores the tabbed component whose caption shows the row count; no other effect.
    void setTabbedComponent (brevandTabbedComponent* tabs) { tabbedComponent = tabs; }
    brevandTabbedComponent* getTabbedComponent() const noexcept { return tabbedComponent; }

    int getNumRows() const noexcept { return numRows; }

    void paint (juce::Graphics&) override;
    // A shared setting changed: the rows draw again.
    void valueChanged (juce::Value&) override { repaint(); }

protected:
    // Sets the row count and tells the tab caption.
    void setNumRows (int rows);

private:
    const int listType;
    int numRows = 0;
    juce::Component::SafePointer<brevandTabbedComponent> tabbedComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListView)
};
