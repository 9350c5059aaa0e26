/*
 * Fills a row of controls from one mix's stored settings and turns the user's changes back into
 * messages about that mix. Arrangement callbacks go through showSelectedMix to showMix, which
 * loads the controls, and limitBarItems, which greys out bar counts that do not fit. In the other
 * direction most control handlers end in postPanelEdit, which reads the whole panel into one
 * MixSettings; mix selection and fade shapes have messages of their own. currentMixItem ties the
 * two directions together: it is the mix index plus one, and at 0 the edit handlers post nothing.
 */
#include "editor/MixControls.h"

#include "TorvoArt.h"
#include "common/Dialogs.h"
#include "common/ExceptionReporting.h"
#include "common/Settings.h"
#include "editor/ScratchFXOptions.h"
#include "editor/TransitionRules.h"
#include "mix/ArrangementManager.h"
#include "mix/MixTiming.h"
#include "shell/AppCommands.h"
#include "shell/ImageButtonArt.h"

#include <cmath>

namespace
{
constexpr const char* source = "MixControls";
// The scratch id that stands for no effect; postPanelEdit compares the id it finds with this to
// decide whether the stored scratch length is kept.
constexpr int noScratch = 1;

// One combo entry. In the two bar combos the id is also the number of bars, so limitBarItems can
// compare it directly with a limit, and special entries need ids that are not real bar counts.
struct Item
{
    const char* text;
    int id;
};
constexpr Item mixPointItems[] = { { "Last bar", -1 }, { "4 bars", 4 }, { "8 bars", 8 }, { "12 bars", 12 }, { "16 bars", 16 } };
// "Drop" stores a length of 0 but has the id -1, because a juce::ComboBox keeps 0 for "nothing
// selected". The first and last ids must equal dropId and endOfSongId in the header.
constexpr Item mixLengthItems[] = { { "Drop", -1 },    { "1 bar", 1 },     { "4 bars", 4 },          { "8 bars", 8 },
                                    { "12 bars", 12 }, { "16 bars", 16 }, { "End of Song", 32767 } };
// The last entry is a command, not a sound: its id must equal customizeScratchId so that
// comboBoxChanged can catch it before it is posted as a setting.
constexpr Item scratchItems[] = { { "None", 1 }, { "Bass", 2 }, { "Fresh", 3 }, { "Tone", 4 }, { "Customize Scratch FX...", 5 } };
// Ids are the crossfade type codes.
constexpr Item fadeItems[] = { { "Constant Power", 1 }, { "Constant Gain", 2 }, { "S-Curve", 4 }, { "No Dip", 3 },
                               { "Fast Cut", 5 },       { "Medium Cut", 6 },    { "Slow Cut", 7 }, { "None", 8 } };

// Clears first, so a second call cannot add the same ids twice, and does so silently so that
// comboBoxChanged does not run on a half-filled list.
template <size_t N>
void addItems (juce::ComboBox& combo, const Item (&items)[N])
{
    combo.clear (juce::dontSendNotification);
    for (const auto& item : items)
        combo.addItem (item.text, item.id);
}

juce::Image art (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

constexpr juce::uint32 tickColour = 0xff717171; // dark grey 0xff555555 brightened by 0.2
constexpr float disabledTickOpacity = 0.12f;
// Cue positions count 32 ticks to a beat, so the slider reaches 64 / 32 = 2 beats either way and a
// mark every 4 ticks is 1/8 beat.
constexpr int cueRange = 64, tickStep = 4, ticksPerBeat = 32;

// Reads one mix's stored settings without creating the arrangement manager; when there is none the
// caller gets default settings.
MixSettings settingsOf (int mix)
{
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    return arrangement != nullptr ? arrangement->getMixSettings (mix) : MixSettings();
}

// Takes a snapshot under the arrangement lock, so callers can calculate and touch controls after
// the lock is released. Without a manager the result is a default-constructed info, which is why
// callers check an index against its size before using it.
SynthEngineMixInfo copyOfMixInfo()
{
    SynthEngineMixInfo info;
    if (auto* arrangement = ArrangementManager::getInstanceWithoutCreating())
    {
        const juce::ScopedLock sl (ArrangementManager::getLock());
        copySynthEngineMixInfo (info, arrangement->getMixInfo());
    }
    return info;
}
} // namespace

MixControls::MixControls() : ArrangementManagerListener (true)
{
    setName ("Transition");

    auto setUpCombo = [this] (juce::ComboBox& combo, const char* tooltip, const char* nothingSelected, const char* empty) {
        addAndMakeVisible (combo);
        combo.setTooltip (tooltip);
        combo.setEditableText (false);
        combo.setJustificationType (juce::Justification::centredLeft);
        combo.setTextWhenNothingSelected (nothingSelected);
        combo.setTextWhenNoChoicesAvailable (empty);
        combo.addListener (this);
    };
    setUpCombo (mixPointCombo, "Select Mix Point", "8 bars", "(no choices)");
    setUpCombo (mixLengthCombo, "Select Mix Length", "4 bars", "(no choices)");
    setUpCombo (scratchCombo, "Select Scratch Effect", "None", "(no choices)");
    setUpCombo (mixSelector, "Select Mix for Editing", "", "add more songs to playlist");
    setUpCombo (fadeInCombo, "Set Fade In Shape", "Constant Power", "(no choices)");
    setUpCombo (fadeOutCombo, "Set Fade Out Shape", "Constant Power", "(no choices)");

    auto setUpCaption = [this] (juce::Label& label, const char* text, juce::Justification justification) {
        addAndMakeVisible (label);
        label.setName ("new label");
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (14.0f, juce::Font::bold));
        label.setJustificationType (justification);
        label.setEditable (false, false, false);
        label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    };
    setUpCaption (mixNumberLabel, "Mix #:", juce::Justification::centredLeft);
    setUpCaption (mixPointLabel, "Mix Point:", juce::Justification::centredLeft);
    setUpCaption (mixLengthLabel, "Mix Length:", juce::Justification::centredLeft);
    setUpCaption (scratchLabel, "Scratch:", juce::Justification::centredLeft);
    setUpCaption (cueLabel, "Cue:", juce::Justification::centred);
    setUpCaption (fadeInLabel, "Fade In:", juce::Justification::centredLeft);
    setUpCaption (fadeOutLabel, "Fade Out:", juce::Justification::centredLeft);

