#pragma once

#include <juce_events/juce_events.h>

#include <array>

// An edit of an automation path made in a view, posted to the session document
// (which records it as an undo step) and to the transport.
class AutomationMessage : public juce::Message
{
public:
    enum Kind : int
    {
        pointsDragged = 0,    // from beat, from value, to beat, to value
        editStarted = 1,      // beat and value of the grabbed point
        dragEnded = 2,
        selectionDeleted = 3,
        pointAdded = 4,       // beat, value (stored form)
        pointChanged = 5,     // beat, value (stored form)
        defaultRestored = 6,
        copySongTempo = 7,    // the song index only
        numKinds = 8
    };

    using Values = std::array<double, 4>;

    AutomationMessage (int kind, int songIndex, int controlType, const Values& values = {});

    // A fresh message with the same fields (the framework's messages cannot be copied).
    AutomationMessage* clone() const;

    const int kind;
    const int songIndex; // -1: the master track
    const int controlType;
    const Values values;
};
