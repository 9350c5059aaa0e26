#pragma once

#include "mix/ArrangementManagerListener.h"
#include "mix/AutomationMessageBroadcaster.h"
#include "shell/AppViewChangeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ArrangementViewTopContainer;
class MixBoundingBox;

// The mix timeline shown in the main window's scrolling viewport. It follows
// the zoom slider, the arrangement, the main view state and
// "AutoselectEnabled", and sends automation edits.
class ArrangementView : public juce::Component,
                        public ArrangementManagerListener,
                        public AppViewChangeListener,
                        public juce::Value::Listener,
                        public AutomationMessageBroadcaster,
                        private juce::Slider::Listener
{
public:
    // `keepResizerHidden` false: the timeline's own resizer bar stays usable.
    ArrangementView (juce::Viewport& viewport, juce::Slider& zoomSlider, bool keepResizerHidden);
    ~ArrangementView() override;

    int getNumClips() const noexcept { return numClips; }
    ArrangementViewTopContainer* getTopContainer() noexcept { return topContainer.get(); }
    MixBoundingBox* getMixBoundingBox() noexcept { return mixBoundingBox.get(); }
    juce::Value& getFollowPlaybackValue() noexcept { return followPlayback; }
    // Reloads the song of that clip after its file changed.
    void refreshClip (int clipIndex);

    double getZoom() const noexcept { return zoom; }

    void paint (juce::Graphics&) override;
    void resized() override;

    void songsAdded (int, const juce::Array<int>&) override;
    void songsRemoved (const juce::Array<int>&) override;
    void arrangementReloaded() override;
    void viewModeChanged (int) override {}
    void masterTrackVisibilityChanged (int) override { repaint(); }
    void valueChanged (juce::Value&) override {}

private:
    void sliderValueChanged (juce::Slider*) override;
    void countClips();

    juce::Slider& zoomSlider;
    std::unique_ptr<ArrangementViewTopContainer> topContainer;
    std::unique_ptr<MixBoundingBox> mixBoundingBox;
    juce::Value followPlayback { juce::var (true) };
    int numClips = 0;
    double zoom = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangementView)
};
