/*
 * Edits the tempo, key, groove and first bar of one song, shown over its waveform. Tempo, groove
 * and first-bar edits are made on a copy of the song and go through commitSongEdit(), which folds
 * the tempo into range, tracks the bars again and only then writes the copy into the shared song.
 * A key choice is written to that song directly. refreshFromSong() then brings the controls back
 * in line without sending notifications, and applyToSong() carries the result to the copy that
 * SongInformation posts. The zoom slider, the beat toggle and the tempo together decide whether
 * beat lines are drawn.
 */
#include "panes/SongMixInfoEditor.h"

#include "TorvoArt.h"
#include "common/Dialogs.h"
#include "common/ExceptionReporting.h"
#include "common/Settings.h"
#include "editor/MiniTransport.h"
#include "library/analysis/AnalyzeProgressWindow.h"
#include "editor/TimeMarker.h"
#include "panes/BpmTapWindow.h"
#include "panes/SongInfoArrangementView.h"
#include "panes/SongInfoThumbClip.h"
#include "shell/MainComponent.h"
#include "timebase/Timebase.h"

#include <cmath>
#include <limits>

namespace
{
constexpr const char* source = "SongMixInfoEditor";
// Beat times are microseconds per beat, so the slowest tempo has the largest value. The two limits
// are a factor of 3 apart, more than one doubling, so foldBeatTime() can bring any positive beat
// time between them.
constexpr double slowestBeatTime = 1000000.0;         // 60 BPM
constexpr double fastestBeatTime = 1000000.0 / 3.0;   // 180 BPM
// Priority 5 of the old 0-10 scale.
constexpr auto analysisPriority = juce::Thread::Priority::normal;
constexpr int minimumBeatSpacing = 4; // pixels: closer beats are not drawn

// Set while a typed tempo is being committed: its alerts and windows move the
// focus, which would commit it again.
bool typingGuard = false;

void styleLabel (juce::Label& label, float height, bool bold, juce::Justification justification)
{
    label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    label.setJustificationType (justification);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
}

void styleBox (juce::ComboBox& box)
{
    box.setEditableText (false);
    box.setJustificationType (juce::Justification::centred);
    box.setTextWhenNothingSelected ({});
    box.setTextWhenNoChoicesAvailable ("(no choices)");
}

// round(v) with halves to even, as the ROUND rule asks.
double roundHalfEven (double v)
{
    // Relies on the default rounding mode of the floating-point environment: 122.5 gives 122 and
    // 123.5 gives 124.
    return std::nearbyint (v);
}
} // namespace

//==============================================================================
SongMixInfoEditor::Enabling SongMixInfoEditor::enablingFor (bool analysed, double beatTime, double secondsPerPixel)
{
    Enabling e;
    e.controls = analysed;
    // The width is cut to whole pixels before the test. A beat of 500,000 at 0.09 seconds per
    // pixel is 5 pixels wide and is drawn; at 0.11 it is 4 and is not. A scale of zero or less
    // counts as too narrow, which also avoids the division.
    e.beatsWideEnough = secondsPerPixel > 0.0 && (int) (beatTime / 1000000.0 / secondsPerPixel) > minimumBeatSpacing;
    e.showBeats = analysed && e.beatsWideEnough;
    // Halving the BPM doubles the beat time. 120 BPM (500,000) may go to 1,000,000, which is just
    // 60 BPM, but 100 BPM (600,000) would give 1,200,000 and the button stays off.
    e.halve = analysed && beatTime + beatTime <= slowestBeatTime;
    // Doubling the BPM halves the beat time: 75 BPM (800,000) may go to 400,000, while 120 BPM
    // would give 250,000, which is beyond 180 BPM.
    e.doubled = analysed && beatTime * 0.5 >= fastestBeatTime;
    const double bpm = beatTime > 0.0 ? 60000000.0 / beatTime : 0.0;
    // Compares at the two decimals the field shows. 120.37 gives 12000 against 12037, so there is
    // something to round; 120.004 gives 12000 on both sides and the button stays off.
    e.round = analysed && roundHalfEven (bpm) * 100.0 != roundHalfEven (bpm * 100.0);
    return e;
}

// Cuts to whole microseconds: 128 BPM is 468,750 exactly, and 174 BPM is 344,827.58, stored as
// 344,827. The result is 0 for 0 BPM or for a quotient that does not fit an int, such as 0.01 BPM
// with 6,000,000,000. foldBeatTime() then turns that 0 into the slowest beat time.
double SongMixInfoEditor::beatTimeForBpm (double bpm)
{
    if (bpm == 0.0)
        return 0.0;
    const double q = 60000000.0 / bpm;
    if (! std::isfinite (q) || q > (double) std::numeric_limits<int>::max() || q < (double) std::numeric_limits<int>::min())
        return 0.0;
    return (double) (int) q;
}

