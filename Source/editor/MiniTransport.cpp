/*
 * Runs a small preview player for one song and shows its state or position in a single label.
 * Buttons and callers act on the player; the player and its transport source answer with change
 * messages, which set the play button, start or stop the refresh timer and renew the text. Every
 * text goes through updatePositionText, which picks the most urgent message and falls back to bar
 * and beat. The player is created in the constructor and registered with the arrangement, and the
 * destructor undoes both in reverse.
 */
#include "editor/MiniTransport.h"

#include "common/Dialogs.h"
#include "common/ExceptionReporting.h"
#include "common/Settings.h"
#include "common/TimeTexts.h"
#include "editor/TransportArt.h"
#include "editor/VolumeSliderComponent.h"
#include "engine/AudioFilePlayer.h"
#include "mix/ArrangementManager.h"
#include "shell/brevandLookAndFeel.h"
#include "timebase/Timebase.h"

#include <algorithm>

namespace
{
constexpr const char* source = "MiniTransport";

// Does nothing when there is no timebase.
void stopMix()
{
    if (auto* timebase = Timebase::getInstance())
        timebase->setPlaying (false);
}
} // namespace

MiniTransport::MiniTransport()
{
    autoFollow = Settings::isAutoscrollEnabled();

    beatCounter.setFont (juce::Font (15.0f, juce::Font::plain));
    beatCounter.setJustificationType (juce::Justification::centred);
    beatCounter.setEditable (false, false, false);
    beatCounter.setColour (juce::Label::textColourId, getAccentBlueColour());
    addAndMakeVisible (beatCounter);

    using TransportArt::Symbol;
    TransportArt::setUpButton (followButton, Symbol::follow, "Click to follow Playback Cursor in Waveform View");
    TransportArt::setUpButton (stopButton, Symbol::stop, "Stop Playback");
    TransportArt::setUpButton (playButton, Symbol::play, "Preview Track");
    TransportArt::setUpButton (volumeButton, Symbol::volume, "Set Playback Volume");
    followButton.setClickingTogglesState (true);
    // Set without notification, so the initial state does not count as a click.
    followButton.setToggleState (autoFollow, juce::dontSendNotification);
    playButton.setClickingTogglesState (true);
    playButton.addShortcut (juce::KeyPress (juce::KeyPress::spaceKey));
    for (auto* b : { &followButton, &stopButton, &playButton, &volumeButton })
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }

    backgroundImage = TransportArt::background();
    displayImage = TransportArt::display();
    // Triggers resized(), which places the label and buttons; it needs no player, so it may run
    // before one exists.
    setSize (270, 40);
    setWantsKeyboardFocus (true);

    previewPlayer = std::make_unique<AudioFilePlayer>();
    previewPlayer->addChangeListener (this);
    // Two broadcasters are watched: the transport source for starts and stops, the player for
    // loading. changeListenerCallback tells them apart by address.
    previewPlayer->getTransportSource().addChangeListener (this);
    if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating())
        arrangement->setPreviewPlayer (previewPlayer.get());
}

MiniTransport::~MiniTransport()
{
    // The arrangement must not reach a player that is about to go.
    if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating())
        arrangement->setPreviewPlayer (nullptr);
    // The timer and both listeners go before the player, because their callbacks dereference it.
    stopTimer();
    previewPlayer->removeChangeListener (this);
    previewPlayer->getTransportSource().removeChangeListener (this);
    removeAllChildren();
    previewPlayer.reset();
}

// Stops the old preview and clears the status text before the new song is loaded. With a null song
// nothing is loaded, and playFrom, setPosition and returnToStart do nothing until a song is set.
void MiniTransport::setSong (bool library, ReferenceCountedSongItem::Ptr newSong)
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopPreview();
    fromLibrary = library;
    song = std::move (newSong);
    statusText = {};
    if (song == nullptr)
        return;
    // A library song is loaded by its own id, any other by its clip id; the flag passed along
    // tells the player which kind it got.
    const int id = fromLibrary ? song->getId() : song->getClipId();
    const double t = getSongStartTime();
    previewPlayer->loadSong (id, fromLibrary, t);
    updatePositionText (t);
}

