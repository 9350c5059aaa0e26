/*
 * Shows the general settings as controls and writes them back on request. The constructor builds
 * the controls at fixed positions, attaches the listeners and then loads the values from Settings;
 * edits stay in the controls until applyChanges stores them all. The one live rule between
 * controls is the link switch: while it is on, the fade-out choice is disabled and takes over each
 * change of the fade-in choice.
 */
#include "shell/GeneralPreferencesPage.h"

#include "common/Settings.h"
#include "shell/PreferencePageLook.h"

namespace
{
using namespace PreferencePageLook;

// The transition curves in the order the user sees them; the ids are the curve codes.
constexpr std::pair<const char*, int> fadeCurves[] = {
    { "Constant Power", 1 }, { "Constant Gain", 2 }, { "S-Curve", 4 }, { "No Dip", 3 },
    { "Fast Cut", 5 },       { "Medium Cut", 6 },    { "Slow Cut", 7 }, { "None", 8 },
};

const char* const keyHintsInfoText =
    "Enable \"Advanced Key Hints\" to allow more possible matches.\n\n"
    "See \"Music Theory 101\" in the Quillmoor Lessons for more details.";
const char* const keySortInfoText =
    "Sorting the library by key can either work alphabetically (A through G# Min) or by the number of "
    "sharps in the circle of fifths (C through D Min).\n\n"
    "See \"Music Theory 101\" in the Quillmoor Lessons for more details.";

// Fills either fade box. The position in the list is not the curve code: the third entry, S-Curve,
// has id 4 and the fourth, No Dip, id 3. The page therefore loads and stores the selected id, and
// entries can be reordered as long as their ids stay.
std::unique_ptr<juce::ComboBox> fadeChoice (juce::Rectangle<int> bounds)
{
    auto c = choice ("new combo box", bounds, {}, "Constant Power");
    for (const auto& [text, id] : fadeCurves)
        c->addItem (text, id);
    return c;
}

std::unique_ptr<juce::ToggleButton> toggle (const juce::String& name, const juce::String& text, juce::Rectangle<int> bounds)
{
    auto t = std::make_unique<juce::ToggleButton> (text);
    // The constructor has also taken the visible text as the component's name, so the name is set
    // separately here.
    t->setName (name);
    t->setBounds (bounds);
    return t;
}

// A stored id the choice does not hold selects nothing.
void selectId (juce::ComboBox& c, int id)
{
    // A stored 9 finds no entry among the fade ids 1 to 8, so the box is left without a selection
    // and getSelectedId() gives 0.
    if (c.indexOfItemId (id) >= 0)
        c.setSelectedId (id, juce::dontSendNotification);
    else
        c.setSelectedItemIndex (-1, juce::dontSendNotification);
}
} // namespace