// Doubles or halves the beat time until it lies between 180 and 60 BPM. 200 BPM (300,000) becomes
// 600,000, which is 100 BPM, and 50 BPM (1,200,000) becomes 600,000 as well. Neither loop can
// overshoot the other limit: doubling a value under 333,333 stays below 1,000,000, and halving one
// above 1,000,000 stays above 500,000.
double SongMixInfoEditor::foldBeatTime (double beatTime)
{
    // Written as a negation so that NaN is caught along with zero and negative values. A zero
    // would otherwise keep the doubling loop running for ever.
    if (! (beatTime > 0.0))
        beatTime = slowestBeatTime;
    // Whole microseconds: 180 BPM typed is 333,333, a third of a microsecond
    // short of the exact beat, and must not fold down to 90.
    while (beatTime < std::floor (fastestBeatTime))
        beatTime += beatTime;
    while (beatTime > slowestBeatTime)
        beatTime *= 0.5;
    return beatTime;
}

const juce::StringArray& SongMixInfoEditor::keyNames()
{
    // The position in this list is the key index stored in the song, so the order must not change:
    // 0 to 11 are the major keys from A upwards, 12 to 23 the minor ones.
    static const juce::StringArray names {
        "A Maj", "A# Maj", "B Maj", "C Maj", "C# Maj", "D Maj", "D# Maj", "E Maj", "F Maj", "F# Maj", "G Maj", "G# Maj",
        "A Min", "A# Min", "B Min", "C Min", "C# Min", "D Min", "D# Min", "E Min", "F Min", "F# Min", "G Min", "G# Min"
    };
    return names;
}

int SongMixInfoEditor::keyBoxIdFor (int keyIndex)
{
    // An item id cannot be 0, so the first key uses -1; an unknown key selects nothing.
    if (! juce::isPositiveAndBelow (keyIndex, 24))
        return 0;
    return keyIndex == 0 ? -1 : keyIndex;
}

// The inverse of keyBoxIdFor() for real items. Id 0, no selection, would come out as key 0, so
// callers have to rule it out first.
int SongMixInfoEditor::keyIndexForBoxId (int id)
{
    return id == -1 ? 0 : id;
}

juce::String SongMixInfoEditor::bpmText (double bpm)
{
    // Rounds to two decimals before formatting, so 127.996 reads "128.00".
    return juce::String (std::floor (bpm * 100.0 + 0.5) / 100.0, 2);
}

