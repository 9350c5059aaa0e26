#pragma once

#include "editor/AudioThumbnailClip.h"

class ArrangementView;
class ArrangementViewTopContainer;
class AutomationController;
class MixBoundingBox;
class TempoAudioThumbnail;

// One song of the mix on the timeline: its waveform on the tempo-mapped axis,
// its title and state, its automation envelopes (edited through its own
// controller), the transition under a click, and its pop-up menu.
class ArrangementThumbnailClip : public AudioThumbnailClip
{
public:
    ArrangementThumbnailClip (ArrangementView* view, ArrangementViewTopContainer* container);
    ~ArrangementThumbnailClip() override;

    // Shows the arrangement clip with that id.
    void setSongId (int clipId) override;
    void setClipIndex (int index) override;
    int getClipIndex() const override;
    std::unique_ptr<SongItem> getSong() const override;
    std::unique_ptr<juce::AudioThumbnail> createThumbnail() override;
    double getSecondsPerPixel() const override;
    void drawWaveform (juce::Graphics&, const SongItem& song, int x, int y, int width, int height, double startTime,
                       double endTime, int channel, float zoom) override;

    AutomationController* getAutomationController() const noexcept { return automation.get(); }
    TempoAudioThumbnail* getTempoThumbnail() const noexcept { return tempoThumbnail; }
    void showPopupMenu (const juce::MouseEvent&);

    // The menu's title: padded to 10 characters, cut to 15 and "..." beyond 18.
    static juce::String menuTitle (const juce::String& songTitle);

    // With the automation controller's visibility items (-2, 1, 7, 4, 2, 9, 10).
    enum MenuItem
    {
        songInformationItem = 11,
        copyTempoItem = 12,
        browseItem = 13
    };
    // The envelopes a clip offers, and their order in its menu.
    static const juce::Array<int>& getControlTypes();
    static const juce::Array<int>& getMenuOrder();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    ArrangementView* const view;
    ArrangementViewTopContainer* const topContainer;
    MixBoundingBox* const transitionBox;
    TempoAudioThumbnail* tempoThumbnail = nullptr;
    std::unique_ptr<AutomationController> automation;
    int pendingIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangementThumbnailClip)
};