    addAndMakeVisible (cueValueLabel);
    cueValueLabel.setFont (juce::Font (14.0f, juce::Font::plain));
    cueValueLabel.setJustificationType (juce::Justification::centred);
    cueValueLabel.setEditable (false, false, false);
    cueValueLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    cueValueLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);

    addAndMakeVisible (cueSlider);
    cueSlider.setTooltip ("Fine Adjust For Mix Point");
    cueSlider.setRange (-cueRange, cueRange, 1.0);
    cueSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    cueSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // A drag is one edit: the slider reports only its release.
    cueSlider.setChangeNotificationOnlyOnRelease (true);
    cueSlider.setDoubleClickReturnValue (true, 0.0);
    cueSlider.addListener (this);

    setButtonArt (cueMinusButton, art (TorvoArt::cue_minus_normal_png, TorvoArt::cue_minus_normal_pngSize), {},
                  art (TorvoArt::cue_minus_down_png, TorvoArt::cue_minus_down_pngSize));
    setButtonArt (cuePlusButton, art (TorvoArt::cue_plus_normal_png, TorvoArt::cue_plus_normal_pngSize), {},
                  art (TorvoArt::cue_plus_down_png, TorvoArt::cue_plus_down_pngSize));
    for (auto* button : { &cueMinusButton, &cuePlusButton })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
    }
    cueMinusButton.setTooltip ("Move the Next Song Earlier");
    cuePlusButton.setTooltip ("Move the Next Song Later");

    addAndMakeVisible (linkButton);
    linkButton.setTooltip ("Link Fade In and Fade Out Shapes");
    linkButton.addListener (this);

    setSize (700, 50);
    // The items must exist before a selection can be made, so the lists are filled here, after the
    // combos are set up. No mix is shown yet; that waits for the first arrangement callback.
    fillComboBoxes();
    refillMixSelector();
    cueValueLabel.setText ("0", juce::dontSendNotification);
    // The slider tells its listeners about a drag only at the end, but its value object changes
    // all the way through. Listening to that object keeps the cue readout moving during the drag
    // without posting an edit at each step.
    cueSlider.getValueObject().addListener (this);
}

