#pragma once

#include "common/ListViewActionListener.h"

// A sender of list actions: each send posts one copy of the text to every
// registered listener (the most recently registered first) and returns at
// once. Safe to call from any thread; delivery is on the message thread.
class ListViewActionBroadcaster : public juce::ActionBroadcaster
{
public:
    ListViewActionBroadcaster() = default;
    ~ListViewActionBroadcaster() override = default;

    // A null listener is ignored.
    void addListener (ListViewActionListener* listener);
    void removeListener (ListViewActionListener* listener);

    void sendSongsAdded (int listType, int insertIndex, const juce::Array<int>& ids);
    void sendSongsRemoved (int listType, const juce::Array<int>& ids);
    void sendSongsMoved (int listType, const juce::Array<int>& newOrder);
    void sendCopyTempos (int listType, const juce::Array<int>& rows);
    void sendPreviewSong (int listType, int id);
    void sendSelectionChanged (int listType, const juce::Array<int>& ids);
    void sendSongAnalyzed (int sender, int songId);
    void sendAnalysisFailed (int sender);
    void sendAnalysisProgress (int sender, int songId, int percent);
    void sendHintSongChanged (int listType, int clipId);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListViewActionBroadcaster)
};
