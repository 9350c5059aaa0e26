/*
 * Owns the ruler and the master track and offers two heights, a minimum based on the ruler alone
 * and a preferred one that depends on the view's lanes.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ArrangementView;
class MasterTrackView;
class WaveformHorizontalRuler;

// The lower part of the timeline: the zoom ruler and, below it, the master track.
class ArrangementViewBottomContainer : public juce::Component
{
public:
    explicit ArrangementViewBottomContainer (ArrangementView* view);
    ~ArrangementViewBottomContainer() override;

    WaveformHorizontalRuler* getZoomRuler() const noexcept { return zoomRuler.get(); }
    MasterTrackView* getMasterTrack() const noexcept { return masterTrack.get(); }
    int getMinimumHeight() const;
    int getPreferredHeight() const;

    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    // Not owned; the two children also receive this pointer, so the view must outlive this
    // container.
    ArrangementView* const view;
    std::unique_ptr<WaveformHorizontalRuler> zoomRuler;
    std::unique_ptr<MasterTrackView> masterTrack;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangementViewBottomContainer)
};
