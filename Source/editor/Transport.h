#pragma once

#include "common/ListViewActionListener.h"
#include "mix/ArrangementManagerListener.h"
#include "mix/AutomationMessageListener.h"
#include "mix/MixControlMessageListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AudioFilePlayer;

// The transport bar under the timeline: mix playback, the song preview player
// and the follow-playback switch. The main component wires it to the tables,
// the arrangement, the transition box, the timeline and "AutoscrollEnabled".
class Transport : public juce::Component,
                  public ListViewActionListener,
                  public ArrangementManagerListener,
                  public MixControlMessageListener,
                  public AutomationMessageListener,
                  public juce::Value::Listener
{
public:
    Transport();
    ~Transport() override;

    // Stops the song preview (with `unload` also lets go of its file) and the mix play head.
    void stopPlayback (bool unload);
    // Starts the mix unless it plays already; the song preview stops first.
    void startMixPlayback();
    // Plays the selected transition from its preview start; stopMixPreview ends it.
    void previewSelectedMix();
    void stopMixPreview();
    double getMixPreviewEnd() const noexcept { return mixPreviewEnd; }

    juce::Button* getFollowPlaybackButton() noexcept { return &followButton; }
    AudioFilePlayer* getPreviewPlayer() noexcept { return previewPlayer.get(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    // List actions: a song asked for preview plays in the preview player.
    void previewSongRequested (int listType, int id) override;

    void arrangementReloaded() override {}

    void mixSelected (int, int, int) override {}
    void mixEdited (int, int, const MixSettings&) override {}
    void mixDragStarted (int, int) override {}
    void mixDragged (int, int, const MixSettings&) override {}
    void scratchVolumeChanged (int, int, float, float) override {}
    void fadeTypeChanged (int, int, bool, int) override {}

    void automationPointsDragged (int, int, double, double, double, double) override {}
    void automationEditStarted (int, int, double, double) override {}
    void automationDragEnded (int, int) override {}
    void automationSelectionDeleted (int, int) override {}
    void automationPointAdded (int, int, double, double) override {}
    void automationPointChanged (int, int, double, double) override {}
    void automationDefaultRestored (int, int) override {}
    void copySongTempo (int) override {}

    void valueChanged (juce::Value&) override {}

private:
    std::unique_ptr<AudioFilePlayer> previewPlayer;
    juce::ToggleButton followButton { "Follow" };
    double mixPreviewEnd = -1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Transport)
};
