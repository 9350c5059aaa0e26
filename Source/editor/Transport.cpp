/*
 * Runs one bar over two sound sources, the mix play head in Timebase and the song preview in
 * AudioFilePlayer. Clicks and slider moves go to the preview while it plays and otherwise to the
 * mix. The sources answer with change messages, from which changeListenerCallback sets the play
 * button and starts or stops the refresh timer. While it runs, the timer redraws position, time,
 * tempo and levels and ends a mix preview that has passed previewStopTime. Arrangement edits come
 * in through listener methods that measure the mix again or restart a running preview with its new
 * limits.
 */
#include "editor/Transport.h"

#include "common/ExceptionReporting.h"
#include "common/ListViewAction.h"
#include "common/Dialogs.h"
#include "common/Settings.h"
#include "common/TimeTexts.h"
#include "editor/TransportArt.h"
#include "editor/VolumeSliderComponent.h"
#include "engine/AudioFilePlayer.h"
#include "mix/ArrangementManager.h"
#include "mix/MixTiming.h"
#include "shell/brevandLookAndFeel.h"
#include "timebase/Timebase.h"

namespace
{
// The control type whose automation edits turn a running mix preview into normal playback; see
// automationSelectionDeleted and the handlers after it.
constexpr int masterTempoControl = 0;
constexpr juce::uint32 tempoTextColour = 0xFFF0F0FF;
} // namespace

// The preview player has to exist before this object listens to Timebase, because
// changeListenerCallback uses previewPlayer without testing it. Timebase itself may be null, so
// the other methods test it before use.
Transport::Transport()
    : ArrangementManagerListener (false)
{
    setName ("Transport");
    using TransportArt::Symbol;
    TransportArt::setUpButton (playButton, Symbol::play, "Start or Pause Playback");
    TransportArt::setUpButton (fastForwardButton, Symbol::forward, "Fast Forward Playback");
    TransportArt::setUpButton (rewindButton, Symbol::rewind, "Rewind Playback");
    TransportArt::setUpButton (volumeButton, Symbol::volume, "Set Playback Volume");
    TransportArt::setUpButton (stopButton, Symbol::stop, "Stop Playback");
    TransportArt::setUpButton (followButton, Symbol::follow, "Click to follow Playback Cursor in Waveform View");

    // A click flips the toggle state by itself; buttonClicked then overwrites it with what is
    // really playing.
    playButton.setClickingTogglesState (true);
    playButton.addShortcut (juce::KeyPress (juce::KeyPress::spaceKey));
    fastForwardButton.addShortcut (juce::KeyPress (juce::KeyPress::rightKey));
    rewindButton.addShortcut (juce::KeyPress (juce::KeyPress::leftKey));
    // Held down, the button clicks again after 100 ms and then speeds up to one click per 50 ms.
    // Each click calls step, so a held button moves by stepSeconds per repeat.
    fastForwardButton.setRepeatSpeed (100, 100, 50);
    rewindButton.setRepeatSpeed (100, 100, 50);
    followButton.setClickingTogglesState (true);

    for (auto* b : { &playButton, &fastForwardButton, &rewindButton, &volumeButton, &stopButton, &followButton })
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }

    positionSlider.setTooltip ("Set Playback Position");
    // The slider holds a proportion, not seconds. Its 0.001 interval means that one notch in a mix
    // of one hour is 3.6 seconds.
    positionSlider.setRange (0.0, 1.0, 0.001);
    positionSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    positionSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    positionSlider.addListener (this);
    addAndMakeVisible (positionSlider);

    timeLabel.setText ("00:00:00:000", juce::dontSendNotification);
    timeLabel.setFont (juce::Font (22.0f, juce::Font::plain));
    timeLabel.setJustificationType (juce::Justification::centred);
    timeLabel.setEditable (false, false, false);
    addAndMakeVisible (timeLabel);

    tempoLabel.setText ("120.00 bpm 1|1|000", juce::dontSendNotification);
    tempoLabel.setFont (juce::Font (14.0f, juce::Font::plain));
    tempoLabel.setJustificationType (juce::Justification::centred);
    tempoLabel.setEditable (false, false, false);
    tempoLabel.setColour (juce::Label::textColourId, juce::Colour (tempoTextColour));
    addAndMakeVisible (tempoLabel);

    addAndMakeVisible (levelMeters);
    backgroundImage = TransportArt::background();
    displayImage = TransportArt::display();

    setSize (421, 65);
    autoFollow = Settings::isAutoscrollEnabled();
    timeLabel.setColour (juce::Label::textColourId, getAccentBlueColour());
    previewPlayer = std::make_unique<AudioFilePlayer>();
    timebase = Timebase::getInstance();
    if (timebase != nullptr)
        timebase->addChangeListener (this);
    previewPlayer->addChangeListener (this);
    previewPlayer->getTransportSource().addChangeListener (this);
}