MixControls::~MixControls()
{
    // Members are destroyed after this body, so the slider and its value object still exist here.
    cueSlider.getValueObject().removeListener (this);
}

void MixControls::fillComboBoxes()
{
    addItems (mixPointCombo, mixPointItems);
    addItems (mixLengthCombo, mixLengthItems);
    addItems (scratchCombo, scratchItems);
    addItems (fadeInCombo, fadeItems);
    addItems (fadeOutCombo, fadeItems);
    // Until a mix is shown, the fade controls hold the user's saved defaults; showMix later
    // replaces them with the mix's own values.
    fadeInCombo.setSelectedId (Settings::getFadeInType(), juce::dontSendNotification);
    fadeOutCombo.setSelectedId (Settings::getFadeOutType(), juce::dontSendNotification);
    linkButton.setToggleState (Settings::getCrossFadeLink(), juce::dontSendNotification);
    // While the shapes are linked the fade-out follows the fade-in, so only the fade-in combo is
    // left open to the user.
    fadeOutCombo.setEnabled (! linkButton.getToggleState());
}

// Rebuilds the list of mixes, one fewer than the songs: 4 songs give the items 1, 2 and 3.
// Clearing also drops the selection, and it is not restored here, so a caller that wants a mix
// shown must call showSelectedMix afterwards.
void MixControls::refillMixSelector()
{
    mixSelector.clear (juce::dontSendNotification);
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    const int n = arrangement != nullptr ? arrangement->getNumSongs() : 0;
    // A mix needs two songs. With fewer, the whole panel is disabled, and the zero in
    // currentMixItem also stops a late slider or combo notification from posting an edit.
    if (n < 2)
    {
        setEnabled (false);
        currentMixItem = 0;
        return;
    }
    setEnabled (true);
    for (int k = 1; k < n; ++k)
        mixSelector.addItem (juce::String (k), k);
    // A shown mix that no longer exists is shown no more.
    if (currentMixItem >= n)
        currentMixItem = 0;
}

//==============================================================================
void MixControls::showSelectedMix()
{
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    if (arrangement == nullptr)
        return;
    const int sel = arrangement->getSelectedMix();
    // Mix sel joins songs sel and sel + 1, so both must exist: with 3 songs, 0 and 1 pass and 2
    // does not. On a bad selection the panel goes on showing its previous mix.
    if (sel < 0 || sel + 1 >= arrangement->getNumSongs())
        return;
    showMix (sel + 1);
    limitBarItems (sel);
}

// Takes the selector's item id, which is the mix index plus one. The caller must have checked that
// the manager exists and that the mix is in range, as showSelectedMix does; nothing is checked
// again here.
void MixControls::showMix (int k)
{
    auto* arrangement = ArrangementManager::getInstance();
    const int m = k - 1;
    const auto s = arrangement->getMixSettings (m);
    // A stored point of 0 means the last bar and appears as item -1. postPanelEdit turns the -1
    // back into 0, so the two conversions must stay in step.
    mixPointCombo.setValue (s.mixPoint > 0.0 ? s.mixPoint : (double) lastBarId, true);

    // The length is stored as a plain number of bars, so "End of Song" has to be recognised by
    // recomputing it from the same point, cue and song tail. The exact comparison works because
    // postPanelEdit gets its figure from the same function. A fixed length that happens to equal
    // the end is therefore shown as "End of Song" too.
    double length = s.mixLength;
    if (s.mixLength <= 0.0)
        length = dropId;
    else if (s.mixLength == transition::endOfSongBars (s.mixPoint, s.cueAdjust, arrangement->getSongTailBeats (m)))
        length = endOfSongId;
    mixLengthCombo.setValue (length, true);

    scratchCombo.setText (Mix::getScratchSoundNameOf (s.scratchId), juce::dontSendNotification);
    // The slider runs opposite to the stored value: right makes the next song start later.
    cueSlider.setValue (-s.cueAdjust, juce::dontSendNotification);
    // Silent, because a notification would reach comboBoxChanged and could be taken for the user
    // choosing another mix.
    mixSelector.setSelectedId (k, juce::dontSendNotification);
    currentMixItem = k;
    fadeInCombo.setSelectedId (s.fadeInType, juce::dontSendNotification);
    fadeOutCombo.setSelectedId (s.fadeOutType, juce::dontSendNotification);
    linkButton.setToggleState (s.crossfadeLink, juce::dontSendNotification);
    fadeOutCombo.setEnabled (! s.crossfadeLink);
}