//==============================================================================
SongMixInfoEditor::SongMixInfoEditor (MiniTransport* mini) : miniTransport (mini)
{
    // Each of these three helpers hands back the owner of a control that has already been added to
    // the editor; the buttons and toggles also report to this listener.
    const auto button = [this] (const juce::String& name, const juce::String& text, const juce::String& tip) {
        auto b = std::make_unique<juce::TextButton> (name);
        b->setButtonText (text);
        b->setTooltip (tip);
        b->addListener (this);
        addAndMakeVisible (*b);
        return b;
    };
    const auto label = [this] (const juce::String& name, const juce::String& text) {
        auto l = std::make_unique<juce::Label> (name, text);
        addAndMakeVisible (*l);
        return l;
    };
    const auto toggle = [this] (const juce::String& name, const juce::String& text, const juce::String& tip) {
        auto t = std::make_unique<juce::ToggleButton> (name);
        t->setButtonText (text);
        t->setTooltip (tip);
        t->setColour (juce::ToggleButton::textColourId, juce::Colours::white);
        t->addListener (this);
        addAndMakeVisible (*t);
        return t;
    };

    viewport = std::make_unique<juce::Viewport> ("viewport");
    viewport->setScrollBarsShown (false, true);
    viewport->setScrollBarThickness (16);
    addAndMakeVisible (*viewport);

    zoomSlider = std::make_unique<juce::Slider> ("zoomSchneider");
    zoomSlider->setTooltip ("Zoom Waveform Display");
    zoomSlider->setRange (0.5, 0.997, 0.001);
    zoomSlider->setSliderStyle (juce::Slider::LinearHorizontal);
    zoomSlider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    zoomSlider->addListener (this);
    addAndMakeVisible (*zoomSlider);

    bpmLabel = label ("bpm label", "BPM:");
    restoreButton = button ("restore button", "Restore", "Restore song settings back to what was detected on Import");
    showBarsToggle = toggle ("new toggle button", "show bars", "Show Detected Bars in Song Waveform");
    keyLabel = label ("key label", "Key:");

    bpmField = std::make_unique<juce::TextEditor> ("bpm Text Editor");
    bpmField->setTooltip ("Type in the BPM here, if you already know it");
    bpmField->setMultiLine (false);
    bpmField->addListener (this);
    addAndMakeVisible (*bpmField);

    keyBox = std::make_unique<juce::ComboBox> ("key combo box");
    keyBox->setTooltip ("Select song's Key, if you know it");
    keyBox->addListener (this);
    addAndMakeVisible (*keyBox);

    tapButton = button ("tap Button", "TAP", "Use the TAP feature to correct the BPM");
    plusLabel = label ("plusZoomLabel", "+");
    plusLabel->setTooltip ("Zoom In Completely");
    minusLabel = label ("minusZoomLabel", "-");
    minusLabel->setTooltip ("Zoom Out Completely");
    halveButton = button ("divideBy", "/ 2", "Adjust the BPM by dividing the current value by 2");
    halveButton->setConnectedEdges (juce::Button::ConnectedOnRight);
    doubleButton = button ("multiplyBy", "x 2", "Adjust the BPM by multiplying the current value by 2");
    doubleButton->setConnectedEdges (juce::Button::ConnectedOnLeft);
    grooveLabel = label ("groove label", "Groove:");

    grooveBox = std::make_unique<juce::ComboBox> ("groove combo box");
    grooveBox->setTooltip ("Select Groove setting to help with Beat Detection");
    grooveBox->addItem ("Tight", 1);
    grooveBox->addItem ("Normal", 2);
    grooveBox->addItem ("Loose", 3);
    grooveBox->addListener (this);
    addAndMakeVisible (*grooveBox);

    showBeatsToggle = toggle ("show beats button", "show beats", "Show Detected Beats in Song Waveform");
    roundButton = button ("round button", "ROUND", "Round BPM to nearest whole value");

    for (auto* l : { bpmLabel.get(), keyLabel.get(), grooveLabel.get() })
        styleLabel (*l, 15.0f, false, juce::Justification::centredRight);
    for (auto* l : { plusLabel.get(), minusLabel.get() })
        styleLabel (*l, 17.0f, true, juce::Justification::centredLeft);
    styleBox (*keyBox);
    styleBox (*grooveBox);

    background = juce::ImageCache::getFromMemory (TorvoArt::main_background_png, TorvoArt::main_background_pngSize);

    // The viewport owns the view (the true argument below), and the clip and its marker come from
    // the view. clip, firstBarMarker and view are therefore borrowed pointers that die with the
    // viewport.
    view = new SongInfoArrangementView (viewport.get(), zoomSlider.get(), miniTransport);
    viewport->setViewedComponent (view, true);
    clip = view->getClip();
    firstBarMarker = clip->getFirstBarMarker();
    // Mouse events on the clip and the marker are delivered to this editor too, which tells them
    // apart by eventComponent.
    clip->addMouseListener (this, false);
    firstBarMarker->addMouseListener (this, false);

    // Digits and a point only, so a typed tempo cannot be negative.
    bpmField->setInputRestrictions (10, "1234567890.\n");
    for (int i = 0; i < keyNames().size(); ++i)
        keyBox->addItem (keyNames()[i], i == 0 ? -1 : i);

    // Sent synchronously so that a stored "on" state passes through buttonClicked() and reaches
    // the clip, which is why the clip has to exist by now. There is no song yet, and
    // buttonClicked() handles the two toggles before it checks for one.
    showBarsToggle->setToggleState (Settings::getSongInfoShowBars(), juce::sendNotificationSync);
    showBeatsToggle->setToggleState (Settings::getSongInfoShowBeats(), juce::sendNotificationSync);
    // A stored zoom outside the slider's range is brought to the nearest end.
    zoomSlider->setValue (juce::jlimit (zoomSlider->getMinimum(), zoomSlider->getMaximum(), Settings::getSongInfoZoomFactor()),
                          juce::dontSendNotification);

    // Runs resized(), which uses the view and every control, so it must come after they are
    // created.
    setSize (800, 500);
    plusLabel->addMouseListener (this, false);
    minusLabel->addMouseListener (this, false);
    // The marker stays inside the clip.
    markerConstrainer.setMinimumOnscreenAmounts (65536, 16, 65536, 16);
    // A skew above 1 gives the upper end of the range more of the slider's travel: the middle of
    // the slider stands for about 0.956, not 0.749. Small changes near full zoom would otherwise
    // be hard to hit.
    zoomSlider->setSkewFactor (8.0);
}

SongMixInfoEditor::~SongMixInfoEditor()
{
    // The display settings are stored once, as the editor goes away, and read back by the next
    // constructor.
    Settings::setSongInfoShowBars (showBarsToggle->getToggleState());
    Settings::setSongInfoShowBeats (showBeatsToggle->getToggleState());
    Settings::setSongInfoZoomFactor (zoomSlider->getValue());
    plusLabel->removeMouseListener (this);
    minusLabel->removeMouseListener (this);
    bpmField->removeListener (this);
    // The clip and the marker belong to the view, so the editor detaches from them while the
    // viewport still keeps them alive.
    clip->removeMouseListener (this);
    firstBarMarker->removeMouseListener (this);
    // The view listens to the zoom slider: it goes first.
    viewport.reset();
}

