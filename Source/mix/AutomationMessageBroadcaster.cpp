/*
 * Packs each kind of automation edit into a temporary message and passes it to the listener list
 * for posting. The four value slots are positional, so the order filled in here must match the
 * order in which the receiving listener reads them.
 */
#include "mix/AutomationMessageBroadcaster.h"

#include "mix/AutomationMessage.h"

void AutomationMessageBroadcaster::postPointsDragged (int song, int type, double fromBeat, double fromValue,
                                                      double toBeat, double toValue)
{
    post ({ AutomationMessage::pointsDragged, song, type, { fromBeat, fromValue, toBeat, toValue } });
}

void AutomationMessageBroadcaster::postEditStarted (int song, int type, double beat, double value)
{
    // A single point uses slots 0 and 1; the receiver does not read the zeros in the other two for
    // this kind.
    post ({ AutomationMessage::editStarted, song, type, { beat, value, 0.0, 0.0 } });
}

void AutomationMessageBroadcaster::postPointsDragEnded (int song, int type)
{
    post ({ AutomationMessage::dragEnded, song, type });
}

void AutomationMessageBroadcaster::postSelectionDeleted (int song, int type)
{
    post ({ AutomationMessage::selectionDeleted, song, type });
}

void AutomationMessageBroadcaster::postPointAdded (int song, int type, double beat, double value)
{
    post ({ AutomationMessage::pointAdded, song, type, { beat, value, 0.0, 0.0 } });
}

void AutomationMessageBroadcaster::postPointChanged (int song, int type, double beat, double value)
{
    post ({ AutomationMessage::pointChanged, song, type, { beat, value, 0.0, 0.0 } });
}

void AutomationMessageBroadcaster::postDefaultRestored (int song, int type)
{
    post ({ AutomationMessage::defaultRestored, song, type });
}

void AutomationMessageBroadcaster::postCopySongTempo (int song)
{
    // The control type 0 is only a filler, as the receiver passes on nothing but the song index.
    post ({ AutomationMessage::copySongTempo, song, 0 });
}

void AutomationMessageBroadcaster::post (const AutomationMessage& message) const
{
    listeners.post (message);
}
