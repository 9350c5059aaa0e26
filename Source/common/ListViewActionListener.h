#pragma once

#include "common/ListViewAction.h"

#include <juce_events/juce_events.h>

// A receiver of list actions. Each text is read on the message thread and
// handed to the callback of its code; every callback does nothing unless
// overridden. The arrays live only for the call.
class ListViewActionListener : public juce::ActionListener
{
public:
    ~ListViewActionListener() override = default;

    void actionListenerCallback (const juce::String& message) override;

    virtual void listSelectionChanged (int listType, const juce::Array<int>& ids) {}
    virtual void previewSongRequested (int listType, int id) {}
    virtual void songAnalyzed (int sender, int songId) {}
    virtual void songAnalysisFailed (int sender) {}
    virtual void songAnalysisProgress (int sender, int songId, int percent) {}
    virtual void songsAddedToList (int listType, int insertIndex, const juce::Array<int>& libraryIds) {}
    virtual void songsMovedInList (int listType, const juce::Array<int>& newOrder) {}
    virtual void songsRemovedFromList (int listType, const juce::Array<int>& ids) {}
    virtual void copyTemposRequested (int listType, const juce::Array<int>& rows) {}
    virtual void hintSongChanged (int listType, int clipId) {}
};