// The timer goes first so that no refresh runs during the teardown. The transport source is
// reached through the player, so its listener has to be removed before the player is reset.
Transport::~Transport()
{
    stopTimer();
    // The stored pointer is used only if it is still the current instance; a Timebase that was
    // deleted earlier must not be dereferenced.
    if (timebase != nullptr && Timebase::getInstance() == timebase)
        timebase->removeChangeListener (this);
    previewPlayer->removeChangeListener (this);
    previewPlayer->getTransportSource().removeChangeListener (this);
    previewPlayer.reset();
}

// Decides which source the bar serves: the displays, the position slider and the step buttons ask
// this first and turn to the mix only when it is false.
bool Transport::previewPlays() const
{
    return previewPlayer->isPlaying();
}

void Transport::stopPlayback (bool unload)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (unload)
        previewPlayer->unload();
    else
        previewPlayer->stop();
    if (timebase != nullptr)
        timebase->setPlaying (false);
}

// With the mix already playing this returns before touching anything, so a repeated call does not
// restart it.
void Transport::startMixPlayback()
{
    if (timebase == nullptr || timebase->isPlaying())
        return;
    previewPlayer->stop();
    timebase->setPlaying (true);
}

// Also called while a preview runs, to restart it after an edit or a new selection. Without an
// arrangement both limits are 0.
void Transport::previewSelectedMix()
{
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    if (timebase == nullptr)
        return;
    previewPlayer->stop();
    const double start = arrangement != nullptr ? arrangement->getSelectedMixPreviewStart() : 0.0;
    // Set before the preview starts, since timerCallback compares the play head with it and a
    // stale end could stop the new preview at once.
    previewStopTime = arrangement != nullptr ? arrangement->getSelectedMixPreviewEnd() : 0.0;
    timebase->setPosition (start, true, true);
    // Read before setPreviewing changes it. Only a fresh preview switches the follow button on; a
    // restart leaves it as the user has set it.
    const bool wasPreviewing = timebase->isPreviewing();
    timebase->setPreviewing (true);
    if (! wasPreviewing && autoFollow)
        followButton.setToggleState (true, juce::dontSendNotification);
}

void Transport::stopMixPreview()
{
    if (timebase != nullptr)
        timebase->setPreviewing (false);
    // Makes getMixPreviewEnd return 0 once the preview has been stopped.
    previewStopTime = 0.0;
}

//==============================================================================
double Transport::getPlaybackProportion() const
{
    if (previewPlays())
        return previewPlayer->getPositionProportional();
    // An empty mix has length 0, so the test also prevents a division by zero. At 90 s in a mix of
    // 360 s the result is 0.25; a play head past the end gives more than 1, which the slider
    // limits to its range.
    if (timebase != nullptr && mixLength > 0.0)
        return timebase->getTime() / mixLength;
    return 0.0;
}

void Transport::updatePositionSlider()
{
    // Sent without notification: otherwise sliderValueChanged would take the refresh for a user's
    // move and seek the source to the slider's rounded position.
    positionSlider.setValue (getPlaybackProportion(), juce::dontSendNotification);
}

void Transport::updateTimeDisplay()
{
    const double t = previewPlays() ? previewPlayer->getCurrentPosition()
                                    : (timebase != nullptr ? timebase->getTime() : 0.0);
    timeLabel.setText (formatTimePosition (t), juce::dontSendNotification);
}

