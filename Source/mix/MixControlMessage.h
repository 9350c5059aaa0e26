#pragma once

#include "mix/MixSettings.h"

#include <juce_events/juce_events.h>

// A change of a transition made in a view (mix panel, mix bounding box,
// scratch volume slider), posted to the session document and the transport.
class MixControlMessage : public juce::Message
{
public:
    enum Kind : int
    {
        mixSelected = 0,
        mixEdited = 1,
        mixDragStarted = 2,
        mixDragged = 3,
        scratchVolumeChanged = 4,
        fadeInTypeChanged = 5,
        fadeOutTypeChanged = 6,
        numKinds = 7
    };

    MixControlMessage (int kind, int senderId);

    // A fresh message with every field (the framework's messages cannot be copied).
    MixControlMessage* clone() const;

    const int kind;
    const int senderId;
    int previous = -1;  // the previously selected mix (kind 0)
    int mix = -1;       // the mix; for kind 0 the newly selected one
    MixSettings before; // only its scratch volume is used (kind 4)
    MixSettings after;
};
