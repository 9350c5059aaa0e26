#pragma once

#include "shell/brevandLookAndFeel.h"

// The lessons window's channel toolbar: its buttons sit on the window's own
// background, so the look-and-feel draws none.
class ChannelToolbar : public juce::Toolbar, public brevandLookAndFeel::BackgroundlessToolbar
{
};
