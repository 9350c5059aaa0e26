#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ArrangementView;
class ArrangementViewTopContainer;

// One song of the mix on the timeline: its clip id, its index in the
// arrangement, its bounds and its frame with the title.
class ArrangementThumbnailClip : public juce::Component
{
public:
    ArrangementThumbnailClip (ArrangementView* view, ArrangementViewTopContainer* container);
    ~ArrangementThumbnailClip() override;

    // Shows the arrangement clip with that id.
    void setSongId (int clipId);
    int getSongId() const noexcept { return songId; }
    void setClipIndex (int index) { clipIndex = index; }
    int getClipIndex() const noexcept { return clipIndex; }

    void paint (juce::Graphics&) override;

private:
    ArrangementView* const view;
    ArrangementViewTopContainer* const topContainer;
    int songId = -1;
    int clipIndex = -1;
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangementThumbnailClip)
};