GeneralPreferencesPage::GeneralPreferencesPage()
{
    djNameEditor = std::make_unique<juce::TextEditor> ("dj Name Editor");
    djNameEditor->setMultiLine (false);
    djNameEditor->setReturnKeyStartsNewLine (false);
    djNameEditor->setReadOnly (false);
    djNameEditor->setScrollbarsShown (true);
    djNameEditor->setCaretVisible (true);
    djNameEditor->setPopupMenuEnabled (true);
    djNameEditor->setBounds (212, 42, 330, 24);
    addAndMakeVisible (*djNameEditor);

    enableMixHints = toggle ("enableMixHints", "Show color coding for matches", { 188, 113, 248, 24 });
    addAndMakeVisible (*enableMixHints);
    enableAutoscroll = toggle ("enableAutoscroll", "Autoscroll to playback marker", { 188, 273, 220, 24 });
    addAndMakeVisible (*enableAutoscroll);

    bpmAmountEditor = std::make_unique<juce::TextEditor> ("bpm amount editor");
    bpmAmountEditor->setMultiLine (false);
    bpmAmountEditor->setReadOnly (false);
    bpmAmountEditor->setScrollbarsShown (false);
    bpmAmountEditor->setCaretVisible (true);
    bpmAmountEditor->setPopupMenuEnabled (false);
    // Limits typing to three digits, so no minus sign or decimal point can be entered: 0 to 999.
    bpmAmountEditor->setInputRestrictions (3, "1234567890");
    bpmAmountEditor->setBounds (190, 144, 30, 24);
    addAndMakeVisible (*bpmAmountEditor);

    bpmAmountLabel = label ("bpm amount label", "+/- for BPM matches", { 220, 144, 160, 25 });
    addAndMakeVisible (*bpmAmountLabel);
    djInfoHeading = heading ("Your DJ Info", { 18, 12, 104, 24 });
    addAndMakeVisible (*djInfoHeading);
    mixHintsHeading = heading ("Playlist Mix Hints\n", { 18, 84, 138, 24 });
    addAndMakeVisible (*mixHintsHeading);

    advancedKeyHints = toggle ("advancedKeyHints", "Enable advanced key hints", { 188, 176, 192, 24 });
    addAndMakeVisible (*advancedKeyHints);
    keyHintsInfo = std::make_unique<InfoButton> (keyHintsInfoText);
    keyHintsInfo->setBounds (386, 181, 15, 15);
    addAndMakeVisible (*keyHintsInfo);

    sessionHeading = heading ("Session Defaults", { 18, 250, 134, 24 });
    addAndMakeVisible (*sessionHeading);
    fadeInChoice = fadeChoice ({ 190, 327, 150, 29 });
    addAndMakeVisible (*fadeInChoice);
    fadeInLabel = label ("fadeInLabel", "Fade In:", { 186, 300, 64, 24 });
    addAndMakeVisible (*fadeInLabel);
    fadeOutChoice = fadeChoice ({ 354, 327, 150, 29 });
    addAndMakeVisible (*fadeOutChoice);
    fadeOutLabel = label ("fadeOutLabel", "Fade Out:", { 350, 300, 72, 24 });
    addAndMakeVisible (*fadeOutLabel);
    linkSwitch = std::make_unique<CrossfadeLinkButton>();
    linkSwitch->setTooltip ("Link Fade In And Fade Out Shapes");
    linkSwitch->setBounds (328, 302, 20, 20);
    addAndMakeVisible (*linkSwitch);
    djNameLabel = label ("djNameLabel", "DJ name:", { 140, 42, 70, 24 }, juce::Justification::centredRight);
    addAndMakeVisible (*djNameLabel);
    keySortChoice = choice ("new combo box", { 212, 212, 160, 29 },
                            { { "Alphabetical", 1 }, { "Circle of Fifths", 2 } }, "Alphabetical");
    addAndMakeVisible (*keySortChoice);
    sortKeyByLabel = label ("sortKeyByLabel", "Sort Key By:", { 76, 214, 134, 24 }, juce::Justification::centredRight);
    addAndMakeVisible (*sortKeyByLabel);
    keySortInfo = std::make_unique<InfoButton> (keySortInfoText);
    keySortInfo->setBounds (386, 219, 15, 15);
    addAndMakeVisible (*keySortInfo);

    // The casts give the list one element type, as the link switch is not a ToggleButton. The
    // destructor goes through the same controls, so one added here belongs there too.
    for (auto* b : { (juce::Button*) enableMixHints.get(), (juce::Button*) enableAutoscroll.get(),
                     (juce::Button*) advancedKeyHints.get(), (juce::Button*) linkSwitch.get() })
        b->addListener (this);
    for (auto* c : { fadeInChoice.get(), fadeOutChoice.get(), keySortChoice.get() })
        c->addListener (this);

    djNameEditor->setText (Settings::getDjName(), false);
    // This may call buttonClicked at once, as the listeners are already attached; it returns early
    // for every button but the link switch.
    enableMixHints->setToggleState (Settings::isMixHintsEnabled(), juce::sendNotification);
    advancedKeyHints->setToggleState (Settings::isAdvancedKeyHints(), juce::sendNotification);
    selectId (*keySortChoice, Settings::getKeySortOrder());
    enableAutoscroll->setToggleState (Settings::isAutoscrollEnabled(), juce::dontSendNotification);
    selectId (*fadeInChoice, Settings::getFadeInType());
    selectId (*fadeOutChoice, Settings::getFadeOutType());
    // Loaded silently, so buttonClicked and followLink do not run. Stored curves 1 and 4 with the
    // link on are shown as they are until the user changes the fade-in or toggles the link.
    linkSwitch->setToggleState (Settings::getCrossFadeLink(), juce::dontSendNotification);
    // Needed here because the silent load above skips buttonClicked, which otherwise keeps the
    // fade-out box in step with the switch. It has to follow the loading of the switch.
    fadeOutChoice->setEnabled (! linkSwitch->getToggleState());
    bpmAmountEditor->setText (juce::String (Settings::getBpmMatchAmount()), false);

    setSize (pageWidth, pageHeight);
}