void MiniTransport::playFrom (double seconds)
{
    if (song == nullptr)
        return;
    previewPlayer->play (seconds);
    // Shows the new position at once instead of waiting for the first timer tick.
    updatePositionText (seconds);
}

void MiniTransport::setPosition (double seconds)
{
    if (song == nullptr)
        return;
    previewPlayer->setPosition (seconds);
    updatePositionText (seconds);
}

void MiniTransport::returnToStart()
{
    if (song == nullptr)
        return;
    // The start is the song's beat offset, not the beginning of the file, unless plain time is on.
    const double t = getSongStartTime();
    previewPlayer->setPosition (t);
    updatePositionText (t);
}

bool MiniTransport::stopPreview()
{
    // Must be read before the stop, or the caller could not learn that the preview was running.
    const bool wasPlaying = previewPlayer->isPlaying();
    previewPlayer->stop();
    return wasPlaying;
}

void MiniTransport::setStatusText (const juce::String& text)
{
    statusText = text;
    // An empty text brings the normal display back, because the choice of message is made afresh
    // here.
    updatePositionText (previewPosition());
}

void MiniTransport::setPlainTimeMode (bool on)
{
    if (on == plainTimeMode)
        return;
    plainTimeMode = on;
    followButton.setEnabled (! on);
    if (song != nullptr)
        updatePositionText (previewPosition());
}

double MiniTransport::getSongStartTime() const
{
    if (plainTimeMode || song == nullptr)
        return 0.0;
    // The offset is in microseconds: 500000 gives 0.5 seconds.
    return (double) song->getBeatOffset() / 1000000.0;
}

double MiniTransport::previewPosition() const
{
    return previewPlayer->getCurrentPosition();
}

// Chooses the label text by priority: status text, loading, importing, updating, then the
// position. The first that applies wins, so a status text hides even "Loading..." until it is
// cleared.
void MiniTransport::updatePositionText (double seconds)
{
    if (song == nullptr && statusText.isEmpty())
        return;
    juce::String text;
    // Without a song this point is reached only with a status text, which wins whatever the state.
    const int state = song != nullptr ? song->getAnalysisState() : 0;
    if (statusText.isNotEmpty())
        text = statusText;
    else if (previewPlayer->isLoading())
        text = "Loading...";
    else if (state == 1)
        text = "Importing...";
    else if ((state & (songinfo_t::redoTempoBit | songinfo_t::redoKeyBit)) != 0)
        text = "Updating...";
    else if (plainTimeMode)
        text = formatTimePosition (seconds);
    else
    {
        // showBarAndBeat writes the label itself; going on to the setText below would blank it
        // with the empty text.
        showBarAndBeat (seconds);
        return;
    }
    beatCounter.setText (text, juce::dontSendNotification);
}

void MiniTransport::showBarAndBeat (double seconds)
{
    // A state other than 0 that matched none of the messages leaves the label as it was.
    if (song == nullptr || song->getAnalysisState() != 0)
        return;
    const auto bars = song->getBarVector();
    beatCounter.setText (barAndBeatText (bars, song->getBeatOffset(), song->getBeatTime(), (int64_t) (seconds * 1000000.0)),
                         juce::dontSendNotification);
}

juce::String MiniTransport::barAndBeatText (const std::vector<int32_t>& bars, int64_t beatOffset, double beatTime,
                                            int64_t micros)
{
    // Index of the first bar line at or after the position, which serves as the bar number. With
    // lines at 500000, 2500000 and 4500000, an offset of 500000 and a beat of 500000, position
    // 3000000 gives index 2. Its bar began at 2500000, one beat earlier, so the text is "Bar: 2 |
    // Beat: 2". Past the last line the index stays on the last entry; an empty grid gives -1,
    // shown as bar 0.
    int i = (int) (std::lower_bound (bars.begin(), bars.end(), micros,
                                     [] (int32_t bar, int64_t u) { return (int64_t) bar < u; })
                   - bars.begin());
    if (i == (int) bars.size())
        i = (int) bars.size() - 1;
    // The first bar has no earlier entry to count from, so it starts at the beat offset.
    const int64_t barStart = i >= 2 ? (int64_t) bars[(size_t) i - 1] : beatOffset;
    int beat = 0;
    // Counts in fours, so past the last bar line the beat keeps cycling from 1 to 4. The check
    // keeps a zero beat time out of the division.
    if (beatTime > 0.0)
        beat = (int) ((int64_t) ((double) (micros - barStart) / beatTime) % 4) + 1;
    // Before the first bar line both numbers show 0.
    return "Bar: " + juce::String (juce::jmax (0, i)) + " | Beat: " + juce::String (i >= 1 && beat >= 1 ? beat : 0);
}

