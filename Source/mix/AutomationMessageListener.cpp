/*
 * Unpacks a received automation edit and calls the one callback that matches its kind, with just
 * the arguments that kind uses.
 */
#include "mix/AutomationMessageListener.h"

#include "mix/AutomationMessage.h"

void AutomationMessageListener::handleMessage (const juce::Message& message)
{
    const auto* m = dynamic_cast<const AutomationMessage*> (&message);
    // A message of another type gives null here and is dropped without effect.
    if (m == nullptr)
        return;

    const int song = m->songIndex, type = m->controlType;
    const auto& v = m->values;
    switch (m->kind)
    {
        // A drag is the one kind that reads all four slots: { 4, 0.5, 8, 1 } goes from beat 4,
        // value 0.5 to beat 8, value 1.
        case AutomationMessage::pointsDragged:    automationPointsDragged (song, type, v[0], v[1], v[2], v[3]); break;
        case AutomationMessage::editStarted:      automationEditStarted (song, type, v[0], v[1]); break;
        case AutomationMessage::dragEnded:        automationDragEnded (song, type); break;
        case AutomationMessage::selectionDeleted: automationSelectionDeleted (song, type); break;
        case AutomationMessage::pointAdded:       automationPointAdded (song, type, v[0], v[1]); break;
        case AutomationMessage::pointChanged:     automationPointChanged (song, type, v[0], v[1]); break;
        case AutomationMessage::defaultRestored:  automationDefaultRestored (song, type); break;
        case AutomationMessage::copySongTempo:    copySongTempo (song); break;
        default: break;
    }
}