double SongMixInfoEditor::secondsPerPixel() const
{
    return secondsPerPixelFor (zoomSlider->getValue());
}

//==============================================================================
void SongMixInfoEditor::setSong (bool library, ReferenceCountedSongItem::Ptr newSong)
{
    JUCE_ASSERT_MESSAGE_THREAD
    fromLibrary = library;
    // The object is shared with SongInformation and the transport, so edits committed here are
    // visible to them at once.
    song = std::move (newSong);
    if (song != nullptr)
        song->updateAudioProperties();
    refreshFromSong();
    makeBeatDetector();
    if (song == nullptr)
        return;
    // The id has to match the list: the library id for a library song, the clip id for a playlist
    // one.
    view->setSong (fromLibrary ? song->getId() : song->getClipId(), fromLibrary);
    scrollToFirstBar (true);
}

void SongMixInfoEditor::makeBeatDetector()
{
    // The channel count is at least 1, so a song that reports none still gets a usable detector.
    if (song != nullptr && song->isAnalysisComplete())
        beatDetector = new BpmDetector ((int) juce::jmax (1u, song->getNumChannels()));
}

// Brings every control in line with the song, and is used after a new song, a commit, a restore or
// a rejected edit. Controls are set without notification: a reported groove change would call
// commitSongEdit(), which ends up here again.
void SongMixInfoEditor::refreshFromSong()
{
    if (miniTransport != nullptr)
    {
        miniTransport->stopPreview();
        miniTransport->returnToStart();
    }
    if (song == nullptr)
    {
        updateEnabling();
        return;
    }
    view->setSongData (*song);
    const int state = song->getAnalysisState();
    // Tempo and key have separate redo bits, so a song that waits for only one of them still shows
    // the other.
    if (state != 1 && (state & songinfo_t::redoTempoBit) == 0)
    {
        // typedBpm() compares the field with this text to tell a typed tempo from one that was
        // merely shown.
        savedBpmText = bpmText (song->getBpm());
        bpmField->setText (savedBpmText, juce::dontSendNotification);
    }
    else
    {
        bpmField->setText ({}, juce::dontSendNotification);
    }
    updateEnabling();
    clip->setFirstBarTime ((double) song->getBeatOffset() / 1000000.0);
    if (state != 1 && (state & songinfo_t::redoKeyBit) == 0)
    {
        keyBox->setSelectedId (keyBoxIdFor (song->getKeyIndex()), juce::dontSendNotification);
        // A song with no groove stored (0) is shown as Normal, item 2.
        grooveBox->setSelectedId (song->getGrooveMode() == 0 ? 2 : song->getGrooveMode(), juce::dontSendNotification);
    }
    else
    {
        // Id 0 clears the selection, so no outdated key or groove is shown.
        keyBox->setSelectedId (0, juce::dontSendNotification);
        grooveBox->setSelectedId (0, juce::dontSendNotification);
    }
}

void SongMixInfoEditor::updateEnabling()
{
    const bool analysed = song != nullptr && song->isAnalysisComplete();
    const auto e = enablingFor (analysed, song != nullptr ? song->getBeatTime() : 0.0, secondsPerPixel());
    for (juce::Component* c : { (juce::Component*) bpmLabel.get(), (juce::Component*) restoreButton.get(),
                                (juce::Component*) showBarsToggle.get(), (juce::Component*) keyLabel.get(),
                                (juce::Component*) bpmField.get(), (juce::Component*) keyBox.get(),
                                (juce::Component*) tapButton.get(), (juce::Component*) grooveLabel.get(),
                                (juce::Component*) grooveBox.get() })
        c->setEnabled (e.controls);
    showBeatsToggle->setEnabled (e.showBeats);
    halveButton->setEnabled (e.halve);
    doubleButton->setEnabled (e.doubled);
    roundButton->setEnabled (e.round);
    updateBeatsSpacing();
}

// Also runs on each zoom change, where only the beat spacing can have changed.
void SongMixInfoEditor::updateBeatsSpacing()
{
    const bool analysed = song != nullptr && song->isAnalysisComplete();
    const auto e = enablingFor (analysed, song != nullptr ? song->getBeatTime() : 0.0, secondsPerPixel());
    // The clip is told only when the spacing crosses the limit, not on each slider step. With the
    // toggle off it is left alone; buttonClicked() looks at beatsWideEnough when the toggle is
    // switched on.
    if (e.beatsWideEnough != beatsWideEnough)
    {
        beatsWideEnough = e.beatsWideEnough;
        if (showBeatsToggle->getToggleState())
            clip->setShowBeats (beatsWideEnough);
    }
    showBeatsToggle->setEnabled (e.showBeats);
}