// Enables just the bar counts that the songs around mix m have room for. It changes which items
// can be picked, not the selected values.
void MixControls::limitBarItems (int m)
{
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    if (arrangement == nullptr || m < 0)
        return;
    const auto info = copyOfMixInfo();
    // Limits come in beats, four to a bar, and part bars are cut off: 38 beats give 9.5, then 9,
    // so "8 bars" stays open and "12 bars" is disabled. "Last bar" has the id -1 and so passes
    // even when the limit is 0.
    const int maxPointBars = (int) std::trunc (::maxMixPointBeats (m, info) / 4.0);
    for (const auto& item : mixPointItems)
        mixPointCombo.setItemEnabled (item.id, item.id <= maxPointBars);

    // This limit keeps its fraction, which makes no difference to whole-bar items: 7.5 admits 4
    // bars and refuses 8.
    const double maxLengthBars = ::maxMixLengthBeats (m + 1, info) / 4.0;
    const double pointBeats = m < (int) info.MixPoints.size() ? info.MixPoints[(size_t) m] : 0.0;
    for (const auto& item : mixLengthItems)
    {
        bool enabled = maxLengthBars >= item.id;
        // The id 32767 would almost never pass as a bar count, so this item is tested by its real
        // length instead. With a point of 32 beats and a tail of 16 it needs (32 + 16) / 4 = 12
        // bars: a limit of 12 enables it and 11.5 does not.
        if (item.id == endOfSongId)
            enabled = enabled || maxLengthBars >= (pointBeats + arrangement->getSongTailBeats (m)) / 4.0;
        mixLengthCombo.setItemEnabled (item.id, enabled);
    }
}

//==============================================================================
void MixControls::postPanelEdit()
{
    auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
    if (currentMixItem == 0 || arrangement == nullptr)
        return;
    const int m = currentMixItem - 1;
    auto s = Mix::getDefaultMixSettings();

    s.mixPoint = juce::jmax (mixPointCombo.getValue(), 0.0);
    // The sign is turned back from the slider's direction: a slider at 8 is stored as -8.
    s.cueAdjust = (int) std::trunc (-cueSlider.getValue());
    // The end depends on the point and cue just read, so it is worked out after them. "End of
    // Song" is stored as this number, not as its id, and other lengths are held between 0 and the
    // end: "Drop" goes from -1 to 0, and 16 bars with an end of 12 become 12.
    const double end = transition::endOfSongBars (s.mixPoint, s.cueAdjust, arrangement->getSongTailBeats (m));
    const double length = mixLengthCombo.getValue() == endOfSongId ? end : mixLengthCombo.getValue();
    s.mixLength = juce::jmin (juce::jmax (length, 0.0), end);
    // getSelectedId returns 0 when nothing is selected, which is not a fade code, so the lowest
    // code, 1 (Constant Power), is used instead.
    s.fadeInType = juce::jmax (fadeInCombo.getSelectedId(), 1);
    s.fadeOutType = juce::jmax (fadeOutCombo.getSelectedId(), 1);
    s.crossfadeLink = linkButton.getToggleState();

    // The panel offers only the scratch sound. Pattern, length and volume are taken from the
    // stored mix, or changing any other control would lose what was chosen in the options dialog.
    const auto current = arrangement->getMixSettings (m);
    const auto sound = scratchCombo.getText();
    auto pattern = Mix::getScratchPatternNameOf (current.scratchId);
    // A mix that had no scratch has no pattern either, so a newly chosen sound is given "Combo-1"
    // to make a pair that can be looked up.
    if (sound != "None" && pattern == "None")
        pattern = "Combo-1";
    s.scratchId = Mix::findScratchId (sound, pattern);
    // Without a scratch the length goes back to 2 bars, so an old length does not return when a
    // sound is chosen later.
    s.scratchBars = s.scratchId != noScratch ? current.scratchBars : 2.0;
    s.scratchVolume = current.scratchVolume;
    postMixEdit (m, s);
}