void MiniTransport::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colours::black);
    g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    const int dw = juce::roundToInt (0.48 * w), dh = juce::roundToInt (0.8 * h);
    g.drawImage (displayImage, juce::Rectangle<int> (w - dw - 8, h / 2 - dh / 2, dw, dh).toFloat(),
                 juce::RectanglePlacement::stretchToFit);
}

void MiniTransport::resized()
{
    const int w = getWidth(), h = getHeight();
    // At 270 by 40 the label is 129 by 32 at x 133, lying over the display image that paint puts
    // at x 132 with a width of 130.
    const int cw = juce::roundToInt (0.4778 * w), ch = juce::roundToInt (0.8 * h);
    beatCounter.setBounds (w - cw - 8, h / 2 - ch / 2, cw, ch);
    followButton.setBounds (8, h / 2 - 9, 20, 20);
    stopButton.setBounds (31, h / 2 - 15, 30, 30);
    playButton.setBounds (64, h / 2 - 15, 30, 30);
    volumeButton.setBounds (97, h / 2 - 15, 30, 30);
}

void MiniTransport::buttonClicked (juce::Button* button)
{
    guarded (source, __LINE__, [this, button] {
        if (button == &stopButton)
        {
            // Stop also rewinds to the song's start, while a second press of play leaves the
            // position where it is, so the next press resumes there.
            stopMix();
            stopPreview();
            returnToStart();
        }
        else if (button == &playButton)
        {
            // The mix is stopped first, so it does not sound together with the preview.
            stopMix();
            if (previewPlayer->isPlaying())
                stopPreview();
            else
                playFrom (previewPosition());
            // The state follows the preview, not the click.
            playButton.setToggleState (previewPlayer->isPlaying() || previewPlayer->isLoading(),
                                       juce::dontSendNotification);
        }
        else if (button == &volumeButton)
        {
            // The button shows as pressed around the popup call; the inner braces destroy the
            // popup before the button is switched back.
            volumeButton.setToggleState (true, juce::dontSendNotification);
            {
                VolumeSliderPopup popup (std::make_unique<ClipVolumeSlider> (0));
                Dialogs::showMenu (popup, juce::PopupMenu::Options().withTargetComponent (&volumeButton));
            }
            volumeButton.setToggleState (false, juce::dontSendNotification);
        }
    });
}

void MiniTransport::timerCallback()
{
    // Change messages arrive asynchronously, so a tick can still come after the preview has
    // stopped and before the timer is told.
    if (previewPlayer->isPlaying())
        updatePositionText (previewPosition());
}

void MiniTransport::changeListenerCallback (juce::ChangeBroadcaster* changed)
{
    guarded (source, __LINE__, [this, changed] {
        if (changed == &previewPlayer->getTransportSource())
        {
            if (previewPlayer->isPlaying())
            {
                // With autoscroll enabled in the settings, a starting preview switches the follow
                // button on again even if it was switched off by hand.
                if (autoFollow)
                    followButton.setToggleState (true, juce::dontSendNotification);
                // A notification here would run buttonClicked as if the user had pressed play.
                playButton.setToggleState (true, juce::dontSendNotification);
                startTimer (refreshMs);
            }
            else
            {
                playButton.setToggleState (false, juce::dontSendNotification);
                stopTimer();
            }
            // Also needed after a stop, when no timer tick will renew the text.
            updatePositionText (previewPosition());
        }
        else if (changed == previewPlayer.get())
        {
            // A load begins or ends: "Loading..." comes and goes.
            if (plainTimeMode || ! previewPlayer->isLoading())
                updatePositionText (previewPosition());
        }
    });
}
