/*
 * Turns clicks on one button, made by mouse or space bar, into a tempo. A click while the player
 * is silent starts the song and a new run; a click while it plays stores the player's position
 * with the run number. tappedBpmOf() works the tempo out from the stored taps whenever it is
 * asked. Okay stops the player and ends the dialog, but the taps stay readable until the panel is
 * destroyed.
 */
#include "panes/BpmTapWindow.h"

#include "TorvoArt.h"
#include "common/ExceptionReporting.h"
#include "engine/AudioFilePlayer.h"
#include "mix/ArrangementManager.h"

// Taps at 10.0, 10.5 and 11.0 seconds in run 1 and at 10.2 and 10.7 in run 2 give three intervals
// of 0.5, so 60 / 0.5 = 120. The step from 11.0 back to 10.2 is skipped.
double BpmTapWindow::tappedBpmOf (const std::vector<Tap>& taps)
{
    double sum = 0.0;
    int intervals = 0;
    for (size_t i = 1; i < taps.size(); ++i)
    {
        if (taps[i].run != taps[i - 1].run)
            continue;
        sum += taps[i].seconds - taps[i - 1].seconds;
        ++intervals;
    }
    if (intervals == 0)
        return 0.0;
    const double mean = sum / intervals;
    return mean > 0.0 ? 60.0 / mean : 0.0;
}

BpmTapWindow::BpmTapWindow (int id, double startSeconds, bool library)
    : songId (id), startTime (startSeconds), fromLibrary (library)
{
    instructions.setText ("Press the SPACE bar to start playing. Then hit the space with every beat in the song for "
                          "at least 10 times to get the BPM.",
                          juce::dontSendNotification);
    instructions.setFont (juce::Font (15.0f, juce::Font::plain));
    instructions.setJustificationType (juce::Justification::centred);
    instructions.setEditable (false, false, false);
    instructions.setColour (juce::Label::textColourId, juce::Colours::white);
    instructions.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    instructions.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (instructions);

    playButton.setButtonText ("Play");
    okayButton.setButtonText ("Okay");
    for (auto* b : { &playButton, &okayButton })
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }
    background = juce::ImageCache::getFromMemory (TorvoArt::main_background_png, TorvoArt::main_background_pngSize);
    setSize (350, 120);
    setWantsKeyboardFocus (true);
    // The shortcut makes the space bar click playButton, so key and mouse share the path through
    // buttonClicked().
    playButton.addShortcut (juce::KeyPress (juce::KeyPress::spaceKey));

    player = std::make_unique<AudioFilePlayer>();
    // Asks without creating: when there is no arrangement the song plays at a gain of 1.0.
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    player->setGain (arrangement != nullptr ? arrangement->getPreviewVolume() : 1.0f);
}

BpmTapWindow::~BpmTapWindow()
{
    player->stop();
    player.reset();
}

void BpmTapWindow::buttonClicked (juce::Button* button)
{
    guarded ("BpmTapWindow", __LINE__, [this, button] {
        if (button == &playButton)
        {
            if (player->isPlaying())
            {
                // Timed by the position in the song, not by a clock, so the gaps measure the
                // music.
                taps.push_back ({ player->getCurrentPosition(), run });
                return;
            }
            // A start (or a restart after the song ended): a new run of taps.
            ++run;
            player->loadAndPlay (songId, fromLibrary, startTime);
            playButton.setButtonText ("Beat");
        }
        else if (button == &okayButton)
        {
            player->stop();
            // Either the panel is modal itself or the dialog around it is; whichever applies is
            // ended.
            if (isCurrentlyModal())
                exitModalState (0);
            else if (auto* parent = findParentComponentOfClass<juce::DialogWindow>())
                parent->exitModalState (0);
        }
    });
}

void BpmTapWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    g.drawImage (background, { -49.0f, -31.0f, 489.0f, 247.0f }, juce::RectanglePlacement::stretchToFit);
}

void BpmTapWindow::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto pw = [w] (double f) { return juce::roundToInt (w * f); };
    const auto ph = [h] (double f) { return juce::roundToInt (h * f); };
    instructions.setBounds (pw (0.0743), ph (0.0333), pw (0.8514), ph (0.6083));
    playButton.setBounds (pw (0.02), ph (0.7), pw (0.4286), ph (0.2));
    // Placed from the right edge to mirror playButton: at a width of 350 playButton spans 7 to 157
    // and this one 193 to 343.
    okayButton.setBounds (pw (0.98) - pw (0.4286), ph (0.7), pw (0.4286), ph (0.2));
}