//==============================================================================
bool SongMixInfoEditor::reanalyseBars (SongItem& edited)
{
    if (song == nullptr)
        return false;
    if (beatDetector == nullptr)
        makeBeatDetector();
    BarAnalyzerProgressWindow window (song->getFile(), edited, &beatDetector);
    // Stays true for the direct run, which has no cancel result; only runThread() reports false
    // when the user stops it.
    bool finished = true;
    // A fed detector only re-tracks: quick enough for the message thread.
    if (beatDetector != nullptr && beatDetector->isFed())
        window.run();
    else
        finished = window.runThread (analysisPriority);
    if (! finished)
    {
        // A new detector takes the place of the one the cancelled run was using, so the next edit
        // does not build on it.
        makeBeatDetector();
        return false;
    }
    if (! window.wasSuccessful())
        return false;
    edited = window.getSong();
    return true;
}

// The one path by which tempo, groove and first-bar edits reach the song. It takes its copy by
// value, so until the assignment near the end the song is untouched, and a false result means that
// it still is.
bool SongMixInfoEditor::commitSongEdit (SongItem edited)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (miniTransport != nullptr)
        miniTransport->stopPreview();
    // Done before the tracking, so that the bars are found for the tempo that will be stored.
    edited.setBeatTime (foldBeatTime (edited.getBeatTime()));
    if (! reanalyseBars (edited))
        return false;
    // Checked after the tracking, because the number of bars depends on the new tempo and first
    // bar.
    if (edited.getNumBars (true) < minimumBars)
    {
        Dialogs::alert (Dialogs::Icon::info, "Song Edit Failed",
                        "Songs must be at least " + juce::String (minimumBars)
                            + " bars long. Song changes will be discarded.", "Okay");
        // Puts the tempo, marker and boxes back to what the unchanged song holds.
        refreshFromSong();
        makeBeatDetector();
        return false;
    }
    // Assigns only the SongItem part into the existing counted object. Replacing the pointer
    // instead would leave SongInformation and the transport with the old song.
    song->SongItem::operator= (edited);
    refreshFromSong();
    if (miniTransport != nullptr)
        miniTransport->returnToStart();
    return true;
}

void SongMixInfoEditor::setBeatTime (int microsPerBeat)
{
    if (song == nullptr)
        return;
    SongItem copy (*song);
    copy.setBeatTime ((double) microsPerBeat);
    commitSongEdit (copy);
}

void SongMixInfoEditor::setBpm (double bpm)
{
    if (song == nullptr)
        return;
    SongItem copy (*song);
    copy.setBeatTime (beatTimeForBpm (bpm));
    commitSongEdit (copy);
}

// Copies over only the values that differ and reports whether there were any, so that
// SongInformation posts nothing when OK is pressed without an edit. The target is the caller's
// fresh copy; the editor's own song is only read.
bool SongMixInfoEditor::applyToSong (SongItem& target)
{
    if (song == nullptr)
        return false;
    const SongItem& s = *song;
    bool changed = false;
    if (target.getBeatOffset() != s.getBeatOffset())
    {
        target.setBeatOffset (s.getBeatOffset());
        changed = true;
    }
    if (target.getBeatTime() != s.getBeatTime())
    {
        target.setBeatTime (s.getBeatTime());
        changed = true;
    }
    if (target.getBarVector() != s.getBarVector())
    {
        target.setBarVector (s.getBarVector());
        changed = true;
    }
    // The grid's four parts are compared together and set in one call, so that the two indices
    // always belong to the vectors they point into.
    if (target.getBeatVector() != s.getBeatVector() || target.getBpmVector() != s.getBpmVector()
        || target.getOneBeatIndex() != s.getOneBeatIndex() || target.getLastBarIndex() != s.getLastBarIndex())
    {
        target.setBeatGrid (s.getBeatVector(), s.getBpmVector(), s.getOneBeatIndex(), s.getLastBarIndex());
        changed = true;
    }
    if (target.getKeyIndex() != s.getKeyIndex())
    {
        target.setKeyIndex (s.getKeyIndex());
        changed = true;
    }
    if (target.getKeyName() != s.getKeyName())
    {
        target.setKeyName (s.getKeyName());
        changed = true;
    }
    if (target.getGrooveMode() != s.getGrooveMode())
    {
        target.setGrooveMode (s.getGrooveMode());
        changed = true;
    }
    if (changed)
        clip->setSongData (s);
    return changed;
}