GeneralPreferencesPage::~GeneralPreferencesPage()
{
    // Detaches the page while the controls still exist, before the members are destroyed.
    for (auto* b : { (juce::Button*) enableMixHints.get(), (juce::Button*) enableAutoscroll.get(),
                     (juce::Button*) advancedKeyHints.get(), (juce::Button*) linkSwitch.get() })
        b->removeListener (this);
    for (auto* c : { fadeInChoice.get(), fadeOutChoice.get(), keySortChoice.get() })
        c->removeListener (this);
}

// Reads every control once and hands its value to Settings, whether it was changed or not. Always
// returns 0.
int GeneralPreferencesPage::applyChanges()
{
    Settings::setDjName (djNameEditor->getText());
    Settings::setMixHintsEnabled (enableMixHints->getToggleState());
    Settings::setAdvancedKeyHints (advancedKeyHints->getToggleState());
    Settings::setAutoscrollEnabled (enableAutoscroll->getToggleState());
    // For this box and the two fade boxes, a box without a selection passes on id 0.
    Settings::setKeySortOrder (keySortChoice->getSelectedId());
    Settings::setFadeInType (fadeInChoice->getSelectedId());
    Settings::setFadeOutType (fadeOutChoice->getSelectedId());
    Settings::setCrossFadeLink (linkSwitch->getToggleState());
    // An emptied field counts as 0.
    Settings::setBpmMatchAmount (bpmAmountEditor->getText().getIntValue());
    return 0;
}

// Copies one way only, from fade-in to fade-out, and only while the link is on: changing fade-in
// from 1 to 5 sets fade-out to 5 as well. The copy is silent, so it causes no further
// comboBoxChanged call.
void GeneralPreferencesPage::followLink()
{
    if (linkSwitch->getToggleState() && fadeOutChoice->getSelectedId() != fadeInChoice->getSelectedId())
        fadeOutChoice->setSelectedId (fadeInChoice->getSelectedId(), juce::dontSendNotification);
}

void GeneralPreferencesPage::buttonClicked (juce::Button* button)
{
    if (button != linkSwitch.get())
        return;
    // Switching the link on copies the fade-in curve straight away. Switching it off copies
    // nothing: fade-out keeps its current curve and can be edited again.
    followLink();
    fadeOutChoice->setEnabled (! linkSwitch->getToggleState());
}

void GeneralPreferencesPage::comboBoxChanged (juce::ComboBox* box)
{
    // The other two boxes have no immediate effect; their selection is read in applyChanges.
    if (box == fadeInChoice.get())
        followLink();
}

void GeneralPreferencesPage::paint (juce::Graphics& g)
{
    // These match the vertical middles of the three headings, which are 24 high and start at y 12,
    // 84 and 250: 12 + 12 = 24, 84 + 12 = 96, 250 + 12 = 262. Moving a heading means changing its
    // number here.
    paintBackground (g, { 24, 96, 262 });
}