// Replaces "End of Song" with the stored length in bars, for example 48 beats as 12. It must run
// before postPanelEdit, which would otherwise compute the end again from the new point or cue.
void MixControls::freezeEndOfSongLength (int m)
{
    const auto info = copyOfMixInfo();
    if (m >= 0 && m < info.getNumMixes())
        mixLengthCombo.setValue (info.MixLengths[(size_t) m] / 4.0, true);
}

void MixControls::comboBoxChanged (juce::ComboBox* combo)
{
    guarded (source, __LINE__, [&] {
        // The shown mix, not the selected one: the selection may be gone while the panel still shows its mix.
        const int m = currentMixItem - 1;
        // Handled before the test for a shown mix, because choosing here is how the user gets from
        // no mix to one.
        if (combo == &mixSelector)
        {
            auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
            const int k = mixSelector.getSelectedId();
            if (arrangement != nullptr && k > 0 && k < arrangement->getNumSongs() && k != currentMixItem)
            {
                // The message carries the old and the new index, so it goes out before
                // currentMixItem changes: from item 2 to item 4 it sends 1 and 3, and with nothing
                // shown the old index is -1. The other controls are refilled when
                // selectedMixChanged arrives.
                postMixSelected (currentMixItem - 1, k - 1);
                currentMixItem = k;
            }
            return;
        }
        if (m < 0)
            return;
        if (combo == &mixPointCombo)
        {
            // Nothing has been posted yet, so this copy still has the old point. Going from 8 bars
            // (32 beats) to 16 would lengthen an "End of Song" mix, so its length is frozen first;
            // for an earlier-listed, smaller point it goes on following the end.
            const auto info = copyOfMixInfo();
            if (showsEndOfSong() && m < info.getNumMixes() && mixPointCombo.getValue() > info.MixPoints[(size_t) m] / 4.0)
                freezeEndOfSongLength (m);
            postPanelEdit();
        }
        else if (combo == &mixLengthCombo)
            postPanelEdit();
        else if (combo == &scratchCombo)
        {
            if (scratchCombo.getSelectedId() == customizeScratchId)
            {
                // Puts the stored sound back before the dialog opens, so the command's text does
                // not stay in the combo if the user cancels.
                scratchCombo.setText (Mix::getScratchSoundNameOf (settingsOf (m).scratchId), juce::dontSendNotification);
                AppCommands::invokeCustomizeScratchFx (m);
                return;
            }
            postPanelEdit();
        }
        else if (combo == &fadeInCombo || combo == &fadeOutCombo)
        {
            const bool fadeOut = combo == &fadeOutCombo;
            auto& other = fadeOut ? fadeInCombo : fadeOutCombo;
            const int type = combo->getSelectedId();
            // With linked shapes the other combo is brought along silently, so the user's one
            // choice gives one message, posted for the side that was changed.
            if (linkButton.getToggleState() && other.getSelectedId() != type)
                other.setSelectedId (type, juce::dontSendNotification);
            postFadeTypeChange (m, fadeOut, type);
        }
    });
}

void MixControls::buttonClicked (juce::Button* button)
{
    guarded (source, __LINE__, [&] {
        if (button == &cueMinusButton || button == &cuePlusButton)
        {
            const double step = button == &cuePlusButton ? 1.0 : -1.0;
            // The notification leads to sliderValueChanged, which posts the edit just as a drag
            // would. At either end of the range the slider clamps the step, its value does not
            // change and nothing is posted.
            cueSlider.setValue (cueSlider.getValue() + step, juce::sendNotificationAsync);
        }
        else if (button == &linkButton)
        {
            const bool linked = linkButton.getToggleState();
            // Linking makes the fade-in shape win. The copy comes before postPanelEdit, which
            // reads both combos; unlinking leaves both shapes as they are and reopens the fade-out
            // combo.
            if (linked && fadeOutCombo.getSelectedId() != fadeInCombo.getSelectedId())
                fadeOutCombo.setSelectedId (fadeInCombo.getSelectedId(), juce::dontSendNotification);
            fadeOutCombo.setEnabled (! linked);
            postPanelEdit();
        }
    });
}