//==============================================================================
void SongMixInfoEditor::restore()
{
    if (song == nullptr)
        return;
    if (miniTransport != nullptr)
        miniTransport->stopPreview();
    // On a copy: a cancelled or failed analysis leaves the song, its groove included.
    SongItem copy (*song);
    // Restoring also sets the groove back to Normal (2), so the analysis does not run with the
    // user's groove.
    copy.setGrooveMode (2);
    AnalyzeProgressWindow window (copy, &beatDetector);
    const bool finished = window.runThread (analysisPriority);
    if (finished && window.wasSuccessful())
    {
        // The same assignment into the shared object as in commitSongEdit(), but without its
        // folding and minimum length check: the analysis result is taken as it is.
        song->SongItem::operator= (window.getSong());
        refreshFromSong();
        scrollToFirstBar (true);
    }
    else
    {
        makeBeatDetector();
    }
    if (miniTransport != nullptr)
        miniTransport->returnToStart();
}

void SongMixInfoEditor::tap()
{
    if (song == nullptr)
        return;
    if (auto* timebase = Timebase::getInstance())
        timebase->setPlaying (false);
    if (miniTransport != nullptr)
        miniTransport->stopPreview();
    BpmTapWindow tapWindow (fromLibrary ? song->getId() : song->getClipId(), (double) song->getBeatOffset() / 1000000.0,
                            fromLibrary);
    Dialogs::DialogRequest request;
    request.title = "Tap for BPM (Beats Per Minute)";
    request.centreAround = this;
    request.escapeKeyCloses = false;
    Dialogs::showDialog (tapWindow, request);
    const double tapped = tapWindow.getTappedBpm();
    // 0 means that no tempo was tapped, and the song stays as it is. Any other value goes through
    // setBpm() and so through the same folding and checks as a typed one.
    if (tapped != 0.0)
        setBpm (tapped);
    if (miniTransport != nullptr)
        miniTransport->returnToStart();
}

// Both Return and loss of focus end up here. After a successful commit refreshFromSong() has set
// the field and savedBpmText alike, so the loss of focus that follows Return finds nothing left to
// do.
void SongMixInfoEditor::typedBpm (juce::TextEditor& field)
{
    if (typingGuard || &field != bpmField.get())
        return;
    const juce::ScopedValueSetter<bool> guard (typingGuard, true);
    const auto text = field.getText();
    // The texts are compared, not the numbers: typing "120" over "120.00" counts as an edit and
    // tracks the bars again.
    if (text != savedBpmText)
    {
        // An emptied field is no tempo, so the last shown one is put back.
        if (text.isNotEmpty())
            setBpm (text.getDoubleValue());
        else
            field.setText (savedBpmText, juce::dontSendNotification);
    }
    if (miniTransport != nullptr && miniTransport->isShowing())
        miniTransport->grabKeyboardFocus();
}

void SongMixInfoEditor::textEditorReturnKeyPressed (juce::TextEditor& field)
{
    guarded (source, __LINE__, [&] { typedBpm (field); });
}

void SongMixInfoEditor::textEditorFocusLost (juce::TextEditor& field)
{
    guarded (source, __LINE__, [&] { typedBpm (field); });
}

void SongMixInfoEditor::textEditorEscapeKeyPressed (juce::TextEditor& field)
{
    if (&field != bpmField.get())
        return;
    // With the saved text back in place, the loss of focus that follows has no change to commit.
    field.setText (savedBpmText, juce::dontSendNotification);
    if (miniTransport != nullptr && miniTransport->isShowing())
        miniTransport->grabKeyboardFocus();
}

void SongMixInfoEditor::sliderValueChanged (juce::Slider* slider)
{
    guarded (source, __LINE__, [this, slider] {
        if (slider == zoomSlider.get())
            updateBeatsSpacing();
    });
}

void SongMixInfoEditor::buttonClicked (juce::Button* button)
{
    guarded (source, __LINE__, [this, button] {
        if (button == showBarsToggle.get())
            clip->setShowBars (showBarsToggle->getToggleState());
        // Beats closer than a few pixels stay hidden whatever the toggle says.
        else if (button == showBeatsToggle.get())
            clip->setShowBeats (showBeatsToggle->getToggleState() && beatsWideEnough);
        // The toggles above work without a song, as the constructor needs; everything below reads
        // or edits one.
        if (song == nullptr)
            return;
        // The three tempo buttons work from the stored beat time, not from the text in the field.
        // For ROUND, 468,000 is 128.205 BPM, which rounds to 128 and is stored as 468,750.
        if (button == restoreButton.get())
            restore();
        else if (button == tapButton.get())
            tap();
        else if (button == halveButton.get())
            setBeatTime ((int) (song->getBeatTime() + song->getBeatTime()));
        else if (button == doubleButton.get())
            setBeatTime ((int) (song->getBeatTime() * 0.5));
        else if (button == roundButton.get())
            setBpm (roundHalfEven (60.0 / (song->getBeatTime() / 1000000.0)));
    });
}