// Loading takes precedence over a playing preview, and that over the mix. If none applies the text
// stays empty and clears the label.
void Transport::updateTempoDisplay()
{
    juce::String text;
    text.preallocateBytes (64);
    if (previewPlayer->isLoading())
        text = "Loading...";
    else if (previewPlays())
        text << "Track: " << previewPlayer->getTrack();
    else if (timebase != nullptr)
    {
        // For example 127.996 becomes 12799.6, plus 0.5 is 12800.1, floored to 12800, and shows as
        // 128.00.
        const auto position = timebase->getPlayPosition();
        // Two decimals, halves rounded up.
        const double bpm = std::floor (position.bpm * 100.0 + 0.5) / 100.0;
        text << juce::String (bpm, 2) << " bpm  " << formatBarBeatTick (position.beat, 4, 4, false);
    }
    tempoLabel.setText (text, juce::dontSendNotification);
}

void Transport::updateLevelMeters()
{
    if (timebase != nullptr)
        levelMeters.setLevels (timebase->takeLeftPeak(), timebase->takeRightPeak());
}

// The duration is cached here, so each change to the arrangement has to come through this method.
// The slider is updated too, because the same play time is a different proportion of a new length.
void Transport::updateMixLength()
{
    mixLength = mixDurationSeconds();
    updatePositionSlider();
}

void Transport::timerCallback()
{
    updatePositionSlider();
    updateTimeDisplay();
    updateTempoDisplay();
    updateLevelMeters();
    // The end is found by polling, so a preview can run past previewStopTime by about one refresh
    // interval before it stops.
    if (timebase != nullptr && timebase->isPreviewing() && timebase->getTime() > previewStopTime)
    {
        timebase->setPreviewing (false);
        previewStopTime = 0.0;
    }
}

// Called when an edit begins. A running mix preview goes over to normal playback; without a
// preview nothing happens, so an edit never starts a stopped mix.
void Transport::resumeIfPreviewing()
{
    if (timebase == nullptr || ! timebase->isPreviewing())
        return;
    timebase->setPlaying (true);
    // Tells the next Timebase message that this playback came out of a preview, so that it does
    // not switch the follow button on.
    previewInterrupted = true;
}

//==============================================================================
void Transport::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Sampled once for both branches: the message says only that a source changed, so the state is
    // read from the sources themselves.
    const bool mixPlays = timebase != nullptr && timebase->isPlaying();
    if (source == &previewPlayer->getTransportSource())
    {
        if (previewPlays())
        {
            startTimer (refreshMs);
            playButton.setToggleState (true, juce::dontSendNotification);
        }
        else if (mixPlays)
        {
            // The preview stopped but the mix plays, as after startMixPlayback. The timer and the
            // lit play button now belong to the mix and have to stay as they are.
            updateTempoDisplay();
            updateTimeDisplay();
            updatePositionSlider();
            return;
        }
        else
        {
            stopTimer();
            playButton.setToggleState (false, juce::dontSendNotification);
        }
    }
    else if (source == timebase)
    {
        if (mixPlays)
        {
            startTimer (refreshMs);
            playButton.setToggleState (true, juce::dontSendNotification);
            // Follow comes on for ordinary playback only. A preview sets it in previewSelectedMix,
            // and an interrupted one keeps the current state.
            if (! previewInterrupted && ! timebase->isPreviewing() && autoFollow)
                followButton.setToggleState (true, juce::dontSendNotification);
        }
        else if (! previewPlays())
        {
            // Reached only when both sources are silent. If the mix stops because a song preview
            // took over, the timer has to keep running for that preview.
            stopTimer();
            playButton.setToggleState (false, juce::dontSendNotification);
        }
        // Valid for one Timebase message, whether the mix plays or not, so the flag cannot affect
        // a later start.
        previewInterrupted = false;
    }
    // Messages from the preview player itself match neither branch and come straight here, which
    // keeps the loading text current while the timer is off.
    updateTempoDisplay();
    updateTimeDisplay();
    updatePositionSlider();
}

// Follows the autoscroll setting: the button changes at once, and later starts of playback read
// autoFollow.
void Transport::valueChanged (juce::Value& value)
{
    autoFollow = (bool) value.getValue();
    followButton.setToggleState (autoFollow, juce::dontSendNotification);
}

