#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class AudioFilePlayer;

// The panel behind the tempo editor's "TAP": plays the song from its first bar
// on a player of its own and records the moments the user presses the space
// bar (or the panel's button) with the music. The tempo is 60 over the mean
// time between presses of one playing run.
class BpmTapWindow : public juce::Component, public juce::Button::Listener
{
public:
    // One press: the player's position and the playing run it belongs to.
    struct Tap
    {
        double seconds;
        int run;
    };
    // 60 over the mean interval between taps of the same run; a restart of
    // playback begins a new run, so the jump back is no interval. 0 without
    // an interval or when the mean is not above 0.
    static double tappedBpmOf (const std::vector<Tap>& taps);

    BpmTapWindow (int songId, double startSeconds, bool fromLibrary);
    ~BpmTapWindow() override;

    double getTappedBpm() const { return tappedBpmOf (taps); }
    const std::vector<Tap>& getTaps() const noexcept { return taps; }
    AudioFilePlayer& getPlayer() noexcept { return *player; }
    juce::TextButton& getPlayButton() noexcept { return playButton; }
    juce::TextButton& getOkayButton() noexcept { return okayButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    int songId;
    double startTime;
    std::unique_ptr<AudioFilePlayer> player;
    std::vector<Tap> taps;
    int run = 0;
    bool fromLibrary;
    juce::Label instructions { "new label" };
    juce::TextButton playButton { "play and beat button" };
    juce::TextButton okayButton { "okay button" };
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BpmTapWindow)
};