void MixControls::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &cueSlider)
        return;
    guarded (source, __LINE__, [&] {
        const int m = currentMixItem - 1;
        if (m < 0)
            return;
        // The copy still has the cue from before this move, with the opposite sign to the slider.
        // A stored -8 was shown as 8, so a slider now at 3 counts as earlier and freezes the
        // length.
        const auto info = copyOfMixInfo();
        // The next song now starts earlier: "End of Song" would follow it, so the length stays.
        if (showsEndOfSong() && m < info.getNumMixes() && -info.CueAdjusts[(size_t) m] > cueSlider.getValue())
            freezeEndOfSongLength (m);
        postPanelEdit();
    });
}

// Runs for user moves and for silent changes by showMix alike, since both alter the value object.
// It updates the readout and posts nothing.
void MixControls::valueChanged (juce::Value&)
{
    cueValueLabel.setText (transition::cueAdjustText ((int) cueSlider.getValue()), juce::dontSendNotification);
}

//==============================================================================
void MixControls::songsAdded (int, const juce::Array<int>&) { arrangementReloaded(); }
void MixControls::songsRemoved (const juce::Array<int>&) { arrangementReloaded(); }
void MixControls::songsMoved (const juce::Array<int>&) { arrangementReloaded(); }

// Also serves songs added, removed and moved. The order matters: refilling empties the selector,
// and showSelectedMix then puts the selection back.
void MixControls::arrangementReloaded()
{
    guarded (source, __LINE__, [&] {
        refillMixSelector();
        showSelectedMix();
    });
}

void MixControls::songChanged (int songIndex)
{
    guarded (source, __LINE__, [&] { limitBarItems (songIndex); });
}

// The index is not needed: whichever mix changed, the selected one is read again in full.
void MixControls::mixChanged (int)
{
    guarded (source, __LINE__, [&] { showSelectedMix(); });
}

void MixControls::selectedMixChanged (int)
{
    guarded (source, __LINE__, [&] { showSelectedMix(); });
}

void MixControls::cueAdjustChanged (int cueAdjust)
{
    // Unlike the silent updates in showMix, this one notifies, so sliderValueChanged follows and
    // posts the new cue for the shown mix.
    guarded (source, __LINE__, [&] { cueSlider.setValue (cueAdjust, juce::sendNotificationAsync); });
}

//==============================================================================
void MixControls::showScratchFxOptions (int i)
{
    guarded (source, __LINE__, [&] {
        auto* arrangement = ArrangementManager::getInstanceWithoutCreating();
        if (arrangement == nullptr || i < 0 || i + 1 >= arrangement->getNumSongs())
            return;
        // The inner block releases the arrangement lock before the dialog opens, so it is not held
        // while the user makes up their mind.
        MixSettings s;
        {
            const juce::ScopedLock sl (ArrangementManager::getLock());
            s = arrangement->getMix().getMixSettings (i);
        }
        ScratchFXOptions options (i, s.scratchId, s.scratchBars);
        Dialogs::DialogRequest request;
        request.title = "Scratch FX Options";
        request.centreAround = getTopLevelComponent();
        if (Dialogs::showDialog (options, request) != 1)
            return;
        const int id = options.getScratchId();
        const double bars = options.getLengthBars(), volume = options.getVolume();
        // OK without a change posts nothing. Otherwise the three scratch fields are replaced in
        // the copy read above, and the mix's other settings go back with it.
        if (id == s.scratchId && bars == s.scratchBars && volume == s.scratchVolume)
            return;
        s.scratchId = id;
        s.scratchBars = bars;
        s.scratchVolume = volume;
        // The dialog can be opened for a mix other than the one on the panel, whose combo must
        // then be left alone.
        if (i == currentMixItem - 1)
            scratchCombo.setText (options.getSoundName(), juce::dontSendNotification);
        postMixEdit (i, s);
    });
}