void Transport::previewSongRequested (int listType, int id)
{
    guarded ("Transport", __LINE__, [&] {
        // The mix has to stop before the song is loaded, or both would sound together.
        if (timebase != nullptr && timebase->isPlaying())
            timebase->setPlaying (false);
        previewPlayer->loadAndPlay (id, listType != playlistListType, 0.0);
        // Called directly because the timer may not be running yet while the song loads.
        updateTempoDisplay();
    });
}

//==============================================================================
void Transport::restartPreviewOnEdit()
{
    // The length comes first, since the slider's proportion depends on it. A running preview is
    // then started again because the edit may have moved its start and end.
    updateMixLength();
    if (timebase != nullptr && timebase->isPreviewing())
        previewSelectedMix();
}

void Transport::songsAdded (int, const juce::Array<int>&)
{
    guarded ("Transport", __LINE__, [&] { restartPreviewOnEdit(); });
}

// Unlike the other edits, a removal can leave nothing to play. An empty arrangement stops both
// sources but keeps the preview's file loaded; otherwise a running preview restarts.
void Transport::songsRemoved (const juce::Array<int>&)
{
    guarded ("Transport", __LINE__, [&] {
        updateMixLength();
        auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
        if (arrangement == nullptr || arrangement->getNumSongs() == 0)
            stopPlayback (false);
        else if (timebase != nullptr && timebase->isPreviewing())
            previewSelectedMix();
    });
}

void Transport::songsMoved (const juce::Array<int>&)
{
    guarded ("Transport", __LINE__, [&] { restartPreviewOnEdit(); });
}

void Transport::songChanged (int)
{
    guarded ("Transport", __LINE__, [&] { restartPreviewOnEdit(); });
}

void Transport::mixChanged (int)
{
    guarded ("Transport", __LINE__, [&] { restartPreviewOnEdit(); });
}

// The mix length does not depend on the selection, so only a running preview is moved to the new
// transition.
void Transport::selectedMixChanged (int)
{
    guarded ("Transport", __LINE__, [&] {
        if (timebase != nullptr && timebase->isPreviewing())
            previewSelectedMix();
    });
}

void Transport::arrangementReloaded()
{
    guarded ("Transport", __LINE__, [&] { updateMixLength(); });
}

void Transport::mixDragStarted (int, int)
{
    guarded ("Transport", __LINE__, [&] { resumeIfPreviewing(); });
}

void Transport::automationEditStarted (int, int, double, double)
{
    guarded ("Transport", __LINE__, [&] { resumeIfPreviewing(); });
}

// Like the three handlers that follow, this resumes playback only for masterTempoControl; edits of
// other controls leave a running preview alone.
void Transport::automationSelectionDeleted (int, int controlType)
{
    guarded ("Transport", __LINE__, [&] { if (controlType == masterTempoControl) resumeIfPreviewing(); });
}

void Transport::automationPointAdded (int, int controlType, double, double)
{
    guarded ("Transport", __LINE__, [&] { if (controlType == masterTempoControl) resumeIfPreviewing(); });
}

void Transport::automationPointChanged (int, int controlType, double, double)
{
    guarded ("Transport", __LINE__, [&] { if (controlType == masterTempoControl) resumeIfPreviewing(); });
}

void Transport::automationDefaultRestored (int, int controlType)
{
    guarded ("Transport", __LINE__, [&] { if (controlType == masterTempoControl) resumeIfPreviewing(); });
}

void Transport::copySongTempo (int)
{
    guarded ("Transport", __LINE__, [&] { resumeIfPreviewing(); });
}

//==============================================================================
void Transport::step (juce::Button& button, double delta)
{
    if (previewPlays())
    {
        // Every click moves the preview.
        previewPlayer->setPosition (juce::jmax (0.0, previewPlayer->getCurrentPosition() + delta));
        return;
    }
    // The mix moves only while the button is held: the click ending a short press does nothing.
    if (! button.isDown() || timebase == nullptr)
        return;
    // Scrubbing starts with the first repeat of a held button and lasts until buttonStateChanged
    // sees the button released.
    if (! timebase->isScrubbing())
        timebase->setScrubbing (true);
    timebase->nudge (delta);
}

