/*
 * Builds and runs a small modal dialog with two tick boxes and two buttons. Clicks on the boxes
 * are copied into updateBpm and updateKey, while either button ends the modal loop with a result
 * code that runModal() turns into a bool. The caller keeps the object and reads the two choices
 * from it afterwards.
 */
#include "library/analysis/ReAnalyzeOptions.h"

namespace
{
constexpr int dialogWidth = 400, dialogHeight = 200;
constexpr int buttonWidth = 120, buttonHeight = 24;
constexpr int toggleX = 64, toggleWidth = 150, bpmToggleY = 92, keyToggleY = 125;
constexpr int labelY = 10, labelHeight = 80;
constexpr float labelWidthShare = 0.95f, labelFontHeight = 18.0f;
const juce::Colour background (152, 149, 164);

// Dismissing the dialog also yields 0, so cancelled must stay 0 and update must differ from it.
enum Result
{
    cancelled = 0,
    update = 1
};
} // namespace

ReAnalyzeOptions::ReAnalyzeOptions()
{
    cancelButton = std::make_unique<juce::TextButton> ("cancel button");
    cancelButton->setButtonText ("Cancel");
    updateButton = std::make_unique<juce::TextButton> ("update button");
    updateButton->setButtonText ("Update Library");
    label = std::make_unique<juce::Label> ("new label",
                                           "The song analysis features have been improved. Your library should be "
                                           "re-imported. Which song parameters can be updated?\n");
    label->setFont (juce::Font (labelFontHeight, juce::Font::plain));
    label->setJustificationType (juce::Justification::centred);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colours::black);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    bpmToggle = std::make_unique<juce::ToggleButton> ("bpm toggle button");
    bpmToggle->setButtonText ("BPM (Tempo)");
    keyToggle = std::make_unique<juce::ToggleButton> ("key toggle button");
    keyToggle->setButtonText ("Key");

    // Both boxes start ticked to match the true defaults of updateBpm and updateKey; no click
    // reports this first state, so the two must be changed together.
    for (auto* toggle : { bpmToggle.get(), keyToggle.get() })
        toggle->setToggleState (true, juce::dontSendNotification);
    for (auto* button : std::initializer_list<juce::Button*> { cancelButton.get(), updateButton.get(), bpmToggle.get(),
                                                               keyToggle.get() })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
    addAndMakeVisible (label.get());
    // Must come last: setSize() calls resized() at once, which dereferences every child.
    setSize (dialogWidth, dialogHeight);
}

ReAnalyzeOptions::~ReAnalyzeOptions() = default;

bool ReAnalyzeOptions::runModal()
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::DialogWindow::LaunchOptions options;
    // The window must not delete this object, as the caller still owns it and reads the choices
    // after the window has gone.
    options.content.setNonOwned (this);
    options.dialogTitle = "ReAnalyzer Options";
    options.dialogBackgroundColour = juce::Colours::white;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;
    options.componentToCentreAround = nullptr; // the screen
   #if JUCE_MODAL_LOOPS_PERMITTED
    return options.runModal() == update; // closing or escape gives 0, "Cancel"
   #else
    // Without modal loops no dialog is shown and the answer is the same as for "Cancel".
    return false;
   #endif
}

void ReAnalyzeOptions::paint (juce::Graphics& g)
{
    g.fillAll (background);
    g.setColour (juce::Colours::white);
    g.drawRect (getLocalBounds(), 1);
}

void ReAnalyzeOptions::resized()
{
    const int w = getWidth(), h = getHeight();
    cancelButton->setBounds (10, h - 34, buttonWidth, buttonHeight);
    updateButton->setBounds (w - 130, h - 34, buttonWidth, buttonHeight);
    // At width 400 this gives 380, so the label starts at 200 - 190 = 10.
    const int labelWidth = juce::roundToInt ((float) w * labelWidthShare);
    label->setBounds (w / 2 - labelWidth / 2, labelY, labelWidth, labelHeight);
    bpmToggle->setBounds (toggleX, bpmToggleY, toggleWidth, buttonHeight);
    keyToggle->setBounds (toggleX, keyToggleY, toggleWidth, buttonHeight);
}

void ReAnalyzeOptions::buttonClicked (juce::Button* button)
{
    // The choices change as soon as a box is clicked and are not restored on "Cancel", so they
    // count only when runModal() returned true.
    if (button == bpmToggle.get())
        updateBpm = bpmToggle->getToggleState();
    else if (button == keyToggle.get())
        updateKey = keyToggle->getToggleState();
    else if (button == cancelButton.get() || button == updateButton.get())
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->exitModalState (button == updateButton.get() ? update : cancelled);
}
