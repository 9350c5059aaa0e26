/*
 * Turns each event of a song list or of the analysis into one action text and sends it to the
 * registered listeners. Every send method puts its code first and the list type or sender second;
 * then come further fixed arguments and, for some codes, a list of unstated length that runs to
 * the end. A reader must therefore know the code to tell them apart.
 */
#include "common/ListViewActionBroadcaster.h"

using ListViewAction::makeText;

void ListViewActionBroadcaster::addListener (ListViewActionListener* listener)
{
    // A null listener is ignored here and in removeListener.
    if (listener != nullptr)
        addActionListener (listener);
}

void ListViewActionBroadcaster::removeListener (ListViewActionListener* listener)
{
    if (listener != nullptr)
        removeActionListener (listener);
}

void ListViewActionBroadcaster::sendSongsAdded (int listType, int insertIndex, const juce::Array<int>& ids)
{
    // List type 1, index 3 and ids 7 and 9 give "0 1 3 7 9".
    sendActionMessage (makeText (songsAddedCode, { listType, insertIndex }, &ids));
}

void ListViewActionBroadcaster::sendSongsRemoved (int listType, const juce::Array<int>& ids)
{
    sendActionMessage (makeText (songsRemovedCode, { listType }, &ids));
}

void ListViewActionBroadcaster::sendSongsMoved (int listType, const juce::Array<int>& newOrder)
{
    sendActionMessage (makeText (songsMovedCode, { listType }, &newOrder));
}

void ListViewActionBroadcaster::sendCopyTempos (int listType, const juce::Array<int>& rows)
{
    sendActionMessage (makeText (copyTemposCode, { listType }, &rows));
}

void ListViewActionBroadcaster::sendPreviewSong (int listType, int id)
{
    sendActionMessage (makeText (previewSongCode, { listType, id }));
}

void ListViewActionBroadcaster::sendSelectionChanged (int listType, const juce::Array<int>& ids)
{
    sendActionMessage (makeText (selectionChangedCode, { listType }, &ids));
}

void ListViewActionBroadcaster::sendSongAnalyzed (int sender, int songId)
{
    sendActionMessage (makeText (songAnalyzedCode, { sender, songId }));
}

void ListViewActionBroadcaster::sendAnalysisFailed (int sender)
{
    sendActionMessage (makeText (analysisFailedCode, { sender }));
}

void ListViewActionBroadcaster::sendAnalysisProgress (int sender, int songId, int percent)
{
    // Sender 256, song 12 and 50 percent give "8 256 12 50".
    sendActionMessage (makeText (analysisProgressCode, { sender, songId, percent }));
}

void ListViewActionBroadcaster::sendHintSongChanged (int listType, int clipId)
{
    sendActionMessage (makeText (hintSongChangedCode, { listType, clipId }));
}