//==============================================================================
void MixControls::paint (juce::Graphics& g)
{
    // Tick marks under the cue slider: every 1/8 beat, full height on whole beats.
    g.setColour (juce::Colour (tickColour).withMultipliedAlpha (isEnabled() ? 1.0f : disabledTickOpacity));
    // A slider 16 pixels high gets full marks of 16 and short ones of 12 starting 2 pixels lower,
    // so the short marks are centred on the full ones.
    const int h = cueSlider.getHeight(), top = cueSlider.getY();
    const int shortTop = top + (int) std::floor (h * 0.125 + 0.5), shortLength = (int) std::floor (h * 0.75 + 0.5);
    for (int v = -cueRange; v <= cueRange; v += tickStep)
    {
        // getPositionOfValue is relative to the slider, while painting uses the panel's
        // coordinates, so the slider's x is added.
        const int x = (int) (cueSlider.getX() + cueSlider.getPositionOfValue (v));
        if (v % ticksPerBeat == 0)
            g.fillRect (x, top, 1, h);
        else
            g.fillRect (x, shortTop, 1, shortLength);
    }
}

void MixControls::resized()
{
    // Everything is placed by fractions of the panel's size. At 700 by 50 the combos get a height
    // of 14 centred on 33, so they start at 26.
    const int w = getWidth(), h = getHeight();
    auto pw = [w] (double p) { return juce::roundToInt (p * w); };
    auto ph = [h] (double p) { return juce::roundToInt (p * h); };
    const int captionY = ph (0.29) - ph (0.34) / 2, captionH = ph (0.34);
    const int comboY = ph (0.66) - ph (0.28) / 2, comboH = ph (0.28);

    mixNumberLabel.setBounds (pw (0.0214) - 4, captionY, pw (0.07), captionH);
    mixSelector.setBounds (pw (0.0214), comboY, pw (0.05), comboH);
    mixPointLabel.setBounds (pw (0.0986) - 4, captionY, pw (0.0914), captionH);
    mixPointCombo.setBounds (pw (0.0986), comboY, pw (0.09), comboH);
    mixLengthLabel.setBounds (pw (0.2129) - 4, captionY, pw (0.1029), captionH);
    mixLengthCombo.setBounds (pw (0.2129), comboY, pw (0.09), comboH);
    fadeInLabel.setBounds (pw (0.3271) - 4, captionY, pw (0.0914), captionH);
    fadeInCombo.setBounds (pw (0.3271), comboY, pw (0.1371), comboH);
    // Straddles the right end of the fade-in combo, at caption height: with a width of 700 it
    // spans 312 to 332, between the two fade columns.
    linkButton.setBounds (pw (0.3271) + pw (0.1371) - 13, captionY + captionH / 2 - 10, 20, 20);
    fadeOutLabel.setBounds (pw (0.4886) - 4, captionY, pw (0.0914), captionH);
    fadeOutCombo.setBounds (pw (0.4886), comboY, pw (0.1371), comboH);
    scratchLabel.setBounds (pw (0.6486) - 4, captionY, pw (0.0914), captionH);
    scratchCombo.setBounds (pw (0.6486), comboY, pw (0.0886), comboH);

    // The cue group is sized from the slider's width S, so its parts keep their proportions. At a
    // panel width of 700, S is 113 from x 557, each button is 25 wide, minus starts at 534 and
    // plus at 671.
    const int sliderX = pw (0.7957), S = pw (0.1614);
    const int B = juce::roundToInt (S * 0.2212), M = juce::roundToInt (S * -0.2035);
    const int W = juce::roundToInt (B * 1.52), R = juce::roundToInt (S * 0.708);
    const int buttonY = ph (0.67) - ph (0.46) / 2, buttonH = ph (0.46);
    cueSlider.setBounds (sliderX, ph (0.66) - ph (0.32) / 2, S, ph (0.32));
    cueMinusButton.setBounds (sliderX + M, buttonY, B, buttonH);
    cuePlusButton.setBounds (sliderX + S + 1, buttonY, B, buttonH);
    cueLabel.setBounds (sliderX + M + B / 2 - W / 2 + 2, captionY, W, captionH);
    cueValueLabel.setBounds (sliderX + S / 2 - R / 2, captionY, R, captionH);
}
