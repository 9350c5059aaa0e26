#pragma once

#include "mix/MixControlMessageBroadcaster.h"
#include "mix/MixSettings.h"
#include "mix/SynthEngineMixInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ArrangementView;
class ArrangementViewTopContainer;

// The transition box over the selected mix's overlap. Its left edge (or a grab
// over the incoming song) drags the mix point, its right edge the mix length;
// each step is applied to the arrangement at once so the timeline follows the
// mouse, and the gesture is posted as one undo step (kind 2 at the press, kind 3
// at the release). Selections go out as mix-control messages too.
class MixBoundingBox : public juce::Component, public MixControlMessageBroadcaster, public SynthEngineUtil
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

    bool isDragging() const noexcept { return pointDragActive || lengthDragActive; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    enum class Zone { none, leftEdge, rightEdge, incoming };
    Zone zoneAt (juce::Point<int> p, bool forPress) const;
    void beginDrag (bool lengthDrag);
    void stepMixPoint (double seconds);
    void stepMixLength (double seconds);
    void copyMixInfo();

    ArrangementView* const view;
    ArrangementViewTopContainer* const topContainer;
    bool lengthDragActive = false;
    bool pointDragActive = false;
    double grabOffsetSeconds = 0.0;
    bool coarse = true;
    double maxPointBeats = 0.0;
    double mixLengthBeats = 0.0;
    double maxLengthBeats = 0.0;
    double lastMixPointBeats = 0.0;
    SynthEngineMixInfo mixInfo;
    int mixIndex = -1;
    bool automationEditing = false;
    MixSettings settingsAtPress; // a gesture that changed nothing leaves no step

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixBoundingBox)
};