void SongMixInfoEditor::comboBoxChanged (juce::ComboBox* box)
{
    guarded (source, __LINE__, [this, box] {
        if (song == nullptr)
            return;
        if (box == keyBox.get())
        {
            const int id = keyBox->getSelectedId();
            // No selection must stop here, since keyIndexForBoxId() would turn it into key 0, "A
            // Maj".
            if (id == 0)
                return;
            const int index = keyIndexForBoxId (id);
            // A key change leaves the bars alone, so it skips commitSongEdit(). Index and name are
            // set together to stay in step, and applyToSong() picks both up later.
            song->setKeyIndex (index);
            song->setKeyName (keyNames()[index]);
        }
        else if (box == grooveBox.get())
        {
            const int id = grooveBox->getSelectedId();
            SongItem copy (*song);
            copy.setGrooveMode (id == -1 ? 2 : id);
            // The box already shows the new choice, so when the edit is not taken it has to be set
            // back to the song's groove.
            if (! commitSongEdit (copy))
                refreshFromSong();
        }
    });
}

//==============================================================================
// The first bar on the waveform

int SongMixInfoEditor::getLastFirstBarX() const
{
    if (song == nullptr)
        return 0;
    // The last bar that still leaves minimumBars bars from there to the end: with 40 bars and a
    // minimum of 8 that is index 32. A song with fewer bars than the minimum gives a negative
    // index, and the marker is then held at 0.
    const int i = (int) (song->getNumBars (true) - minimumBars);
    const double t = i < 0 ? 0.0 : (double) song->getBarPosition (i) / 1000000.0;
    return (int) (t / clip->getSecondsPerPixel());
}

void SongMixInfoEditor::placeFirstBarMarker (bool limit)
{
    // Ctrl-click passes false to skip this limit; the drag methods pass true.
    if (limit && firstBarMarker->getX() > getLastFirstBarX())
        firstBarMarker->setTopLeftPosition (getLastFirstBarX(), firstBarMarker->getY());
    // The time is derived from the pixel where the marker ended up, so this has to follow the move
    // above.
    firstBarMarker->setFirstBarTime (firstBarMarker->getX() * clip->getSecondsPerPixel(), true);
}

void SongMixInfoEditor::applyFirstBarMarker()
{
    if (song == nullptr)
        return;
    if (miniTransport != nullptr)
        miniTransport->stopPreview();
    SongItem copy (*song);
    // The marker holds seconds and the song whole microseconds, so the fraction is cut: 1.25
    // seconds becomes 1,250,000.
    copy.setBeatOffset ((int64_t) (firstBarMarker->getTime() * 1000000.0));
    commitSongEdit (copy);
    if (miniTransport != nullptr)
        miniTransport->returnToStart();
}

// Gives the left edge the viewport needs so that `m` is in view, and keeps x0 while `m` is inside
// the middle 90 percent. With x0 at 0 and a width of 1000, that band runs from 50 to 950. For `m`
// at 1200 the edge becomes 250, which puts the marker at the band's right end; when forced it
// becomes 1150, which puts it near the left instead.
int SongMixInfoEditor::scrolledLeftEdge (int x0, int w, int m, int contentWidth, bool forced)
{
    const int left = (int) (x0 + 0.05 * w), right = (int) (x0 + 0.95 * w);
    if (left <= m && m <= right)
        return x0;
    const int edge = (m <= right || forced) ? (int) (m - 0.05 * w) : (int) (m - 0.95 * w);
    // Keeps the edge within the content; content narrower than the viewport gives 0.
    return juce::jlimit (0, juce::jmax (0, contentWidth - w), edge);
}

void SongMixInfoEditor::scrollToFirstBar (bool forced)
{
    const int x0 = viewport->getViewPositionX(), w = viewport->getViewWidth();
    // The marker's position is relative to the clip, while scrolling works in the view's
    // coordinates.
    const int m = view->getLocalPoint (clip, firstBarMarker->getPosition()).x;
    const int edge = scrolledLeftEdge (x0, w, m, clip->getWidth(), forced);
    if (edge != x0)
        viewport->setViewPosition (edge, 0);
}

void SongMixInfoEditor::mouseDown (const juce::MouseEvent& event)
{
    guarded (source, __LINE__, [this, &event] {
        if (event.eventComponent == firstBarMarker)
        {
            // Notes where inside the marker it was grabbed, which dragComponent() relies on for
            // each later move.
            markerDragger.startDraggingComponent (firstBarMarker, event);
            placeFirstBarMarker (true);
            view->setFollowPlayback (false);
        }
        else if (event.eventComponent == clip)
        {
            // Ctrl-click moves the first bar to the clicked spot and commits it at once. A plain
            // click starts a drag of the playback marker instead.
            if (event.mods.isCtrlDown())
            {
                // Not held back at the 8-bar line: the commit decides.
                firstBarMarker->setTopLeftPosition (event.getEventRelativeTo (clip).x, firstBarMarker->getY());
                placeFirstBarMarker (false);
                applyFirstBarMarker();
            }
            else
                view->beginPlaybackMarkerDrag (event);
        }
    });
}

