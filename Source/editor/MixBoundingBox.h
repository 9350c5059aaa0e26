#pragma once

#include "mix/MixControlMessageBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The timeline's draggable transition box; its drags go out as mix-control
// messages (to the transport bar and the session document).
class MixBoundingBox : public juce::Component, public MixControlMessageBroadcaster
{
public:
    MixBoundingBox();
    ~MixBoundingBox() override;

    void paint (juce::Graphics&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixBoundingBox)
};