void Transport::buttonClicked (juce::Button* button)
{
    if (button == &playButton)
    {
        // Play stops a running song preview rather than pausing it and starting the mix; a second
        // click is needed to start the mix.
        if (previewPlays())
            previewPlayer->stop();
        else if (timebase != nullptr)
            timebase->setPlaying (! timebase->isPlaying());
        // The state follows the play head and the preview, not the click.
        playButton.setToggleState (previewPlays() || (timebase != nullptr && timebase->isPlaying()), juce::dontSendNotification);
    }
    else if (button == &stopButton)
    {
        // Stop also rewinds the mix to 0, whereas the play button leaves the play head where it
        // is.
        stopPlayback (false);
        if (timebase != nullptr)
            timebase->setPosition (0.0, true, true);
    }
    else if (button == &fastForwardButton)
        step (fastForwardButton, stepSeconds);
    else if (button == &rewindButton)
        step (rewindButton, -stepSeconds);
    else if (button == &volumeButton)
    {
        // The button stays lit while the menu is shown. The inner block destroys the popup before
        // the button is switched off again.
        volumeButton.setToggleState (true, juce::dontSendNotification);
        {
            VolumeSliderPopup popup (std::make_unique<MasterVolumeSlider>());
            Dialogs::showMenu (popup, juce::PopupMenu::Options().withTargetComponent (&volumeButton));
        }
        volumeButton.setToggleState (false, juce::dontSendNotification);
    }
}

// Ends the scrubbing begun in step. State changes also arrive when the mouse merely enters or
// leaves, hence the tests for isScrubbing and isDown.
void Transport::buttonStateChanged (juce::Button* button)
{
    if ((button == &fastForwardButton || button == &rewindButton) && timebase != nullptr
        && timebase->isScrubbing() && ! button->isDown())
        timebase->setScrubbing (false);
}

// Together with sliderDragEnded this brackets a drag, so the seeks made by sliderValueChanged in
// between happen while scrubbing is on.
void Transport::sliderDragStarted (juce::Slider* slider)
{
    if (slider == &positionSlider && timebase != nullptr)
        timebase->setScrubbing (true);
}

void Transport::sliderDragEnded (juce::Slider* slider)
{
    if (slider == &positionSlider && timebase != nullptr)
        timebase->setScrubbing (false);
}

void Transport::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &positionSlider)
        return;
    // Turns the proportion back into a position: 0.25 seeks to 90 s in a mix of 360 s, while a
    // preview takes the proportion directly.
    const double v = positionSlider.getValue();
    if (previewPlays())
        previewPlayer->setPositionProportional (v);
    else if (timebase != nullptr)
        timebase->setPosition (v * mixLength, true, true);
}

//==============================================================================
void Transport::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    // The display is centred vertically: at the height of 65 its top is 32 - 24 = 8. Its x of 207
    // is fixed and has to match the labels placed at 210 in resized.
    const int h = getHeight();
    g.drawImage (backgroundImage, juce::Rectangle<float> (0.0f, 0.0f, 420.0f, 65.0f), juce::RectanglePlacement::stretchToFit);
    g.drawImage (displayImage, juce::Rectangle<float> (207.0f, (float) (h / 2 - 24), 168.0f, 48.0f), juce::RectanglePlacement::stretchToFit);
}

void Transport::resized()
{
    // The round buttons hang on the right edge at steps of 37 pixels, leaving 2 between them,
    // while the labels keep a fixed x. At the width of 421, p is 44, so the follow button starts
    // at 19 and the slider covers 44 to 206.
    const int w = getWidth();
    const int h = getHeight();
    const int p = juce::roundToInt (0.1045 * w);
    stopButton.setBounds (w - 403, 6, 35, 35);
    rewindButton.setBounds (w - 366, 6, 35, 35);
    playButton.setBounds (w - 329, 6, 35, 35);
    fastForwardButton.setBounds (w - 292, 6, 35, 35);
    volumeButton.setBounds (w - 255, 6, 35, 35);
    followButton.setBounds (p - 25, h / 2 + 10, 20, 20);
    positionSlider.setBounds (p, h / 2 + 12, 162, 16);
    timeLabel.setBounds (210, h - 57, 162, 32);
    tempoLabel.setBounds (210, h - 34, 162, 23);
    levelMeters.setBounds (w - 39, h / 2 - 22, 28, 46);
}