void SongMixInfoEditor::mouseDrag (const juce::MouseEvent& event)
{
    guarded (source, __LINE__, [this, &event] {
        if (event.eventComponent == firstBarMarker)
        {
            // A drag only moves the marker and its time. The commit, with its bar tracking, waits
            // for mouseUp().
            markerDragger.dragComponent (firstBarMarker, event, &markerConstrainer);
            placeFirstBarMarker (true);
            scrollToFirstBar (false);
        }
        else if (event.eventComponent == clip && view->isDraggingPosition())
            view->dragPlaybackMarker (event);
    });
}

void SongMixInfoEditor::mouseUp (const juce::MouseEvent& event)
{
    guarded (source, __LINE__, [this, &event] {
        if (event.eventComponent == firstBarMarker)
        {
            // Limited once more before the commit, so the stored first bar matches the marker's
            // final place.
            placeFirstBarMarker (true);
            applyFirstBarMarker();
        }
        else if (event.eventComponent == plusLabel.get())
            zoomSlider->setValue (zoomSlider->getMaximum(), juce::sendNotificationSync);
        else if (event.eventComponent == minusLabel.get())
            zoomSlider->setValue (zoomSlider->getMinimum(), juce::sendNotificationSync);
        else if (event.eventComponent == clip && view->isDraggingPosition())
            view->endPlaybackMarkerDrag (event);
    });
}

void SongMixInfoEditor::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The wheel over a slider is left to that slider, so that one turn does not move the zoom
    // twice.
    if (dynamic_cast<juce::Slider*> (event.originalComponent) != nullptr)
        return;
    applyWheelToSlider (*zoomSlider, event, wheel.deltaX, wheel.deltaY);
}

void SongMixInfoEditor::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    // Drawn slightly larger than the editor so that the image's edges fall outside: at 800 by 500
    // it starts at -8, -20 and measures 816 by 540.
    g.drawImage (background,
                 juce::Rectangle<int> (juce::roundToInt (w * -0.01), juce::roundToInt (h * -0.04),
                                       juce::roundToInt (w * 1.02), juce::roundToInt (h * 1.08))
                     .toFloat(),
                 juce::RectanglePlacement::stretchToFit);
}

void SongMixInfoEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto pw = [w] (double f) { return juce::roundToInt (w * f); };
    const auto ph = [h] (double f) { return juce::roundToInt (h * f); };
    // The row just under the waveform: at a height of 500 that is 131 + 266 + 5 = 402.
    const int below = ph (0.262) + ph (0.532) + 5;
    viewport->setBounds (pw (0.01), ph (0.262), pw (0.98), ph (0.532));
    zoomSlider->setBounds (pw (0.01) + 10, below, 160, 18);
    minusLabel->setBounds (pw (0.01) - 6, below, 20, 16);
    plusLabel->setBounds (pw (0.01) + 166, below, 22, 16);
    bpmLabel->setBounds (2, 25, 47, 18);
    bpmField->setBounds (53, 25, 158, 21);
    // 53 plus a width of 38 is 91, where the next button starts, so the two connected edges meet.
    halveButton->setBounds (53, 51, 38, 23);
    doubleButton->setBounds (91, 51, 38, 23);
    roundButton->setBounds (135, 51, 76, 24);
    tapButton->setBounds (53, 80, 158, 24);
    grooveLabel->setBounds (224, 25, 64, 18);
    grooveBox->setBounds (290, 25, 110, 24);
    keyLabel->setBounds (433, 25, 38, 18);
    keyBox->setBounds (474, 25, 110, 24);
    restoreButton->setBounds (w - 144, 29, 130, 28);
    showBarsToggle->setBounds (pw (0.01) + pw (0.98) - 97, ph (0.262) - 53, 90, 27);
    showBeatsToggle->setBounds (pw (0.01) + pw (0.98) - 97, ph (0.262) - 35, 90, 27);
    // A view that holds the clip keeps its zoomed width, but is never narrower than the viewport.
    const int viewWidth = view->holdsClip() ? juce::jmax (viewport->getWidth(), view->getWidth()) : viewport->getWidth();
    // The scroll bar's thickness is taken off so that the view does not reach under the horizontal
    // bar.
    view->setSize (viewWidth, viewport->getHeight() - viewport->getScrollBarThickness());
}
