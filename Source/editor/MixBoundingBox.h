#pragma once

#include "mix/MixControlMessageBroadcaster.h"
#include "mix/SynthEngineMixInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ArrangementView;
class ArrangementViewTopContainer;

// The transition box over the selected mix's overlap; its selections and drags
// go out as mix-control messages (to the transport bar and the session document).
class MixBoundingBox : public juce::Component, public MixControlMessageBroadcaster
{
public:
    MixBoundingBox (ArrangementView* view, ArrangementViewTopContainer* container);
    ~MixBoundingBox() override;

    // Stands for mix i (-1 none) and, for a mix, takes its overlap's x and width.
    void setMixIndex (int i);
    int getMixIndex() const noexcept { return mixIndex; }
    // As setMixIndex, then posts the selection (the session document applies it).
    void selectMix (int i);

    // True when the flag changed.
    bool setAutomationEditing (bool editing);
    bool isAutomationEditing() const noexcept { return automationEditing; }

    void paint (juce::Graphics&) override;

private:
    ArrangementView* const view;
    ArrangementViewTopContainer* const topContainer;
    SynthEngineMixInfo mixInfo;
    int mixIndex = -1;
    bool automationEditing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixBoundingBox)
};
