#pragma once

#include "common/ListViewActionListener.h"
#include "editor/LevelMeter.h"
#include "mix/ArrangementManagerListener.h"
#include "mix/AutomationMessageListener.h"
#include "mix/MixControlMessageListener.h"
#include "shell/MainPanes.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AudioFilePlayer;
class Timebase;

// The transport bar under the timeline: mix playback, the song preview player
// and the follow-playback switch. The main component wires it to the tables,
// the arrangement, the transition box, the timeline and "AutoscrollEnabled".
// The mix and the song preview never play together: starting one stops the other.
class Transport : public juce::Component,
                  public ListViewActionListener,
                  public juce::ChangeListener,
                  private juce::Timer,
                  public ArrangementManagerListener,
                  public juce::Value::Listener,
                  public MixControlMessageListener,
                  public AutomationMessageListener,
                  public juce::Button::Listener,
                  public juce::Slider::Listener,
                  public MainPanes::TransportPane
{
public:
    static constexpr int refreshMs = 50;
    static constexpr double stepSeconds = 1.0;

    Transport();
    ~Transport() override;

    // Stops the song preview (with `unload` also lets go of its file) and the mix play head.
    void stopPlayback (bool unload) override;
    // Starts the mix unless it plays already; the song preview stops first.
    void startMixPlayback() override;
    // Plays the selected transition from its preview start; it stops by itself past its end.
    void previewSelectedMix() override;
    void stopMixPreview() override;
    double getMixPreviewEnd() const noexcept { return previewStopTime; }

    juce::Button* getFollowPlaybackButton() noexcept override { return &followButton; }
    juce::Component& getComponent() noexcept override { return *this; }
    AudioFilePlayer* getPreviewPlayer() noexcept { return previewPlayer.get(); }

    // For the views' tests and the figure of the refresh cost.
    juce::Button& getPlayButton() noexcept { return playButton; }
    juce::Button& getStopButton() noexcept { return stopButton; }
    juce::Button& getFastForwardButton() noexcept { return fastForwardButton; }
    juce::Button& getRewindButton() noexcept { return rewindButton; }
    juce::Button& getVolumeButton() noexcept { return volumeButton; }
    juce::Slider& getPositionSlider() noexcept { return positionSlider; }
    juce::String getTimeText() const { return timeLabel.getText(); }
    juce::String getTempoText() const { return tempoLabel.getText(); }
    LevelMeterPanel& getLevelMeters() noexcept { return levelMeters; }
    bool isRefreshing() const { return isTimerRunning(); }
    // One refresh as the 50 ms timer does it.
    void refresh() { timerCallback(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonStateChanged (juce::Button*) override;

    void previewSongRequested (int listType, int id) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void valueChanged (juce::Value&) override;

    void songsAdded (int firstIndex, const juce::Array<int>& clipIds) override;
    void songsRemoved (const juce::Array<int>& indices) override;
    void songsMoved (const juce::Array<int>& permutation) override;
    void songChanged (int songIndex) override;
    void mixChanged (int fromMixIndex) override;
    void selectedMixChanged (int senderId) override;
    void arrangementReloaded() override;

    void mixSelected (int, int, int) override {}
    void mixEdited (int, int, const MixSettings&) override {}
    void mixDragStarted (int senderId, int mix) override;
    void mixDragged (int, int, const MixSettings&) override {}
    void scratchVolumeChanged (int, int, float, float) override {}
    void fadeTypeChanged (int, int, bool, int) override {}

    void automationPointsDragged (int, int, double, double, double, double) override {}
    void automationEditStarted (int songIndex, int controlType, double beat, double value) override;
    void automationDragEnded (int, int) override {}
    void automationSelectionDeleted (int songIndex, int controlType) override;
    void automationPointAdded (int songIndex, int controlType, double beat, double value) override;
    void automationPointChanged (int songIndex, int controlType, double beat, double value) override;
    void automationDefaultRestored (int songIndex, int controlType) override;
    void copySongTempo (int songIndex) override;

    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

private:
    void timerCallback() override;

    void updatePositionSlider();
    double getPlaybackProportion() const;
    void updateMixLength();
    void updateTimeDisplay();
    void updateTempoDisplay();
    void updateLevelMeters();
    void resumeIfPreviewing();
    void restartPreviewOnEdit();
    void step (juce::Button&, double delta);
    bool previewPlays() const;

    double mixLength = 0.0;
    std::unique_ptr<AudioFilePlayer> previewPlayer;
    double previewStopTime = 0.0;
    Timebase* timebase = nullptr;
    bool autoFollow = false;
    bool previewInterrupted = false;
    juce::ImageButton playButton { "play button" };
    juce::ImageButton fastForwardButton { "foward button" };
    juce::ImageButton rewindButton { "rewind button" };
    juce::ImageButton volumeButton { "volume button" };
    juce::ImageButton stopButton { "stop button" };
    juce::Slider positionSlider { "new slider" };
    juce::Label timeLabel { "new label" };
    juce::Label tempoLabel { "new label" };
    juce::ImageButton followButton { "pickup cursor button" };
    LevelMeterPanel levelMeters;
    juce::Image backgroundImage;
    juce::Image displayImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Transport)
};
